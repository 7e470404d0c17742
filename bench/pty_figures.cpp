/*
 * Copies the screen of a PtySession into a Snapshot that can be compared cell by cell, and samples
 * a process's CPU time, context switches and peak memory from /proc. The session's colours go
 * through paletteIndex() on the way, so that snapshots hold palette indexes. The process figures
 * need only a pid and share no state with the screen part.
 */
#include "bench/pty_figures.h"

#include <dirent.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

// The session's colour number back to the palette index it was sent as: the
// ANSI order of the 16 basic colours (the mapping is its own inverse), 100 +
// the index above them; -1 (default) and -2 (RGB) as they are.
int paletteIndex(int colour) {
    constexpr std::array<int, 8> kAnsiOfTextColour = {0, 4, 2, 6, 1, 5, 3, 7};
    // Negative values must leave before the mask below, which would turn them into basic colours.
    // Of the rest, 296 gives 196, and 12 gives 9: 12 & 7 is 4, the table makes that 1, and the
    // bright half adds 8.
    if (colour < 0) return colour;
    if (colour >= 100) return colour - 100;
    return kAnsiOfTextColour[colour & 7] + (colour >= 8 ? 8 : 0);
}

}  // namespace

Snapshot snapshot(const PtySession& session) {
    Snapshot s;
    s.rows = session.rows();
    s.cols = session.cols();
    s.cells.reserve(static_cast<std::size_t>(s.rows * s.cols));
    for (int r = 1; r <= s.rows; ++r) {
        for (int c = 1; c <= s.cols; ++c) {
            CellLook look;
            look.ch = session.cellText(r, c);
            look.bg = paletteIndex(session.backgroundAt(r, c));
            // A blank keeps the default foreground and blink, so two cells that look the same also
            // compare equal.
            if (!look.blank()) {
                look.fg = paletteIndex(session.colourAt(r, c));
                look.blink = session.blinkAt(r, c);
            }
            s.cells.push_back(std::move(look));
        }
    }
    s.cursorRow = session.cursorRow();
    s.cursorCol = session.cursorCol();
    s.cursorVisible = session.cursorVisible();
    const PtySession::Pen pen = session.pen();
    s.pen = Pen{paletteIndex(pen.colour), paletteIndex(pen.background), pen.blink};
    return s;
}

// ------------------------------------------------------------ process figures

namespace {

// A file that cannot be opened, such as one of a process already gone, gives an empty string,
// which statusField() reads as 0.
std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::uint64_t statusField(const std::string& status, const std::string& name) {
    // The first match counts. "voluntary_ctxt_switches:" is also the tail of the nonvoluntary
    // name, so the right value depends on the kernel writing the voluntary line first.
    const auto at = status.find(name + ":");
    if (at == std::string::npos) return 0;
    return std::strtoull(status.c_str() + at + name.size() + 1, nullptr, 10);
}

}  // namespace

CpuSample sampleCpu(pid_t pid) {
    CpuSample s;
    const std::string dir = "/proc/" + std::to_string(pid);
    const std::string stat = readFile(dir + "/stat");
    const auto close = stat.rfind(')');
    if (close != std::string::npos) {
        std::istringstream fields(stat.substr(close + 2));
        std::string f;
        unsigned long long utime = 0, stime = 0;
        // Field 3 (state) is the first after the name; utime and stime are 14 and 15.
        for (int i = 3; i <= 15 && (fields >> f); ++i) {
            if (i == 14) utime = std::strtoull(f.c_str(), nullptr, 10);
            if (i == 15) stime = std::strtoull(f.c_str(), nullptr, 10);
        }
        // Clock ticks to seconds: 30 + 12 ticks at 100 a second make 0.42.
        s.statSeconds = static_cast<double>(utime + stime) / static_cast<double>(::sysconf(_SC_CLK_TCK));
    }
    if (DIR* tasks = ::opendir((dir + "/task").c_str())) {
        while (dirent* e = ::readdir(tasks)) {
            if (e->d_name[0] == '.') continue;
            const std::string task = dir + "/task/" + e->d_name;
            // The first number in schedstat is the thread's run time in nanoseconds; strtoull()
            // stops at the blank after it.
            s.runNs += std::strtoull(readFile(task + "/schedstat").c_str(), nullptr, 10);
            const std::string status = readFile(task + "/status");
            s.switches +=
                statusField(status, "voluntary_ctxt_switches") + statusField(status, "nonvoluntary_ctxt_switches");
        }
        ::closedir(tasks);
    }
    return s;
}

long peakResidentKiB(pid_t pid) {
    const std::string status = readFile("/proc/" + std::to_string(pid) + "/status");
    // Checked apart from the value, since statusField() gives 0 for a missing name too. A process
    // that has ended has no such line, so this is to be called while it runs.
    if (status.find("VmHWM:") == std::string::npos) return -1;
    return static_cast<long>(statusField(status, "VmHWM"));
}
