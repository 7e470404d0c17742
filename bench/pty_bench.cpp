// Figures of the real program in a pseudo-terminal: idle CPU, keystroke to
// echo latency against a bare raw-mode echo program, start-up to the drawn
// help screen, output volume against the minimum (bench/output_minimum.h)
// and the peak resident memory of a whole dialogue.
//
// Usage: pipehead_pty_bench [idle] [latency] [startup] [output]
// (no names: all of them). Prints one figure per line, "name: value unit".
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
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
#include "tests/worked_dialogues.h"

namespace {

using BenchClock = std::chrono::steady_clock;

// ------------------------------------------------------------ the dialogue

// PIPEHEAD_BENCH_PROGRAM names another build of the program to measure.
const char* const kPipehead =
    std::getenv("PIPEHEAD_BENCH_PROGRAM") ? std::getenv("PIPEHEAD_BENCH_PROGRAM") : PIPEHEAD_BINARY;
constexpr const char* kRawEcho = RAW_ECHO_BINARY;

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

void idleOver(PtySession& p, const char* name, const char* wakeName) {
    p.settle(200);
    const CpuSample a = sampleCpu(p.pid());
    const auto t0 = BenchClock::now();
    const std::size_t bytes = p.output().size();
    p.waitUntil([] { return false; }, 5000);
    const CpuSample b = sampleCpu(p.pid());
    const double wall = std::chrono::duration<double>(BenchClock::now() - t0).count();
    if (p.output().size() != bytes) fail("the idle program wrote to the terminal");
    figure(name, 100.0 * (b.statSeconds - a.statSeconds) / wall, "%", 3);
    figure(wakeName, static_cast<double>(b.switches - a.switches), "count", 0);
}

void benchIdle() {
    auto p = startPipehead();
    waitFor(
        *p, [&] { return helpDrawn(*p); }, "the help screen");
    idleOver(*p, "idle_cpu_help_screen", "idle_wakeups_help_screen");
    p->send(" ");
    waitFor(
        *p, [&] { return atPipeIdPrompt(*p); }, "the Pipe ID prompt");
    idleOver(*p, "idle_cpu_entry_prompt", "idle_wakeups_entry_prompt");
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
void benchLatency() {
    auto p = startPipehead();
    waitFor(
        *p, [&] { return helpDrawn(*p); }, "the help screen");
    p->send(" ");
    waitFor(
        *p, [&] { return atPipeIdPrompt(*p); }, "the Pipe ID prompt");
    p->settle(100);
    PtySession echo(PtySession::Options{}.running(kRawEcho));
    if (!waitForRawMode(echo, kTimeoutMs)) fail("the echo program took no raw mode");

    std::vector<double> own, floor;
    for (int i = 0; i < kWarmKeys + kLatencyKeys; ++i) {
        const std::string_view key = i % 2 == 0 ? "1" : kBackspace;
        const double us =
            i % 2 == 0 ? keyToFirstByte(*p, key,
                                        [&] { return p->cursorCol() == 20 && p->rowText(4) == "Pipe ID (inches)? 1"; })
                       : keyToFirstByte(*p, key, [&] { return atPipeIdPrompt(*p); });
        const std::size_t expected = echo.output().size() + 1;
        const double floorUs = keyToFirstByte(echo, key, [&] { return echo.output().size() >= expected; });
        if (i >= kWarmKeys) {
            own.push_back(us);
            floor.push_back(floorUs);
        }
    }
    endRun(*p);
    echo.send(kCtrlBreak);
    if (!echo.waitForEnd(kTimeoutMs).ended) fail("the echo program did not end");

    figure("echo_latency_median", percentile(own, 0.5), "us", 1);
    figure("echo_latency_p99", percentile(own, 0.99), "us", 1);
    figure("echo_floor_median", percentile(floor, 0.5), "us", 1);
    figure("echo_floor_p99", percentile(floor, 0.99), "us", 1);
    figure("echo_latency_vs_floor", percentile(own, 0.5) / percentile(floor, 0.5), "x");
}

// ------------------------------------------------------------ start-up

constexpr int kStartRuns = 100;

void benchStartup() {
    // The help screen as it stands once drawn, from a first run.
    Snapshot reference;
    std::string lastRow;
    {
        auto p = startPipehead();
        waitFor(
            *p, [&] { return helpDrawn(*p); }, "the help screen");
        p->settle(300);
        reference = snapshot(*p);
        lastRow = p->rowText(24);
        endRun(*p);
    }
    std::vector<double> ms;
    for (int run = 0; run < kStartRuns; ++run) {
        auto p = startPipehead();
        BenchClock::time_point drawn{};
        for (;;) {
            if (p->readAvailable(kTimeoutMs) == 0) fail("no help screen");
            const auto now = BenchClock::now();
            // The last row is drawn last; the whole screen is compared only then.
            if (p->rowText(24) == lastRow && snapshot(*p).sameCells(reference)) {
                drawn = now;
                break;
            }
        }
        ms.push_back(std::chrono::duration<double, std::milli>(drawn - p->execTime()).count());
        endRun(*p);
    }
    figure("startup_median", percentile(ms, 0.5), "ms", 3);
    figure("startup_p99", percentile(ms, 0.99), "ms", 3);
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

void benchOutput() {
    auto p = startPipehead();
    Snapshot before = snapshot(*p);
    waitFor(
        *p, [&] { return helpDrawn(*p); }, "the help screen");
    p->settle(300);
    Snapshot after = snapshot(*p);
    const std::size_t helpBytes = p->output().size();
    const std::size_t helpMinimum = minimumFrameBytes(before, after);

    std::string typed = " ";
    typed += kTwoSections;
    typed += kF10;
    typed += "\r";
    const std::vector<std::string> keys = splitKeys(typed);
    // PIPEHEAD_BENCH_FRAMES=1 shows every frame's bytes and minimum on stderr.
    const char* frames = std::getenv("PIPEHEAD_BENCH_FRAMES");
    const bool showFrames = frames && frames[0] == '1';
    if (showFrames) showFrame("(start)", p->output(), helpMinimum);
    std::size_t frameStart = p->output().size();
    std::size_t dialogueMinimum = 0;
    long peakKiB = -1;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        before = after;
        const bool last = i + 1 == keys.size();
        if (last) peakKiB = peakResidentKiB(p->pid());
        p->send(keys[i]);
        if (last) {
            if (!p->waitForEnd(kTimeoutMs).ended) fail("F10 did not end the program");
        } else {
            p->settle(kFrameQuietMs);
        }
        after = snapshot(*p);
        const std::size_t minimum = minimumFrameBytes(before, after);
        dialogueMinimum += minimum;
        if (showFrames) showFrame(keys[i], p->output().substr(frameStart), minimum);
        frameStart = p->output().size();
    }
    if (p->rowText(22).find("Approx head loss=") == std::string::npos) fail("the dialogue did not reach its end");
    const std::size_t dialogueBytes = p->output().size() - helpBytes;

    figure("output_help_screen", static_cast<double>(helpBytes), "B", 0);
    figure("output_help_screen_minimum", static_cast<double>(helpMinimum), "B", 0);
    figure("output_help_screen_ratio", static_cast<double>(helpBytes) / static_cast<double>(helpMinimum), "x");
    figure("output_dialogue", static_cast<double>(dialogueBytes), "B", 0);
    figure("output_dialogue_minimum", static_cast<double>(dialogueMinimum), "B", 0);
    figure("output_dialogue_ratio", static_cast<double>(dialogueBytes) / static_cast<double>(dialogueMinimum), "x");
    figure("peak_rss_dialogue", static_cast<double>(peakKiB) / 1024.0, "MiB");
}

}  // namespace

int main(int argc, char** argv) {
    std::set<std::string> wanted(argv + 1, argv + argc);
    const auto want = [&](const char* name) { return wanted.empty() || wanted.count(name) > 0; };
    if (want("idle")) benchIdle();
    if (want("latency")) benchLatency();
    if (want("startup")) benchStartup();
    if (want("output")) benchOutput();
    return 0;
}
