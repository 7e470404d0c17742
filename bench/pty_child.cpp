/*
 * Runs a program in a pseudo-terminal and plays the terminal to it, so that its timing and its
 * screen can be measured. The constructor sets up the emulator, opens the pty and forks; send()
 * writes to the master side, and output comes back through readSome(), which hands it to the
 * emulator and to a raw log. The other waiting calls are loops around readSome(), so the screen
 * moves on only while one of them, or a send() facing a full input, is running. The functions at
 * the end take CPU and memory figures from /proc.
 */
#include "bench/pty_child.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace {

// Rounded down and never negative, since poll() takes a negative timeout as no limit. With 2.7 ms
// left it gives 2; with 0.7 ms it gives 0, which the waiting loops take as time up.
int msLeft(BenchClock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - BenchClock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// A palette index, or -1 for the default colour (-2 for an RGB colour,
// which the programs measured here never send).
int colourIndex(const VTermColor& c, bool background) {
    // Tested first because libvterm sets the default flag beside the RGB or indexed kind; a
    // default colour held as RGB would otherwise come out as -2.
    if (background ? VTERM_COLOR_IS_DEFAULT_BG(&c) : VTERM_COLOR_IS_DEFAULT_FG(&c)) return -1;
    if (!VTERM_COLOR_IS_INDEXED(&c)) return -2;
    return c.indexed.idx;
}

std::vector<std::string> childEnvironment() {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        // The inherited TERM and LC_ALL go so that the ones added below are the only entries of
        // those names. The others could change a program's colours or its idea of the screen size
        // from one caller's shell to the next.
        if (name == "TERM" || name == "LC_ALL" || name == "NO_COLOR" || name == "COLUMNS" || name == "LINES") continue;
        env.push_back(entry);
    }
    env.push_back("TERM=xterm-256color");
    env.push_back("LC_ALL=C.UTF-8");
    return env;
}

}  // namespace

struct PtyChildCallbacks {
    static int settermprop(VTermProp prop, VTermValue* value, void* user) {
        if (prop == VTERM_PROP_CURSORVISIBLE) static_cast<PtyChild*>(user)->cursorVisible_ = value->boolean;
        return 1;
    }
    static VTermScreenCallbacks make() {
        VTermScreenCallbacks cb{};
        cb.settermprop = settermprop;
        return cb;
    }
};

namespace {
// libvterm keeps a pointer to this table, not a copy, so it has to outlive every PtyChild.
const VTermScreenCallbacks kCallbacks = PtyChildCallbacks::make();
}

PtyChild::PtyChild(const std::vector<std::string>& argv, int rows, int cols) : rows_(rows), cols_(cols) {
    vt_ = vterm_new(rows, cols);
    vterm_set_utf8(vt_, 1);
    screen_ = vterm_obtain_screen(vt_);
    // Registered before the reset, so that the cursor visibility set by the reset already reaches
    // cursorVisible_.
    vterm_screen_set_callbacks(screen_, &kCallbacks, this);
    vterm_screen_reset(screen_, 1);

    winsize ws{};
    ws.ws_row = static_cast<unsigned short>(rows);
    ws.ws_col = static_cast<unsigned short>(cols);
    if (::openpty(&master_, &slave_, nullptr, nullptr, &ws) != 0) throw std::runtime_error("openpty failed");
    const int slave = slave_;
    ::fcntl(slave_, F_SETFD, FD_CLOEXEC);
    ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
    ::fcntl(master_, F_SETFD, FD_CLOEXEC);

    // Everything the child needs is made before the fork.
    std::vector<std::string> args = argv;
    // These arrays point into the strings of args and env, so neither vector may change before
    // execve(). argv[0] must be a path, as execve() does not search PATH.
    std::vector<char*> cargv;
    for (std::string& a : args) cargv.push_back(a.data());
    cargv.push_back(nullptr);
    std::vector<std::string> env = childEnvironment();
    std::vector<char*> cenv;
    for (std::string& e : env) cenv.push_back(e.data());
    cenv.push_back(nullptr);
    int stamp[2];
    if (::pipe2(stamp, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");

    pid_ = ::fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    // setsid() comes first because only a session leader can take a controlling terminal. The
    // copies made by dup2() lack the close-on-exec flag, so 0, 1 and 2 survive execve().
    if (pid_ == 0) {
        ::setsid();
        ::ioctl(slave, TIOCSCTTY, 0);
        ::dup2(slave, 0);
        ::dup2(slave, 1);
        ::dup2(slave, 2);
        // On Linux steady_clock has one origin for all processes, so the parent can compare this
        // raw count with its own times.
        const std::int64_t now = BenchClock::now().time_since_epoch().count();
        [[maybe_unused]] ssize_t n = ::write(stamp[1], &now, sizeof now);
        ::execve(cargv[0], cargv.data(), cenv.data());
        ::_exit(127);
    }
    ::close(stamp[1]);
    // Blocks until the child has sent its stamp. The parent's write end is closed by now, so a
    // child that dies earlier gives end of file instead of a hang, and the time stays at the
    // clock's zero. A failed execve() comes after the stamp and shows only as exit code 127.
    std::int64_t when = 0;
    while (::read(stamp[0], &when, sizeof when) < 0 && errno == EINTR) {
    }
    ::close(stamp[0]);
    execTime_ = BenchClock::time_point(BenchClock::duration(when));
}

PtyChild::~PtyChild() {
    // Once reaped, the pid may belong to another process, so only a child not yet waited for is
    // killed.
    if (pid_ > 0 && !reaped_) {
        ::kill(pid_, SIGKILL);
        int st;
        ::waitpid(pid_, &st, 0);
    }
    if (master_ >= 0) ::close(master_);
    if (slave_ >= 0) ::close(slave_);
    vterm_free(vt_);
}

void PtyChild::feed(const char* bytes, std::size_t size) { vterm_input_write(vt_, bytes, size); }

void PtyChild::send(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(master_, bytes.data(), bytes.size());
        if (n > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) {
            // The terminal's input is full: take the output meanwhile, so
            // a program blocked on writing can go on reading.
            readSome(1);
            continue;
        }
        return;
    }
}

std::size_t PtyChild::readSome(int timeoutMs) {
    pollfd p{master_, POLLIN, 0};
    if (::poll(&p, 1, timeoutMs) <= 0 || !(p.revents & POLLIN)) return 0;
    std::size_t total = 0;
    char buf[65536];
    // The master is non-blocking, so read() fails with EAGAIN once it is drained and the loop
    // ends; a blocking one would hang here. Each piece goes to the emulator and the log alike, so
    // the screen matches the bytes in output_.
    for (;;) {
        const ssize_t n = ::read(master_, buf, sizeof buf);
        if (n <= 0) break;
        feed(buf, static_cast<std::size_t>(n));
        output_.append(buf, static_cast<std::size_t>(n));
        total += static_cast<std::size_t>(n);
    }
    bytesRead_ += total;
    return total;
}

bool PtyChild::readUntil(const std::function<bool()>& done, int timeoutMs) {
    const auto deadline = BenchClock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        // Asked before the time is checked, so a condition that already holds succeeds even with a
        // timeout of 0.
        if (done()) return true;
        const int left = msLeft(deadline);
        if (left == 0) return false;
        readSome(left);
    }
}

void PtyChild::settle(int quietMs) {
    while (readSome(quietMs) > 0) {
    }
}

int PtyChild::waitForExit(int timeoutMs) {
    const auto deadline = BenchClock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        int st = 0;
        // WNOHANG leaves room to keep reading, as a child blocked on a full terminal could not
        // end. The status is collected once; a later call finds nothing to reap and gives -1 when
        // its time is up.
        if (!reaped_ && ::waitpid(pid_, &st, WNOHANG) == pid_) {
            reaped_ = true;
            // The last output can still lie in the pty after the process is gone.
            while (readSome(0) > 0) {
            }
            return st;
        }
        const int left = msLeft(deadline);
        if (left == 0) return -1;
        // Short slices notice a silent child's end soon: 12 ms are waited as about 5, 5 and 2.
        readSome(left < 5 ? left : 5);
    }
}

termios PtyChild::modes() const {
    termios t{};
    ::tcgetattr(slave_, &t);
    return t;
}

bool PtyChild::waitForRawMode(int timeoutMs) {
    const auto deadline = BenchClock::now() + std::chrono::milliseconds(timeoutMs);
    while (modes().c_lflag & ECHO) {
        if (msLeft(deadline) == 0) return false;
        readSome(2);
    }
    return true;
}

Snapshot PtyChild::snapshot() const {
    Snapshot s;
    s.rows = rows_;
    s.cols = cols_;
    s.cells.reserve(static_cast<std::size_t>(rows_ * cols_));
    for (int r = 0; r < rows_; ++r) {
        for (int c = 0; c < cols_; ++c) {
            VTermScreenCell cell{};
            vterm_screen_get_cell(screen_, VTermPos{r, c}, &cell);
            CellLook look;
            // A cell never written holds 0 and counts as a space, so erased and space-filled areas
            // compare equal. This must be set before blank() is asked.
            look.ch = cell.chars[0] == 0 ? ' ' : cell.chars[0];
            look.bg = colourIndex(cell.bg, true);
            if (!look.blank()) {
                look.fg = colourIndex(cell.fg, false);
                look.blink = cell.attrs.blink;
            }
            s.cells.push_back(look);
        }
    }
    VTermState* state = vterm_obtain_state(vt_);
    VTermPos pos{};
    vterm_state_get_cursorpos(state, &pos);
    s.cursorRow = pos.row + 1;
    s.cursorCol = pos.col + 1;
    s.cursorVisible = cursorVisible_;
    VTermValue v{};
    vterm_state_get_penattr(state, VTERM_ATTR_FOREGROUND, &v);
    s.pen.fg = colourIndex(v.color, false);
    vterm_state_get_penattr(state, VTERM_ATTR_BACKGROUND, &v);
    s.pen.bg = colourIndex(v.color, true);
    vterm_state_get_penattr(state, VTERM_ATTR_BLINK, &v);
    s.pen.blink = v.boolean;
    return s;
}

std::string PtyChild::rowText(int row) const {
    std::string s;
    for (int c = 0; c < cols_; ++c) {
        VTermScreenCell cell{};
        vterm_screen_get_cell(screen_, VTermPos{row - 1, c}, &cell);
        const std::uint32_t cp = cell.chars[0] == 0 ? ' ' : cell.chars[0];
        s += cp < 0x80 ? static_cast<char>(cp) : '?';
    }
    // For "ab" and blanks the last other character is at 1, so erasing starts at 2. In a row of
    // blanks npos + 1 wraps to 0, which leaves an empty string.
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
}

int PtyChild::cursorRow() const {
    VTermPos pos{};
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    return pos.row + 1;
}

int PtyChild::cursorCol() const {
    VTermPos pos{};
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    return pos.col + 1;
}

// ------------------------------------------------------------ process figures

namespace {

std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::uint64_t statusField(const std::string& status, const std::string& name) {
    const auto at = status.find(name + ":");
    if (at == std::string::npos) return 0;
    return std::strtoull(status.c_str() + at + name.size() + 1, nullptr, 10);
}

}  // namespace

CpuSample sampleCpu(pid_t pid) {
    CpuSample s;
    const std::string dir = "/proc/" + std::to_string(pid);
    const std::string stat = readFile(dir + "/stat");
    // The command name may itself hold blanks or a ")", so the fields are counted from the last
    // one: "42 (a) b) S 1" is read from the S on.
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
        s.statSeconds = static_cast<double>(utime + stime) / static_cast<double>(::sysconf(_SC_CLK_TCK));
    }
    if (DIR* tasks = ::opendir((dir + "/task").c_str())) {
        while (dirent* e = ::readdir(tasks)) {
            if (e->d_name[0] == '.') continue;
            const std::string task = dir + "/task/" + e->d_name;
            s.runNs += std::strtoull(readFile(task + "/schedstat").c_str(), nullptr, 10);
            const std::string status = readFile(task + "/status");
            s.switches += statusField(status, "voluntary_ctxt_switches") + statusField(status, "nonvoluntary_ctxt_switches");
        }
        ::closedir(tasks);
    }
    return s;
}

long peakResidentKiB(pid_t pid) {
    const std::string status = readFile("/proc/" + std::to_string(pid) + "/status");
    if (status.find("VmHWM:") == std::string::npos) return -1;
    return static_cast<long>(statusField(status, "VmHWM"));
}
