// A program under measurement in a pseudo-terminal, its output read by a
// terminal emulator (libvterm), with the timestamps and process figures the
// benchmarks need. Small on purpose: one child, one pty, no job control.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct VTerm;
struct VTermScreen;

using BenchClock = std::chrono::steady_clock;

// How one cell looks: what a viewer can tell apart. A blank shows only its
// background, so its foreground and blink are left out (kept at their
// defaults); colours are palette indexes, -1 for the terminal's default.
struct CellLook {
    std::uint32_t ch = ' ';
    int fg = -1;
    int bg = -1;
    bool blink = false;
    bool blank() const { return ch == ' '; }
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

class PtyChild {
public:
    // Starts argv[0] with the pty as its controlling terminal and standard
    // streams; TERM is xterm-256color, the locale C.UTF-8.
    explicit PtyChild(const std::vector<std::string>& argv, int rows = 25, int cols = 80);
    ~PtyChild();
    PtyChild(const PtyChild&) = delete;
    PtyChild& operator=(const PtyChild&) = delete;

    pid_t pid() const { return pid_; }
    // The moment just before execve(), taken in the child.
    BenchClock::time_point execTime() const { return execTime_; }

    // Writes the bytes to the terminal's input (all of them).
    void send(std::string_view bytes);
    // Reads what has come, waiting up to `timeoutMs` for the first byte;
    // feeds it to the emulator. The number of bytes read (0 on timeout).
    std::size_t readSome(int timeoutMs);
    // Reads until `done` holds; false after `timeoutMs`.
    bool readUntil(const std::function<bool()>& done, int timeoutMs);
    // Reads until nothing has come for `quietMs`.
    void settle(int quietMs);
    // Waits for the child to end (reading its output); its wait status, or
    // -1 on timeout.
    int waitForExit(int timeoutMs);

    // Bytes read from the terminal so far, and the bytes themselves.
    std::uint64_t bytesRead() const { return bytesRead_; }
    const std::string& output() const { return output_; }
    int masterFd() const { return master_; }
    // The terminal's modes now (from a slave descriptor kept open).
    termios modes() const;
    // Waits until the program has turned echo off (taken raw mode).
    bool waitForRawMode(int timeoutMs);

    Snapshot snapshot() const;
    // A row's characters, trailing blanks trimmed, any beyond ASCII as "?"
    // (the texts looked for are ASCII).
    std::string rowText(int row) const;
    int cursorRow() const;
    int cursorCol() const;
    bool cursorVisible() const { return cursorVisible_; }

private:
    void feed(const char* bytes, std::size_t size);
    friend struct PtyChildCallbacks;

    int rows_, cols_;
    int master_ = -1;
    int slave_ = -1;
    pid_t pid_ = -1;
    bool reaped_ = false;
    BenchClock::time_point execTime_{};
    std::uint64_t bytesRead_ = 0;
    std::string output_;
    VTerm* vt_ = nullptr;
    VTermScreen* screen_ = nullptr;
    bool cursorVisible_ = true;
};

// ------------------------------------------------------------ process figures

struct CpuSample {
    double statSeconds = 0;     // utime + stime of /proc/PID/stat, every thread
    std::uint64_t runNs = 0;    // time on a CPU from the threads' schedstat
    std::uint64_t switches = 0; // context switches of every thread
};
CpuSample sampleCpu(pid_t pid);

// VmHWM of /proc/PID/status in KiB (the peak resident set), -1 if unknown.
long peakResidentKiB(pid_t pid);
