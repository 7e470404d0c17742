// Figures of the real program in a pseudo-terminal: idle CPU, keystroke to
// echo latency, CPU time and system calls per key against a bare raw-mode
// echo program, start-up to the drawn help screen against a static program
// that writes the same bytes in one write, the help screen's write calls,
// output volume against the minimum (bench/output_minimum.h), a pasted
// dialogue's bytes against a full paint of its final screen, and the peak
// resident memory of a whole dialogue.
//
// Usage: pipehead_pty_bench [idle] [latency] [startup] [output]
// (no names: all of them). Prints one figure per line, "name: value unit",
// and where a figure has a floor, "name: value unit (floor F unit, R x)".
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "bench/output_minimum.h"
#include "bench/pty_figures.h"
#include "bench/syscall_count.h"
#include "tests/worked_dialogues.h"

namespace {

using BenchClock = std::chrono::steady_clock;

// ------------------------------------------------------------ the dialogue

// PIPEHEAD_BENCH_PROGRAM names another build of the program to measure.
const char* const kPipehead =
    std::getenv("PIPEHEAD_BENCH_PROGRAM") ? std::getenv("PIPEHEAD_BENCH_PROGRAM") : PIPEHEAD_BINARY;
constexpr const char* kRawEcho = RAW_ECHO_BINARY;
constexpr const char* kStartupFloor = STARTUP_FLOOR_BINARY;

using xterm::kCtrlBreak;
using xterm::kF10;
constexpr std::string_view kBackspace = "\x7f";
constexpr int kTimeoutMs = 10000;

// Two sections, the totals, pumping power and one new-flow estimate, typed
// after the key that leaves the help screen; F10 then ends the program
// after the Enter of the entry it was pressed in.
const std::string kTwoSections = std::string(kWorkedFirstSection) + "y\r" + std::string(kWorkedSecondSection) +
                                 std::string(kWorkedPumping) + std::string(kWorkedNewFlow);

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "pipehead_pty_bench: %s\n", what.c_str());
    std::exit(1);
}

void figure(const char* name, double value, const char* unit, int decimals = 2) {
    std::printf("%s: %.*f %s\n", name, decimals, value, unit);
    std::fflush(stdout);
}

void figureVsFloor(const char* name, double value, double floor, const char* unit, int decimals = 2) {
    std::printf("%s: %.*f %s (floor %.*f %s, %.2fx)\n", name, decimals, value, unit, decimals, floor, unit,
                value / floor);
    std::fflush(stdout);
}

bool helpDrawn(const PtySession& p) { return p.rowText(24).find("Space key to continue") != std::string::npos; }

bool atPipeIdPrompt(const PtySession& p) {
    return p.rowText(4) == "Pipe ID (inches)?" && p.cursorRow() == 4 && p.cursorCol() == 19 && p.cursorVisible();
}

void waitFor(PtySession& p, const std::function<bool()>& done, const char* what) {
    if (!p.waitUntil(done, kTimeoutMs)) fail(std::string("timed out waiting for ") + what);
}

// Ends a run of pipehead with Ctrl+Break and reaps it. The help screen's
// key wait honours a break at the key read that follows it: a blank.
void endRun(PtySession& p) {
    p.send(kCtrlBreak);
    p.send(" ");
    if (!p.waitForEnd(kTimeoutMs).ended) fail("the program did not end");
}

std::unique_ptr<PtySession> startPipehead() {
    return std::make_unique<PtySession>(PtySession::Options{}.running(kPipehead));
}

double percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    std::size_t i = static_cast<std::size_t>(p * static_cast<double>(v.size()) + 0.999999);
    i = std::clamp<std::size_t>(i, 1, v.size()) - 1;
    return v[i];
}

double microseconds(BenchClock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

// ------------------------------------------------------------ idle CPU

// Over 5 s of waiting: CPU ticks and time on a CPU of every thread, and
// their context switches (each a wake-up).
void idleOver(PtySession& p, const std::string& where) {
    p.settle(200);
    const CpuSample a = sampleCpu(p.pid());
    const std::size_t bytes = p.output().size();
    p.waitUntil([] { return false; }, 5000);
    const CpuSample b = sampleCpu(p.pid());
    if (p.output().size() != bytes) fail("the idle program wrote to the terminal");
    const double ticks = (b.statSeconds - a.statSeconds) * static_cast<double>(::sysconf(_SC_CLK_TCK));
    figure(("idle_ticks_" + where).c_str(), ticks, "ticks", 0);
    figure(("idle_cpu_" + where).c_str(), static_cast<double>(b.runNs - a.runNs) / 1000.0, "us", 1);
    figure(("idle_wakeups_" + where).c_str(), static_cast<double>(b.switches - a.switches), "count", 0);
}

void benchIdle() {
    auto p = startPipehead();
    waitFor(
        *p, [&] { return helpDrawn(*p); }, "the help screen");
    idleOver(*p, "help_screen");
    p->send(" ");
    waitFor(
        *p, [&] { return atPipeIdPrompt(*p); }, "the Pipe ID prompt");
    idleOver(*p, "entry_prompt");
    endRun(*p);
}

// ------------------------------------------------------------ echo latency

constexpr int kLatencyKeys = 1000;
constexpr int kWarmKeys = 50;

// Sends `key`, returns the time to the first byte that comes back, then
// reads until `echoed` holds.
double keyToFirstByte(PtySession& p, std::string_view key, const std::function<bool()>& echoed) {
    if (p.readAvailable(0) > 0) fail("output came before the key");
    pollfd pfd{p.masterFd(), POLLIN, 0};
    const auto t0 = BenchClock::now();
    if (::write(p.masterFd(), key.data(), key.size()) != static_cast<ssize_t>(key.size())) fail("write failed");
    if (::poll(&pfd, 1, kTimeoutMs) != 1) fail("no echo");
    const auto t1 = BenchClock::now();
    waitFor(p, echoed, "the whole echo");
    return microseconds(t1 - t0);
}

// Waits until the program has turned echo off (taken raw mode).
bool waitForRawMode(PtySession& p, int timeoutMs) {
    const auto deadline = BenchClock::now() + std::chrono::milliseconds(timeoutMs);
    while (p.modes().c_lflag & ECHO) {
        if (BenchClock::now() >= deadline) return false;
        p.readAvailable(2);
    }
    return true;
}

// Keys alternate between a digit and Backspace, so the entry never grows.
// The program and the floor take their keys in turn, so a change in the
// machine's load touches both alike.
struct EchoPair {
    std::unique_ptr<PtySession> own = startPipehead();
    PtySession floor{PtySession::Options{}.running(kRawEcho)};

    EchoPair() {
        waitFor(
            *own, [&] { return helpDrawn(*own); }, "the help screen");
        own->send(" ");
        waitFor(
            *own, [&] { return atPipeIdPrompt(*own); }, "the Pipe ID prompt");
        own->settle(100);
        if (!waitForRawMode(floor, kTimeoutMs)) fail("the echo program took no raw mode");
    }
    ~EchoPair() {
        endRun(*own);
        floor.send(kCtrlBreak);
        if (!floor.waitForEnd(kTimeoutMs).ended) fail("the echo program did not end");
    }
    // Key `i` to each, in turn; the microseconds to the first byte of each echo.
    std::pair<double, double> typeKey(int i) {
        const std::string_view key = i % 2 == 0 ? "1" : kBackspace;
        const double us =
            i % 2 == 0
                ? keyToFirstByte(*own, key,
                                 [&] { return own->cursorCol() == 20 && own->rowText(4) == "Pipe ID (inches)? 1"; })
                : keyToFirstByte(*own, key, [&] { return atPipeIdPrompt(*own); });
        const std::size_t expected = floor.output().size() + 1;
        const double floorUs = keyToFirstByte(floor, key, [&] { return floor.output().size() >= expected; });
        return {us, floorUs};
    }
};

constexpr int kCountedKeys = 200;

void benchLatency() {
    EchoPair pair;
    for (int i = 0; i < kWarmKeys; ++i) pair.typeKey(i);
    const CpuSample ownBefore = sampleCpu(pair.own->pid());
    const CpuSample floorBefore = sampleCpu(pair.floor.pid());
    std::vector<double> own, floor;
    for (int i = 0; i < kLatencyKeys; ++i) {
        const auto [us, floorUs] = pair.typeKey(i);
        own.push_back(us);
        floor.push_back(floorUs);
    }
    const double ownCpu = static_cast<double>(sampleCpu(pair.own->pid()).runNs - ownBefore.runNs);
    const double floorCpu = static_cast<double>(sampleCpu(pair.floor.pid()).runNs - floorBefore.runNs);

    // Counted apart from the timed keys: strace slows every call down.
    SyscallCounter ownCalls(pair.own->pid());
    SyscallCounter floorCalls(pair.floor.pid());
    for (int i = 0; i < kCountedKeys; ++i) pair.typeKey(i);
    const double callsPerKey = static_cast<double>(ownCalls.finish()) / kCountedKeys;
    const double floorCallsPerKey = static_cast<double>(floorCalls.finish()) / kCountedKeys;

    figureVsFloor("echo_latency_median", percentile(own, 0.5), percentile(floor, 0.5), "us", 1);
    figureVsFloor("echo_latency_p99", percentile(own, 0.99), percentile(floor, 0.99), "us", 1);
    figureVsFloor("cpu_per_key", ownCpu / kLatencyKeys / 1000.0, floorCpu / kLatencyKeys / 1000.0, "us", 1);
    figureVsFloor("syscalls_per_key", callsPerKey, floorCallsPerKey, "calls");
}

// ------------------------------------------------------------ start-up

constexpr int kStartRuns = 100;

// How the help screen looks once drawn, and the bytes that drew it.
struct DrawnHelp {
    Snapshot screen;
    std::string lastRow;
    std::string bytes;
};

DrawnHelp drawnHelp() {
    auto p = startPipehead();
    waitFor(
        *p, [&] { return helpDrawn(*p); }, "the help screen");
    p->settle(300);
    DrawnHelp help{snapshot(*p), p->rowText(24), p->output()};
    endRun(*p);
    return help;
}

// From exec to the moment the screen is the help screen, in milliseconds.
double msToHelp(PtySession& p, const DrawnHelp& help) {
    for (;;) {
        if (p.readAvailable(kTimeoutMs) == 0) fail("no help screen");
        const auto now = BenchClock::now();
        // The last row is drawn last; the whole screen is compared only then.
        if (p.rowText(24) == help.lastRow && snapshot(p).sameCells(help.screen))
            return std::chrono::duration<double, std::milli>(now - p.execTime()).count();
    }
}

// The floor writes the program's bytes in one write; it then ends.
std::unique_ptr<PtySession> startFloor(const DrawnHelp& help) {
    PtySession::Options options;
    options.program = kStartupFloor;
    options.args = {help.bytes};
    return std::make_unique<PtySession>(options);
}

long helpScreenWrites(const DrawnHelp& help) {
    char log[] = "/tmp/pipehead-writes-XXXXXX";
    const int fd = ::mkstemp(log);
    if (fd < 0) fail("no temporary file");
    ::close(fd);
    PtySession::Options options;
    options.program = "/usr/bin/strace";
    options.args = tracingWrites(kPipehead, log);
    PtySession p(options);
    waitFor(
        p, [&] { return p.rowText(24) == help.lastRow && snapshot(p).sameCells(help.screen); },
        "the traced help screen");
    p.settle(300);
    const long writes = writeCallsIn(log);
    endRun(p);
    ::unlink(log);
    return writes;
}

void benchStartup() {
    const DrawnHelp help = drawnHelp();
    std::vector<double> own, floor;
    for (int run = 0; run < kStartRuns; ++run) {
        auto p = startPipehead();
        own.push_back(msToHelp(*p, help));
        endRun(*p);
        auto f = startFloor(help);
        floor.push_back(msToHelp(*f, help));
        if (!f->waitForEnd(kTimeoutMs).ended) fail("the start-up floor did not end");
    }
    figureVsFloor("startup_median", percentile(own, 0.5), percentile(floor, 0.5), "ms", 3);
    figureVsFloor("startup_p99", percentile(own, 0.99), percentile(floor, 0.99), "ms", 3);
    figureVsFloor("help_screen_writes", static_cast<double>(helpScreenWrites(help)), 1, "calls", 0);
}

// ------------------------------------------------------------ output volume and memory

// Keys of a byte string: F10's sequence is one key, every other byte one.
std::vector<std::string> splitKeys(std::string_view bytes) {
    std::vector<std::string> keys;
    while (!bytes.empty()) {
        const std::size_t n = bytes.substr(0, kF10.size()) == kF10 ? kF10.size() : 1;
        keys.emplace_back(bytes.substr(0, n));
        bytes.remove_prefix(n);
    }
    return keys;
}

constexpr int kFrameQuietMs = 50;

std::string printable(std::string_view bytes) {
    std::string s;
    for (unsigned char c : bytes) {
        if (c == 0x1b) {
            s += "\\e";
        } else if (c < 32 || c == 127) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            s += hex;
        } else {
            s += static_cast<char>(c);
        }
    }
    return s;
}

void showFrame(std::string_view key, std::string_view bytes, std::size_t minimum) {
    std::fprintf(stderr, "frame %-8s %5zu B, minimum %5zu B: %s\n", printable(key).c_str(), bytes.size(), minimum,
                 printable(bytes).c_str());
}

bool framesWanted() {
    // PIPEHEAD_BENCH_FRAMES=1 shows every frame's bytes and minimum on stderr.
    const char* frames = std::getenv("PIPEHEAD_BENCH_FRAMES");
    return frames && frames[0] == '1';
}

struct KeyByKey {
    std::size_t minimum = 0;  // the sum of the frames' minimums
    long peakKiB = -1;        // VmHWM just before the last key
};

// Types the two-section dialogue, then F10 and Enter, each key once the
// output of the one before has stopped; `after` is the screen before it.
KeyByKey typeKeyByKey(PtySession& p, Snapshot after) {
    const std::vector<std::string> keys = splitKeys(" " + kTwoSections + std::string(kF10) + "\r");
    const bool showFrames = framesWanted();
    KeyByKey run;
    std::size_t frameStart = p.output().size();
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const Snapshot before = after;
        const bool last = i + 1 == keys.size();
        if (last) run.peakKiB = peakResidentKiB(p.pid());
        p.send(keys[i]);
        if (last) {
            if (!p.waitForEnd(kTimeoutMs).ended) fail("F10 did not end the program");
        } else {
            p.settle(kFrameQuietMs);
        }
        after = snapshot(p);
        const std::size_t minimum = minimumFrameBytes(before, after);
        run.minimum += minimum;
        if (showFrames) showFrame(keys[i], p.output().substr(frameStart), minimum);
        frameStart = p.output().size();
    }
    if (p.rowText(22).find("Approx head loss=") == std::string::npos) fail("the dialogue did not reach its end");
    return run;
}

void benchOutput() {
    auto p = startPipehead();
    const Snapshot blank = snapshot(*p);
    waitFor(
        *p, [&] { return helpDrawn(*p); }, "the help screen");
    p->settle(300);
    const Snapshot help = snapshot(*p);
    const std::size_t helpBytes = p->output().size();
    const std::size_t helpMinimum = minimumFrameBytes(blank, help);
    if (framesWanted()) showFrame("(start)", p->output(), helpMinimum);

    const KeyByKey run = typeKeyByKey(*p, help);
    const std::size_t dialogueBytes = p->output().size() - helpBytes;
    figureVsFloor("output_help_screen", static_cast<double>(helpBytes), static_cast<double>(helpMinimum), "B", 0);
    figureVsFloor("output_dialogue", static_cast<double>(dialogueBytes), static_cast<double>(run.minimum), "B", 0);
    figure("peak_rss_dialogue", static_cast<double>(run.peakKiB) / 1024.0, "MiB");
}

// ------------------------------------------------------------ a pasted dialogue

// The rows the program leaves for `keys` on standard input (one key taken
// per wait: the screen any terminal run comes to once it has taken them all).
std::vector<std::string> headlessRows(const std::string& keys) {
    char path[] = "/tmp/pipehead-keys-XXXXXX";
    const int in = ::mkstemp(path);
    if (in < 0 || ::write(in, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size())) fail("no key file");
    ::lseek(in, 0, SEEK_SET);
    ::unlink(path);
    int out[2];
    if (::pipe(out) != 0) fail("no pipe");
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(in, 0);
        ::dup2(out[1], 1);
        ::close(out[0]);
        ::setenv("LC_ALL", "C.UTF-8", 1);
        ::execl(kPipehead, kPipehead, nullptr);
        ::_exit(127);
    }
    ::close(in);
    ::close(out[1]);
    std::string text;
    char buf[4096];
    for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;) text.append(buf, static_cast<std::size_t>(n));
    ::close(out[0]);
    ::waitpid(pid, nullptr, 0);
    std::vector<std::string> rows;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = text.find('\n', at);
        rows.push_back(text.substr(at, end - at));
        at = end == std::string::npos ? text.size() : end + 1;
    }
    if (rows.size() != 25) fail("the headless run gave " + std::to_string(rows.size()) + " rows");
    return rows;
}

bool screenShows(const PtySession& p, const std::vector<std::string>& rows) {
    for (int r = 1; r <= 25; ++r)
        if (p.rowText(r) != rows[static_cast<std::size_t>(r - 1)]) return false;
    return true;
}

// Written at once, as a terminal writes a paste, from a thread of its own
// while the output is read (a terminal reads its output meanwhile too).
std::thread paste(const PtySession& p, const std::string& keys) {
    return std::thread([fd = p.masterFd(), &keys] {
        std::string_view rest = keys;
        while (!rest.empty()) {
            const ssize_t n = ::write(fd, rest.data(), rest.size());
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) fail("the paste could not be written");
            rest.remove_prefix(static_cast<std::size_t>(n));
        }
    });
}

void benchPaste() {
    const std::string keys = longWorkedDialogue();
    const std::vector<std::string> rows = headlessRows(keys);
    auto p = startPipehead();
    const Snapshot blank = snapshot(*p);
    waitFor(
        *p, [&] { return helpDrawn(*p); }, "the help screen");
    p->settle(300);
    const std::size_t helpBytes = p->output().size();
    std::thread writer = paste(*p, keys);
    waitFor(
        *p, [&] { return screenShows(*p, rows); }, "the end of the pasted dialogue");
    writer.join();
    p->settle(300);
    const std::size_t pasteBytes = p->output().size() - helpBytes;
    const std::size_t fullPaint = minimumFrameBytes(blank, snapshot(*p));
    endRun(*p);
    figure("paste_keys", static_cast<double>(keys.size()), "keys", 0);
    figureVsFloor("paste_bytes", static_cast<double>(pasteBytes), static_cast<double>(fullPaint), "B", 0);
}

}  // namespace

int main(int argc, char** argv) {
    std::set<std::string> wanted(argv + 1, argv + argc);
    const auto want = [&](const char* name) { return wanted.empty() || wanted.count(name) > 0; };
    if (want("idle")) benchIdle();
    if (want("latency")) benchLatency();
    if (want("startup")) benchStartup();
    if (want("output")) {
        benchOutput();
        benchPaste();
    }
    return 0;
}
