#include "files/report_files.h"

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

#include <cctype>
#include <cstdio>
#include <vector>

#include "calc/run_state.h"
#include "console/console_state.h"
#include "files/exit_status.h"
#include "files/file_checks.h"
#include "files/replace_file.h"
#include "files/report_formats.h"

namespace {

std::string reportName(const std::string& path) { return "the report '" + printableName(path) + "'"; }

bool kindOf(const std::string& path, ReportKind& kind) {
    std::string lower;
    for (char c : path) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    auto endsIn = [&](const char* e) {
        const std::string ending(e);
        return lower.size() > ending.size() && lower.compare(lower.size() - ending.size(), ending.size(), ending) == 0;
    };
    if (endsIn(".json"))
        kind = ReportKind::kJson;
    else if (endsIn(".csv"))
        kind = ReportKind::kCsv;
    else if (endsIn(".svg"))
        kind = ReportKind::kSvg;
    else
        return false;
    return true;
}

// A report renamed onto the file of standard input would replace the keys
// being read (< FILE), and onto that of standard output would leave the
// final screen in a file no longer there (> FILE): why, or nullptr. On
// Windows a file open as either cannot be replaced; that write fails.
const char* standardFileRefusal(const std::string& path) {
#ifdef _WIN32
    (void)path;
    return nullptr;
#else
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return nullptr;  // not there yet: no descriptor is open on it
    const char* why = nullptr;
    if (isOrdinaryFile(STDIN_FILENO) && sameFile(fd, STDIN_FILENO))
        why = "it is standard input, where the keys come from";
    else if (isOrdinaryFile(STDOUT_FILENO) && sameFile(fd, STDOUT_FILENO))
        why = "it is standard output, where the final screen goes";
    ::close(fd);
    return why;
#endif
}

bool refuse(const std::string& path, const char* why) {
    std::fprintf(stderr, "pipehead: --report '%s': %s\n", printableName(path).c_str(), why);
    return false;
}

}  // namespace

void RunReports::writeAll() {
    for (ReportFile& f : files) f.lastError = replaceFileWhole(f.path, reportText(report, f.kind));
}

bool RunReports::open(const RunFileNames& names) {
    files.clear();  // checked twice: before the other files are opened, and after
    std::vector<std::string> seen;
    std::vector<std::pair<std::string, std::string>> others;  // identity, option
    if (!names.record.empty() && names.record != "-")
        others.emplace_back(replaceTargetIdentity(names.record), "--record");
    if (!names.answers.empty()) others.emplace_back(replaceTargetIdentity(names.answers), "--answers");
    if (!names.saveAnswers.empty()) others.emplace_back(replaceTargetIdentity(names.saveAnswers), "--save-answers");
    for (const std::string& path : names.reports) {
        if (path == "-") return refuse(path, "a report is a file of its own, not standard output");
        ReportKind kind;
        if (!kindOf(path, kind)) return refuse(path, "the name must end in .json, .csv or .svg");
        int error = 0;
        switch (checkReplaceTarget(path, error)) {
            case ReplaceTarget::kNotAFile: return refuse(path, "not an ordinary file (a device, FIFO or directory)");
            case ReplaceTarget::kCannotCreateIn: reportCannot("write", reportName(path), error); return false;
            case ReplaceTarget::kFine: break;
        }
        if (const char* why = standardFileRefusal(path)) return refuse(path, why);
        const std::string identity = replaceTargetIdentity(path);
        for (const std::string& s : seen)
            if (s == identity) return refuse(path, "given twice");
        for (const auto& [other, option] : others) {
            if (other == identity) {
                const std::string why = "the same file as the " + option + " file";
                return refuse(path, why.c_str());
            }
        }
        seen.push_back(identity);
        files.push_back({path, kind});
    }
    return true;
}

void RunReports::start(FrictionLaw law) {
    report.friction = law;
    if (changed) changed(report);
}

// Collected only for someone: a --report file, or the page's plot and
// buttons. A run without them keeps no copy of its sections.
bool RunReports::wanted() const { return !files.empty() || changed != nullptr; }

void RunReports::momentReached(RunMoment moment) {
    if (!wanted() || !collectReport(report, moment, runState())) return;
    writeAll();
    if (changed) changed(report);
}

void RunReports::programEnds(int status, bool inputEnded, const Screen&) {
    if (!wanted()) return;
    endReport(report, status, inputEnded, console().breakHonoured);
    writeAll();
    if (changed) changed(report);
}

int RunReports::finish(int status) {
    for (const ReportFile& f : files) {
        if (f.lastError == 0) continue;
        reportCannotWrite(reportName(f.path), f.lastError);
        status = statusAfterFailure(status);
    }
    return status;
}
