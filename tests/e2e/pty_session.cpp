/*
 * Runs a program on a pseudo-terminal and plays the part of both the terminal and, for job
 * control, the shell. The constructor prepares a libvterm emulator, then launch() forks the
 * program directly, or a leader process that forks it and obeys one-letter commands. Bytes read
 * from master_ are kept in output_ and fed to the emulator, and the screen queries see only what
 * has been read so far. A test therefore waits first, with waitUntil() or a function like it, and
 * looks afterwards. Rows and columns count from 1 here and from 0 in libvterm.
 */
#include "tests/e2e/pty_session.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <set>
#include <system_error>
#include <utility>

#include "platform/write_all.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// Never negative, because poll() would take a negative time-out as a wait without end. Fractions
// are cut, so the last part of a millisecond already counts as 0.
int msLeft(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// ANSI colour index 0..7 back to the text colour number (the mapping is its
// own inverse: blue and red, cyan and brown change places).
constexpr std::array<int, 8> kTextColourOfAnsi = {0, 4, 2, 6, 1, 5, 3, 7};

// Gives 0 to 15 for the text colours, -1 for the terminal's default and 100 plus the index for
// palette entries from 16 up. Index 9, for example, is bright ANSI red: 9 & 7 = 1 maps to 4, and 8
// is added, giving 12.
int textColour(const VTermColor& c, bool background) {
    // The default must be tested first: it is a flag on top of the colour's type, so a default
    // colour would otherwise be taken for an RGB or indexed one.
    if (background ? VTERM_COLOR_IS_DEFAULT_BG(&c) : VTERM_COLOR_IS_DEFAULT_FG(&c)) return -1;
    if (!VTERM_COLOR_IS_INDEXED(&c)) return -2;  // an RGB colour: never sent by the program
    const int idx = c.indexed.idx;
    if (idx >= 16) return 100 + idx;
    return kTextColourOfAnsi[idx & 7] + (idx >= 8 ? 8 : 0);
}

// The number of leading bits set in the first byte tells the length, and each later byte carries
// six bits. U+2500 takes the third branch and becomes E2 94 80.
void appendUtf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Keys the program does not take within the usual time are given up on.
void writeAll(int fd, std::string_view bytes) { ::writeAll(fd, bytes.data(), bytes.size(), PtySession::kTimeoutMs); }

}  // namespace

// The environment of the program: the test's own, with a known terminal
// type and locale, and the changes asked for.
std::vector<std::string> programEnvironment(const std::vector<std::pair<std::string, const char*>>& changes) {
    // A null value means that the name is left out of the environment, even if the test runner has
    // it set.
    std::vector<std::pair<std::string, const char*>> all = {{"TERM", "xterm-256color"},
                                                            {"LC_ALL", "C.UTF-8"},
                                                            {"NO_COLOR", nullptr},
                                                            {"COLUMNS", nullptr},
                                                            {"LINES", nullptr}};
    all.insert(all.end(), changes.begin(), changes.end());
    std::set<std::string> names;
    for (const auto& [name, value] : all) names.insert(name);
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        // Inherited entries are dropped for every name listed, whether it is to be set or removed,
        // so no name comes out twice.
        if (!names.count(entry.substr(0, entry.find('=')))) env.push_back(entry);
    }
    // The later change of a name wins.
    for (const std::string& name : names) {
        const char* value = nullptr;
        // There is no break, since the last match has to win. With TERM asked for as "dumb", the
        // loop meets the default first and the change after it; a last value of null removes the
        // name.
        for (const auto& [n, v] : all)
            if (n == name) value = v;
        if (value) env.push_back(name + "=" + value);
    }
    return env;
}

// ------------------------------------------------------------ the emulator

struct EmulatorCallbacks {
    static int setTermProp(VTermProp prop, VTermValue* value, void* user) {
        auto* s = static_cast<PtySession*>(user);
        if (prop == VTERM_PROP_CURSORVISIBLE) s->cursorVisible_ = value->boolean;
        // Set on entry and not cleared on leaving, so it records that the alternate screen has
        // been used at some time, not that it is in use now.
        if (prop == VTERM_PROP_ALTSCREEN && value->boolean) s->altScreen_ = true;
        return 1;
    }
    static int pushLine(int, const VTermScreenCell*, void* user) {
        ++static_cast<PtySession*>(user)->scrolledOff_;
        return 1;
    }
};

namespace {
VTermScreenCallbacks makeCallbacks() {
    VTermScreenCallbacks cb{};
    cb.settermprop = EmulatorCallbacks::setTermProp;
    cb.sb_pushline = EmulatorCallbacks::pushLine;
    return cb;
}
// libvterm keeps the pointer it is given rather than a copy, so the table has to outlive every
// session.
const VTermScreenCallbacks kCallbacks = makeCallbacks();
}  // namespace

// The callbacks are set before the reset, so that the properties the reset establishes, such as a
// visible cursor, reach this object. The program is launched last, when the emulator can already
// take its output.
PtySession::PtySession(Options options) : rows_(options.rows), cols_(options.cols), jobControl_(options.jobControl) {
    vt_ = vterm_new(rows_, cols_);
    vterm_set_utf8(vt_, 1);
    screen_ = vterm_obtain_screen(vt_);
    vterm_screen_enable_altscreen(screen_, 1);
    vterm_screen_set_callbacks(screen_, &kCallbacks, this);
    vterm_screen_reset(screen_, 1);
    if (!options.shownBefore.empty()) scribble(options.shownBefore);
    try {
        launch(options);
    } catch (...) {  // no destructor runs for a session that never started
        // The descriptors that launch() takes out of its pipes need no closing here: it takes them
        // after its last call to cannotStart(), and until then the pipe pairs close themselves.
        for (int fd : {master_, slave_}) {
            if (fd >= 0) ::close(fd);
        }
        vterm_free(vt_);
        throw;
    }
}

PtySession::~PtySession() {
    // Once waitForEnd() has reaped the child, its process number may belong to another process, so
    // nothing is killed then.
    if (child_ > 0 && !end_.ended) {
        ::kill(target_, SIGKILL);
        // Under job control child_ is the leader and target_ the program. Only the leader is
        // waited for, as the program is the leader's child and not ours.
        if (child_ != target_) ::kill(child_, SIGKILL);
        int st;
        ::waitpid(child_, &st, 0);
    }
    if (master_ >= 0) ::close(master_);
    if (slave_ >= 0) ::close(slave_);
    if (execStamp_ >= 0) ::close(execStamp_);
    for (int fd : {jobCommands_, jobEvents_})
        if (fd >= 0) ::close(fd);
    vterm_free(vt_);
}

void PtySession::feed(const char* bytes, std::size_t size) { vterm_input_write(vt_, bytes, size); }

// Changes the emulated screen alone: output_ does not grow and the program sees nothing. A test
// can so put a shell's prompt on the screen and still compare the size of the program's output.
void PtySession::scribble(std::string_view bytes) { feed(bytes.data(), bytes.size()); }

// ------------------------------------------------------------ the process

namespace {

// A session that cannot be had fails the test at once, saying why, rather
// than waiting out every time-out against a program that never ran.
[[noreturn]] void cannotStart(const char* what) { throw std::system_error(errno, std::generic_category(), what); }

// Owns both ends of a pipe and closes whatever has not been taken, also when a later step of the
// launch throws.
struct PipePair {
    int fds[2] = {-1, -1};
    PipePair() {
        if (::pipe2(fds, O_CLOEXEC) != 0) cannotStart("pty session: pipe2");
    }
    ~PipePair() {
        for (int fd : fds) {
            if (fd >= 0) ::close(fd);
        }
    }
    // Hands the descriptor to the caller, who must close it; the -1 left behind keeps the
    // destructor away from it.
    int take(int end) { return std::exchange(fds[end], -1); }
    PipePair(const PipePair&) = delete;
    PipePair& operator=(const PipePair&) = delete;
};

}  // namespace

void PtySession::launch(const Options& options) {
    winsize ws{};
    ws.ws_row = static_cast<unsigned short>(rows_);
    ws.ws_col = static_cast<unsigned short>(cols_);
    // The test keeps the slave end open for the whole session. That lets modes() work after the
    // program has ended, and keeps the last output readable from the master.
    if (::openpty(&master_, &slave_, nullptr, nullptr, &ws) != 0) cannotStart("pty session: openpty");
    ::tcgetattr(slave_, &modesAtStart_);
    ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
    ::fcntl(master_, F_SETFD, FD_CLOEXEC);
    ::fcntl(slave_, F_SETFD, FD_CLOEXEC);

    // Everything the child needs is made before the fork.
    std::vector<std::string> args = {options.program.empty() ? std::string(PIPEHEAD_BINARY) : options.program};
    args.insert(args.end(), options.args.begin(), options.args.end());
    std::vector<char*> argv;
    // These pointers lead into the strings of args, so args must not change from here until the
    // exec. The same holds for env and envp.
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env = programEnvironment(options.env);
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);

    // In order: the program's process number to the test, the leave to start from the leader to
    // the program, the time of the exec to the test, commands to the leader, and the leader's
    // reports back.
    PipePair reportPipe, goPipe, stampPipe, commandPipe, eventPipe;
    const int* report = reportPipe.fds;
    const int* go = goPipe.fds;
    const int* stamp = stampPipe.fds;
    const int* command = commandPipe.fds;
    const int* events = eventPipe.fds;

    // Runs in the child and does not return: it ends in execve, or in _exit(127) when the program
    // or its output file cannot be opened.
    const auto execProgram = [&] {
        // An ignored signal stays ignored across exec, which is how the program comes to start
        // with it.
        for (int signo : options.ignored) ::signal(signo, SIG_IGN);
        if (options.fileLimit > 0) {
            const rlimit limit{static_cast<rlim_t>(options.fileLimit), static_cast<rlim_t>(options.fileLimit)};
            ::setrlimit(RLIMIT_NOFILE, &limit);
        }
        if (options.addressSpaceLimit > 0) {
            const rlimit limit{static_cast<rlim_t>(options.addressSpaceLimit), RLIM_INFINITY};
            ::setrlimit(RLIMIT_AS, &limit);
        }
        if (options.fileSizeLimit > 0) {
            const rlimit limit{static_cast<rlim_t>(options.fileSizeLimit), RLIM_INFINITY};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
        ::dup2(slave_, 0);
        ::dup2(slave_, 1);
        ::dup2(slave_, 2);
        // Only standard output goes to the file; standard input and error stay on the terminal.
        if (!options.outputFile.empty()) {
            const int out = ::open(options.outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (out < 0) ::_exit(127);
            ::dup2(out, 1);
        }
        // Taken as late as possible, so that the fork and the set-up do not count as the program's
        // start-up time. The steady clock is shared by the processes of one machine, so the test
        // can compare it with its own readings.
        const std::int64_t now = Clock::now().time_since_epoch().count();
        [[maybe_unused]] ssize_t n = ::write(stamp[1], &now, sizeof now);
        ::close_range(3, ~0U, 0);  // nothing the test runner left open
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    };

    child_ = ::fork();
    if (child_ < 0) cannotStart("pty session: fork");
    // The new session has no controlling terminal until the ioctl gives it this one, and only a
    // session leader can take one, so setsid comes first.
    if (child_ == 0) {
        ::setsid();
        ::ioctl(slave_, TIOCSCTTY, 0);
        // Without job control this child becomes the program itself, and everything below belongs
        // to the leader.
        if (!jobControl_) execProgram();
        // A session leader like a shell: the program in a process group of
        // its own, in the foreground unless it is started in the background,
        // with a parent in the same session. An orphaned program stays in the
        // leader's group instead, while a job of its own holds the terminal.
        pid_t holder = -1;
        // The leader's own parent is outside the session, so a program left in the leader's group
        // is in an orphaned group, whose members the terminal's stop signals do not stop. The
        // holder's group takes the foreground, which puts the program in the background.
        if (options.orphaned) {
            holder = ::fork();
            if (holder == 0) {
                ::setpgid(0, 0);
                for (;;) ::pause();
            }
            ::setpgid(holder, holder);
        }
        const pid_t program = ::fork();
        if (program == 0) {
            if (!options.orphaned) ::setpgid(0, 0);
            char byte;
            // Waits until the leader has settled the groups and the foreground, so that the
            // program cannot see the terminal in a state halfway between.
            while (::read(go[0], &byte, 1) < 0 && errno == EINTR) {}
            execProgram();
        }
        // Done on both sides of the fork: whichever process runs first, the group exists before
        // the terminal is given to it.
        if (!options.orphaned) ::setpgid(program, program);
        ::signal(SIGTTOU, SIG_IGN);  // after the forks: the program must not start with it ignored
        // From here on the leader may be in the background itself. Its later tcsetpgrp calls
        // succeed because it ignores SIGTTOU.
        if (holder > 0) ::tcsetpgrp(slave_, holder);
        if (!options.background && !options.orphaned) ::tcsetpgrp(slave_, program);
        [[maybe_unused]] ssize_t n = ::write(report[1], &program, sizeof program);
        n = ::write(go[1], "g", 1);
        // Commands from the test, and the program's stops reported back,
        // until it ends.
        int commands = command[0];
        for (;;) {
            int st = 0;
            // WUNTRACED makes waitpid report stops as well as the end, and WNOHANG keeps the loop
            // free for commands.
            const pid_t changed = ::waitpid(program, &st, WNOHANG | WUNTRACED);
            if (changed == program && (WIFEXITED(st) || WIFSIGNALED(st))) {
                // The holder only pauses and would not end by itself. The leader then exits with
                // the program's status, or 128 plus the signal: a program ended by SIGTERM (15)
                // gives 143.
                if (holder > 0) ::kill(holder, SIGKILL);
                ::_exit(WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st));
            }
            if (changed == program && WIFSTOPPED(st)) n = ::write(events[1], "s", 1);
            // The 5 ms limit sets how soon a stop or the end is noticed while no command comes. A
            // stop and a continue closer together than that may go unseen.
            pollfd p{commands, POLLIN, 0};
            char c = 0;
            if (::poll(&p, 1, 5) > 0 && ::read(commands, &c, 1) <= 0) commands = -1;  // the test has gone
            if (c != 0) {
                // The terminal is handed over before SIGCONT, so the program wakes in the
                // foreground; the other way round it could find itself in the background and stop
                // again.
                if (c == 'f') {
                    ::tcsetpgrp(slave_, program);
                    ::kill(-::getpgid(program), SIGCONT);
                } else if (c == 't') {
                    ::tcsetpgrp(slave_, ::getpgrp());
                }
                // Reported after the command has taken effect, which is what tellLeader() waits
                // for.
                n = ::write(events[1], "d", 1);  // done
            }
        }
    }
    target_ = child_;
    if (jobControl_) {
        pid_t program = -1;
        // The leader writes the number after setting up groups and foreground, so these are in
        // place when the constructor returns.
        while (::read(report[0], &program, sizeof program) < 0 && errno == EINTR) {}
        target_ = program;
    }
    execStamp_ = stampPipe.take(0);  // the other ends close with the pairs
    if (jobControl_) {
        jobCommands_ = commandPipe.take(1);
        jobEvents_ = eventPipe.take(0);
        ::fcntl(jobEvents_, F_SETFL, O_NONBLOCK);
    }
}

// The first call waits for the stamp, reads it and closes the pipe; later calls return the stored
// time.
Clock::time_point PtySession::execTime() {
    if (execStamp_ >= 0) {
        std::int64_t when = 0;
        ssize_t n;
        while ((n = ::read(execStamp_, &when, sizeof when)) < 0 && errno == EINTR) {}
        if (n == sizeof when) execTime_ = Clock::time_point(Clock::duration(when));
        ::close(execStamp_);
        execStamp_ = -1;
    }
    return execTime_;
}

void PtySession::send(std::string_view bytes) {
    if (master_ >= 0) writeAll(master_, bytes);
}

// Goes to the program's process alone, unlike continueInBackground(), which signals its whole
// group.
void PtySession::signal(int signo) { ::kill(target_, signo); }

// A command to the leader, and its report that it is done.
void PtySession::tellLeader(char command) {
    if (jobCommands_ < 0) return;
    // Counted before the command is written, so that a quick answer cannot be missed. When no
    // answer comes within kTimeoutMs the wait simply ends, and the test's next check has to show
    // it.
    const int done = commandsDone_;
    writeAll(jobCommands_, std::string_view(&command, 1));
    const auto deadline = Clock::now() + std::chrono::milliseconds(kTimeoutMs);
    while (commandsDone_ == done && msLeft(deadline) > 0) {
        pollfd p{jobEvents_, POLLIN, 0};
        ::poll(&p, 1, msLeft(deadline));
        readJobEvents();
    }
}

void PtySession::bringToForeground() { tellLeader('f'); }

void PtySession::takeTerminalBack() { tellLeader('t'); }

// Leaves the terminal's foreground group as it is, so the program is in the background only if
// takeTerminalBack() or the start put it there.
void PtySession::continueInBackground() { ::kill(-::getpgid(target_), SIGCONT); }

void PtySession::readJobEvents() {
    char events[64];
    ssize_t n;
    // The pipe is non-blocking, so the loop ends as soon as it is empty.
    while (jobEvents_ >= 0 && (n = ::read(jobEvents_, events, sizeof events)) > 0) {
        for (ssize_t i = 0; i < n; ++i) {
            if (events[i] == 's') ++stops_;
            if (events[i] == 'd') ++commandsDone_;
        }
    }
}

// The number of stops reported since the start, not the present state; stopped() tells that.
int PtySession::stops() {
    readJobEvents();
    return stops_;
}

void PtySession::closeTerminal() {
    if (master_ >= 0) ::close(master_);
    // The -1 tells send(), readOutput() and readWritten() that there is no terminal to use any
    // more.
    master_ = -1;
}

void PtySession::resize(int rows, int cols) {
    rows_ = rows;
    cols_ = cols;
    // The emulator changes size before the kernel announces the new one with SIGWINCH, so a
    // repaint in answer to it lands on a screen of the right size.
    vterm_set_size(vt_, rows, cols);
    winsize ws{};
    ws.ws_row = static_cast<unsigned short>(rows);
    ws.ws_col = static_cast<unsigned short>(cols);
    ::ioctl(master_, TIOCSWINSZ, &ws);
}

// Waits once and reads at most once. True means that something came, which may be a report from
// the leader and no output, so callers test their own condition again.
bool PtySession::readOutput(int timeoutMs) {
    // With the terminal closed the time is still waited out, so loops built on this neither spin
    // nor end early.
    if (master_ < 0) {
        ::poll(nullptr, 0, timeoutMs);
        return false;
    }
    // The leader's reports (a stop, a command done) wake the wait too.
    pollfd p[2] = {{master_, POLLIN, 0}, {jobEvents_, POLLIN, 0}};
    if (::poll(p, 2, timeoutMs) <= 0) return false;
    if (p[1].revents & POLLIN) {
        readJobEvents();
        return true;
    }
    if (!(p[0].revents & POLLIN)) return false;
    char buf[65536];
    const ssize_t n = ::read(master_, buf, sizeof buf);
    if (n <= 0) return false;
    output_.append(buf, static_cast<std::size_t>(n));
    feed(buf, static_cast<std::size_t>(n));
    return true;
}

// The condition is tested again after the last read, before giving up, so output that comes just
// at the deadline still counts. A time-out of 0 tests once without waiting.
bool PtySession::waitUntil(const std::function<bool()>& condition, int timeoutMs) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (condition()) return true;
        const int left = msLeft(deadline);
        if (left == 0) return false;
        readOutput(left);
    }
}

bool PtySession::waitForText(int row, int col, std::string_view text, int timeoutMs) {
    // One cell per character (every glyph the program sends is one cell wide).
    int length = 0;
    // Bytes of the form 10xxxxxx continue a UTF-8 character and are not counted: a two-byte
    // character adds 1, as it fills one cell.
    for (unsigned char c : text) length += (c & 0xC0) != 0x80;
    return waitUntil([&] { return textAt(row, col, length) == text; }, timeoutMs);
}

// Each arrival starts the quiet time anew and there is no limit overall, so this returns only once
// the program pauses for quietMs.
void PtySession::settle(int quietMs) {
    while (readOutput(quietMs)) {}
}

std::size_t PtySession::readAvailable(int timeoutMs) {
    const std::size_t before = output_.size();
    if (readOutput(timeoutMs)) {
        while (readOutput(0)) {}
    }
    return output_.size() - before;
}

// Takes what is there without waiting, and reads the master directly so that a report from the
// leader cannot cut the reading short.
std::size_t PtySession::readWritten() {
    const std::size_t before = output_.size();
    if (master_ < 0) return 0;
    char buf[65536];
    for (ssize_t n; (n = ::read(master_, buf, sizeof buf)) > 0;) {
        output_.append(buf, static_cast<std::size_t>(n));
        feed(buf, static_cast<std::size_t>(n));
    }
    return output_.size() - before;
}

RunEnd PtySession::waitForEnd(int timeoutMs) {
    // A child can be reaped only once, so later calls answer from the stored result.
    if (end_.ended) return end_;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        int st = 0;
        if (::waitpid(child_, &st, WNOHANG) == child_) {
            end_.ended = true;
            // Under job control this is the leader's end: it exits normally with 128 plus the
            // signal, so bySignal stays false even when a signal ended the program.
            end_.bySignal = WIFSIGNALED(st);
            end_.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
            while (readOutput(0)) {}
            return end_;
        }
        const int left = msLeft(deadline);
        if (left == 0) return end_;
        // Reading goes on during the wait, as a program blocked on a full terminal would never
        // end. The 20 ms slices let the end be noticed when no output comes.
        readOutput(std::min(left, 20));
    }
}

bool PtySession::stopped() const {
    std::ifstream stat("/proc/" + std::to_string(target_) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The name in parentheses may itself hold spaces and parentheses, so the last one is looked
    // for; the state letter stands two characters after it. An unreadable file gives false.
    const auto close = text.rfind(')');
    return close != std::string::npos && close + 2 < text.size() && text[close + 2] == 'T';
}

termios PtySession::modes() const {
    termios t{};
    ::tcgetattr(slave_, &t);
    return t;
}

// ------------------------------------------------------------ the screen

std::string PtySession::cellText(int row, int col) const {
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen_, VTermPos{row - 1, col - 1}, &cell);
    // A cell never written to holds no character and reads as a space, so it cannot be told from a
    // written one.
    if (cell.chars[0] == 0) return " ";
    std::string s;
    for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i] != 0; ++i) appendUtf8(s, cell.chars[i]);
    return s;
}

std::string PtySession::textAt(int row, int col, int length) const {
    std::string s;
    // Stops at the right edge, so the result may be shorter than asked for.
    for (int c = col; c < col + length && c <= cols_; ++c) s += cellText(row, c);
    return s;
}

std::string PtySession::rowText(int row) const {
    std::string s = textAt(row, 1, cols_);
    // On a blank row the search returns npos, and adding 1 wraps it to 0, so the whole row is
    // erased and the result is empty.
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
}

int PtySession::colourAt(int row, int col) const {
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen_, VTermPos{row - 1, col - 1}, &cell);
    return textColour(cell.fg, false);
}

int PtySession::backgroundAt(int row, int col) const {
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen_, VTermPos{row - 1, col - 1}, &cell);
    return textColour(cell.bg, true);
}

bool PtySession::blinkAt(int row, int col) const {
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen_, VTermPos{row - 1, col - 1}, &cell);
    return cell.attrs.blink;
}

// The attributes the next character would be drawn with, as opposed to those stored in the cells
// already on the screen.
PtySession::Pen PtySession::pen() const {
    VTermState* state = vterm_obtain_state(vt_);
    Pen p;
    VTermValue v{};
    vterm_state_get_penattr(state, VTERM_ATTR_FOREGROUND, &v);
    p.colour = textColour(v.color, false);
    vterm_state_get_penattr(state, VTERM_ATTR_BACKGROUND, &v);
    p.background = textColour(v.color, true);
    vterm_state_get_penattr(state, VTERM_ATTR_BLINK, &v);
    p.blink = v.boolean;
    return p;
}

int PtySession::cursorRow() const {
    VTermPos pos{};
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    return pos.row + 1;
}

int PtySession::cursorCol() const {
    VTermPos pos{};
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    return pos.col + 1;
}

std::string PtySession::screenDump() const {
    std::string s;
    for (int r = 1; r <= rows_; ++r) {
        char label[16];
        std::snprintf(label, sizeof label, "%2d|", r);
        s += label + rowText(r) + "\n";
    }
    s += "cursor " + std::to_string(cursorRow()) + "," + std::to_string(cursorCol()) +
         (cursorVisible_ ? " shown" : " hidden") + "\n";
    return s;
}
