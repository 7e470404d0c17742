// Micro-benchmark of one section's hydraulics, as the calculator runs it:
// the formulas, the Colebrook iteration, and the nine result lines written
// into the screen model, shown on an in-memory display or through the
// terminal renderer into /dev/null.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include "calc/run_state.h"
#include "console/console.h"
#include "console/display.h"
#include "console/screen.h"
#include "platform/renderer.h"

namespace {

class ModelOnlyDisplay : public Display {
public:
    void present(const Screen&) override {}
    void repaint(const Screen&) override {}
};

// The first section of the worked example: 2.067 in, 100 ft, 100 gpm,
// commercial steel, water near 60 F.
void setUpSection() {
    theScreen() = Screen{};
    resetRunState();
    runState().pipeIdIn = 2.067f;
    runState().totalLengthFt = 100;
    runState().gpm = 100;
    runState().roughnessFt = 0.00015f;
    runState().fluidIsWater = 1;
    runState().viscosityCp = 1.1275f;
    runState().densityLbFt3 = 62.37f;
    computeRelativeRoughness();
}

void runSections(benchmark::State& state) {
    setUpSection();
    for (auto _ : state) {
        computeSection();
        flushDisplay();  // the wait for the next key shows the results
        // The running totals would grow with every pass.
        runState().totalHeadLossFt = 0;
        runState().totalElevFt = 0;
    }
    benchmark::DoNotOptimize(runState().frictionFactor);
}

void BM_computeSection(benchmark::State& state) {
    ModelOnlyDisplay display;
    console().display = &display;
    runSections(state);
    console().display = nullptr;
}
BENCHMARK(BM_computeSection);

void BM_computeSection_rendered(benchmark::State& state) {
    const int fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    {
        setUpSection();
        TerminalRenderer renderer(fd, theScreen(), RendererOptions{});
        console().display = &renderer;
        runSections(state);
        console().display = nullptr;
    }
    ::close(fd);
}
BENCHMARK(BM_computeSection_rendered);

}  // namespace
