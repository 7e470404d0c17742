// The real pipehead binary in a pseudo-terminal, its output read by a real
// terminal emulator (libvterm): the screen a user would see, cell by cell.
//
// One session is one run of the program. The test side keeps the slave end
// of the pty open too, so the terminal's modes can be read at any time, also
// after the program has ended.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct VTerm;
struct VTermScreen;

// How a run ended: the exit status, or 128 + the signal's number for a death
// by a signal (as a shell reports it).
struct RunEnd {
    bool ended = false;
    bool bySignal = false;
    int status = -1;
};

class PtySession {
public:
    struct Options {
        int rows = 25;
        int cols = 80;
        // The program run (empty: pipehead) and its arguments.
        std::string program;
        std::vector<std::string> args;
        // Environment changes: name and value; a value of nullptr unsets.
        std::vector<std::pair<std::string, const char*>> env;
        // Runs the program in a process group of its own under a small
        // session leader, as a shell with job control does, so that a stop
        // signal really stops it.
        bool jobControl = false;
        // With job control, the program's group is not given the terminal
        // (pipehead &): the leader keeps it until bringToForeground().
        bool background = false;
        // The program in the background in an orphaned process group: in the
        // leader's own group (whose parent is in another session), while a
        // job of the leader's holds the terminal. Nothing can stop it.
        bool orphaned = false;
        // Bytes the terminal shows before the program starts (what an
        // earlier program left there).
        std::string shownBefore;
        // Signals the program starts with ignored (as under nohup).
        std::vector<int> ignored;
        // A limit on the program's open files (0: none).
        int fileLimit = 0;
        // A limit on the program's address space in bytes (0: none).
        unsigned long long addressSpaceLimit = 0;
        // A limit on the size of the files the program writes, in bytes
        // (0: none).
        unsigned long long fileSizeLimit = 0;
        // A file made the program's standard output instead of the terminal
        // (created or emptied; empty: the terminal).
        std::string outputFile;

        Options& size(int r, int c) {
            rows = r;
            cols = c;
            return *this;
        }
        Options& set(std::string name, const char* value) {
            env.emplace_back(std::move(name), value);
            return *this;
        }
        Options& withJobControl() {
            jobControl = true;
            return *this;
        }
        Options& inBackground() {
            jobControl = background = true;
            return *this;
        }
        Options& orphanedInBackground() {
            jobControl = orphaned = true;
            return *this;
        }
        Options& ignoring(int signo) {
            ignored.push_back(signo);
            return *this;
        }
        Options& limitFiles(int n) {
            fileLimit = n;
            return *this;
        }
        Options& limitAddressSpace(unsigned long long bytes) {
            addressSpaceLimit = bytes;
            return *this;
        }
        Options& limitFileSize(unsigned long long bytes) {
            fileSizeLimit = bytes;
            return *this;
        }
        Options& showing(std::string bytes) {
            shownBefore = std::move(bytes);
            return *this;
        }
        Options& writingTo(std::string path) {
            outputFile = std::move(path);
            return *this;
        }
        Options& running(std::string path) {
            program = std::move(path);
            return *this;
        }
    };

    // How long a wait for what must come gives it: long enough for a machine
    // with every CPU busy (a wait that succeeds ends as soon as it holds).
    static constexpr int kTimeoutMs = 60000;

    explicit PtySession(Options options);
    PtySession() : PtySession(Options{}) {}
    ~PtySession();
    PtySession(const PtySession&) = delete;
    PtySession& operator=(const PtySession&) = delete;

    // --- keys and signals ---
    void send(std::string_view bytes);
    void signal(int signo);
    // Closes the terminal (the user closes the window): the master side.
    void closeTerminal();
    // Job control, as a shell does it (sessions with job control only): the
    // terminal given to the program's group and the group continued (fg);
    // the group continued without the terminal (bg); the terminal taken
    // back by the leader (what a shell does when its job stops). The leader's
    // commands return once it has carried them out.
    void bringToForeground();
    void continueInBackground();
    void takeTerminalBack();
    // How often the program has stopped so far (as the leader's waitpid
    // reports it).
    int stops();
    // A new window size: the emulator follows, the kernel sends SIGWINCH.
    void resize(int rows, int cols);
    // Bytes written into the emulator as if another program had printed them.
    void scribble(std::string_view bytes);

    // --- waiting ---
    // Reads the program's output until `condition` holds; false on timeout.
    bool waitUntil(const std::function<bool()>& condition, int timeoutMs = kTimeoutMs);
    bool waitForText(int row, int col, std::string_view text, int timeoutMs = kTimeoutMs);
    // Reads output until none has come for `quietMs`.
    void settle(int quietMs = 150);
    // Waits up to `timeoutMs` for output, then reads all there is; the
    // number of bytes read (0 when nothing came in time).
    std::size_t readAvailable(int timeoutMs);
    // Reads, without waiting, everything the program has written so far: a
    // read of the pty takes first what the kernel still holds on its way, so
    // once the program is known to have written (it waits for input again,
    // it is stopped) none of that is left behind, and no quiet time is
    // needed to tell. The number of bytes read.
    std::size_t readWritten();
    // Waits for the program to end; its output is read to the last byte.
    RunEnd waitForEnd(int timeoutMs = kTimeoutMs);
    bool stopped() const;  // stopped by a signal (job control)
    pid_t pid() const { return target_; }
    // The moment just before the program's execve(), taken in the child.
    std::chrono::steady_clock::time_point execTime();

    // --- the screen (rows and columns from 1) ---
    int rows() const { return rows_; }
    int cols() const { return cols_; }
    std::string cellText(int row, int col) const;  // UTF-8; " " for an empty cell
    std::string textAt(int row, int col, int length) const;
    std::string rowText(int row) const;  // the whole row, trailing blanks trimmed
    // The text colour number 0..15 of the cell's foreground (ANSI order
    // mapped back), -1 for the terminal's default colour.
    int colourAt(int row, int col) const;
    int backgroundAt(int row, int col) const;  // same for the background
    bool blinkAt(int row, int col) const;
    int cursorRow() const;
    int cursorCol() const;
    bool cursorVisible() const { return cursorVisible_; }
    // The pen the terminal writes new characters with (colours as colourAt).
    struct Pen {
        int colour = -1;
        int background = -1;
        bool blink = false;
    };
    Pen pen() const;
    bool usedAltScreen() const { return altScreen_; }
    int linesScrolledOff() const { return scrolledOff_; }
    std::string screenDump() const;  // for failure messages

    // --- the bytes and the terminal modes ---
    const std::string& output() const { return output_; }
    int masterFd() const { return master_; }
    termios modes() const;
    const termios& modesAtStart() const { return modesAtStart_; }

private:
    void launch(const Options& options);
    bool readOutput(int timeoutMs);  // false when nothing came in time
    void feed(const char* bytes, std::size_t size);
    friend struct EmulatorCallbacks;

    int rows_, cols_;
    int master_ = -1;
    int slave_ = -1;
    pid_t child_ = -1;   // the process waited for
    pid_t target_ = -1;  // the program itself (differs under job control)
    bool jobControl_ = false;
    RunEnd end_;
    int execStamp_ = -1;    // read end of the pipe the child writes execTime to
    int jobCommands_ = -1;  // write end: commands to the leader ('f', 't')
    int jobEvents_ = -1;    // read end: the leader's reports ('s' stopped, 'd' a command done)
    int stops_ = 0, commandsDone_ = 0;
    void readJobEvents();
    void tellLeader(char command);
    std::chrono::steady_clock::time_point execTime_{};
    termios modesAtStart_{};
    std::string output_;
    VTerm* vt_ = nullptr;
    VTermScreen* screen_ = nullptr;
    bool cursorVisible_ = true;
    bool altScreen_ = false;
    int scrolledOff_ = 0;
};

// The environment the program is started with: the test's own, with
// TERM=xterm-256color, LC_ALL=C.UTF-8, no NO_COLOR, COLUMNS or LINES, and
// then the changes given (a value of nullptr unsets).
std::vector<std::string> programEnvironment(const std::vector<std::pair<std::string, const char*>>& changes);

// Key sequences as an xterm sends them.
namespace xterm {
inline constexpr std::string_view kF10 = "\x1b[21~";
inline constexpr std::string_view kShiftF10 = "\x1b[21;2~";
inline constexpr std::string_view kAltF10 = "\x1b[21;3~";
inline constexpr std::string_view kCtrlF10 = "\x1b[21;5~";
inline constexpr std::string_view kCtrlBreak = "\x1c";  // Ctrl+backslash
}  // namespace xterm
