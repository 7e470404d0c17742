// The entry point of the micro-benchmarks: Google Benchmark's runner with a
// reporter that prints one figure per line, "name: value ns", the median
// over five repetitions of the real time of one iteration. Given
// --benchmark_format, the library's own reporters are used instead; given
// --benchmark_repetitions, that many.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "calc/run_state.h"
#include "console/console_state.h"

namespace {

class FigureReporter : public benchmark::BenchmarkReporter {
public:
    bool ReportContext(const Context&) override { return true; }
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.error_occurred) {
                std::fprintf(stderr, "%s: failed: %s\n", run.benchmark_name().c_str(), run.error_message.c_str());
                continue;
            }
            // Of several repetitions, the median alone.
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median") continue;
            if (run.run_type == Run::RT_Iteration && run.repetitions > 1) continue;
            std::string name = run.run_name.str();
            if (name.rfind("BM_", 0) == 0) name.erase(0, 3);
            const double ns = run.GetAdjustedRealTime() * 1e9 / benchmark::GetTimeUnitMultiplier(run.time_unit);
            // Three significant digits, without an exponent.
            std::printf("%s: %.*f ns\n", name.c_str(), ns >= 100 ? 0 : ns >= 10 ? 1 : 2, ns);
            std::fflush(stdout);
        }
    }
};

}  // namespace

int main(int argc, char** argv) {
    // The console and the run the benchmarks work on, made as a run makes them.
    ::Run run;
    Console console(nullptr, nullptr, nullptr, resetRunState);
    const CurrentRun currentRun(run);
    const CurrentConsole currentConsole(console);
    bool ownFormat = false, repetitions = false;
    std::vector<char*> args(argv, argv + argc);
    for (int i = 1; i < argc; ++i) {
        ownFormat = ownFormat || std::strncmp(argv[i], "--benchmark_format", 18) == 0;
        repetitions = repetitions || std::strncmp(argv[i], "--benchmark_repetitions", 23) == 0;
    }
    // A median of several runs stands up to a machine that is busy with
    // something else now and then.
    std::string fiveRuns = "--benchmark_repetitions=5", aggregatesOnly = "--benchmark_report_aggregates_only=true";
    if (!repetitions) {
        args.push_back(fiveRuns.data());
        args.push_back(aggregatesOnly.data());
    }
    argc = static_cast<int>(args.size());
    args.push_back(nullptr);
    argv = args.data();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    if (ownFormat) {
        benchmark::RunSpecifiedBenchmarks();
    } else {
        FigureReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
    }
    benchmark::Shutdown();
    return 0;
}
