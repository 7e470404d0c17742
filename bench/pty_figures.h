// What the benchmarks read of a run beyond what the end-to-end harness
// (tests/e2e/pty_session.h) gives: the whole screen at one moment, and the
// process figures.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/e2e/pty_session.h"

// How one cell looks: what a viewer can tell apart. A blank shows only its
// background, so its foreground and blink are left out (kept at their
// defaults); colours are palette indexes, -1 for the terminal's default.
struct CellLook {
    std::string ch = " ";  // the cell's characters in UTF-8
    int fg = -1;
    int bg = -1;
    bool blink = false;
    bool blank() const { return ch == " "; }
    bool operator==(const CellLook&) const = default;
};

// The pen the terminal writes new characters with.
struct Pen {
    int fg = -1;
    int bg = -1;
    bool blink = false;
    bool operator==(const Pen&) const = default;
};

// What the terminal shows at one moment.
struct Snapshot {
    int rows = 0;
    int cols = 0;
    std::vector<CellLook> cells;  // row-major
    int cursorRow = 1;            // from 1
    int cursorCol = 1;
    bool cursorVisible = true;
    Pen pen;
    const CellLook& at(int row, int col) const { return cells[(row - 1) * cols + (col - 1)]; }
    bool sameCells(const Snapshot& other) const { return cells == other.cells; }
};

Snapshot snapshot(const PtySession& session);

struct CpuSample {
    double statSeconds = 0;      // utime + stime of /proc/PID/stat, every thread
    std::uint64_t runNs = 0;     // time on a CPU from the threads' schedstat
    std::uint64_t switches = 0;  // context switches of every thread
};
CpuSample sampleCpu(pid_t pid);

// VmHWM of /proc/PID/status in KiB (the peak resident set), -1 if unknown.
long peakResidentKiB(pid_t pid);
