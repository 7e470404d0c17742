// The Windows build under Wine against the Linux build: the worked
// dialogues as scripts on standard input give byte-identical final screens
// and the same exit status, and at a terminal (Wine's console over the pty)
// the program shows its screens and ends on F10.
//
// PIPEHEAD_WINDOWS_EXE names the pipehead.exe to run and PIPEHEAD_WINE the
// Wine to run it with (scripts/test-windows sets both, with a prefix of its
// own); without them every case fails, saying so.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "tests/e2e/dialogue_steps.h"
#include "tests/e2e/pty_session.h"

namespace {

struct WineSetup {
    std::string wine, exe;
};

// The Wine and the program to run, or a skip.
bool wineSetup(WineSetup& w) {
    const char* exe = std::getenv("PIPEHEAD_WINDOWS_EXE");
    const char* wine = std::getenv("PIPEHEAD_WINE");
    if (!exe || !*exe || !wine || !*wine) return false;
    w = {wine, exe};
    return true;
}

#define REQUIRE_WINE(w) \
    WineSetup w;        \
    if (!wineSetup(w)) FAIL() << "PIPEHEAD_WINDOWS_EXE and PIPEHEAD_WINE are not set (scripts/test-windows sets them)"

struct ScriptEnd {
    int status = -1;
    std::string out;
};

// Runs `argv` with `input` on standard input (a file, as a script would be
// redirected) and standard output into a pipe; standard error is the test's.
ScriptEnd runWithInput(std::vector<std::string> argv, std::string_view input,
                       const std::vector<std::pair<std::string, const char*>>& env = {}) {
    char path[] = "/tmp/pipehead-script-XXXXXX";
    const int in = ::mkstemp(path);
    EXPECT_GE(in, 0);
    EXPECT_EQ(::write(in, input.data(), input.size()), static_cast<ssize_t>(input.size()));
    ::lseek(in, 0, SEEK_SET);
    ::unlink(path);
    int out[2];
    EXPECT_EQ(::pipe2(out, O_CLOEXEC), 0);
    std::vector<std::string> envStrings = programEnvironment(env);
    std::vector<char*> args, envp;
    for (std::string& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    for (std::string& e : envStrings) envp.push_back(e.data());
    envp.push_back(nullptr);

    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setsid();  // no terminal: Wine gives the program no console
        ::dup2(in, 0);
        ::dup2(out[1], 1);
        ::execve(args[0], args.data(), envp.data());
        ::_exit(127);
    }
    ::close(in);
    ::close(out[1]);
    ScriptEnd run;
    char buf[4096];
    for (;;) {
        pollfd p{out[0], POLLIN, 0};
        if (::poll(&p, 1, 60000) <= 0) {
            ADD_FAILURE() << argv[0] << " gave no output for a minute";
            ::kill(pid, SIGKILL);
            break;
        }
        const ssize_t n = ::read(out[0], buf, sizeof buf);
        if (n <= 0) break;
        run.out.append(buf, static_cast<std::size_t>(n));
    }
    ::close(out[0]);
    int st = 0;
    ::waitpid(pid, &st, 0);
    run.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    return run;
}

struct Script {
    const char* name;
    std::string keys;
    int status;  // what both builds end with
};

const std::string kFirst(kWorkedFirstSection), kSecond(kWorkedSecondSection), kF10(xterm::kF10);

class WineHeadless : public ::testing::TestWithParam<Script> {};

TEST_P(WineHeadless, GivesTheLinuxBuildsFinalScreenAndStatus) {
    REQUIRE_WINE(w);
    const Script& s = GetParam();
    const ScriptEnd onLinux = runWithInput({PIPEHEAD_BINARY}, s.keys);
    const ScriptEnd onWindows = runWithInput({w.wine, w.exe}, s.keys);
    EXPECT_EQ(onLinux.status, s.status) << onLinux.out;
    EXPECT_EQ(onWindows.status, onLinux.status);
    EXPECT_EQ(onWindows.out, onLinux.out);
}

INSTANTIATE_TEST_SUITE_P(
    Dialogues, WineHeadless,
    ::testing::Values(
        // Two sections, pumping power, two re-estimates, then the input ends.
        Script{"TwoSectionsPumpingAndNewFlows", " " + kFirst + "y\r" + kSecond + "n\r0.8\r0.9\ry\r150\ry\r50\r", 0},
        // Two sections, no pump, a new flow, then n: a new first section.
        Script{"TwoSectionsNoPumpThenRestart", " " + kFirst + "y\r" + kSecond + "n\r\ry\r150\rn\r1\r", 0},
        // A pipe diameter of 0 divides by zero: the report, status 11.
        Script{"ErrorReport", " 0\r100\r\r\r\r100\r\r\rs\r", 11},
        // F10 typed in the middle of the second section's entry.
        Script{"EndedByF10", " " + kFirst + "y\r4.026" + kF10 + "\r250\r", 0},
        // Control codes and a character outside ASCII as their glyphs.
        Script{"GlyphsOfTypedCodes", " \x01\t\xc3\xa9\x1b[3~\x1a\r", 0}),
    [](const auto& info) { return std::string(info.param.name); });

std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string tempPath(const char* what) {
    char path[] = "/tmp/pipehead-wine-XXXXXX";
    const int fd = ::mkstemp(path);
    EXPECT_GE(fd, 0);
    ::close(fd);
    ::unlink(path);
    return std::string(path) + "-" + what;
}

// --record FILE on a script: the same snapshots in the file (the date and
// time of the first caption aside, its zone offset kept: a zone half an hour
// off the hour, given as TZ in the form both systems read alike), the same
// screen and status.
TEST(WineRecord, KeepsTheSnapshotsTheLinuxBuildKeeps) {
    REQUIRE_WINE(w);
    const std::string keys = " " + kFirst + "y\r" + kSecond + "n\r0.8\r0.9\ry\r150\r" + kF10;
    const std::string linuxFile = tempPath("linux.rec"), windowsFile = tempPath("windows.rec");
    const ScriptEnd onLinux = runWithInput({PIPEHEAD_BINARY, "--record", linuxFile}, keys, {{"TZ", "IST-5:30"}});
    const ScriptEnd onWindows = runWithInput({w.wine, w.exe, "--record", windowsFile}, keys, {{"TZ", "IST-5:30"}});
    EXPECT_EQ(onWindows.status, onLinux.status);
    EXPECT_EQ(onWindows.out, onLinux.out);
    const std::regex date(", [0-9]{4}-[0-9]{2}-[0-9]{2} [0-9:]{8} ([-+][0-9]{4})\n");
    const std::string linuxRecord = std::regex_replace(fileText(linuxFile), date, ", DATE $1\n");
    const std::string windowsRecord = std::regex_replace(fileText(windowsFile), date, ", DATE $1\n");
    EXPECT_NE(linuxRecord.find("== More pipe (y/n) ?, section 1, pipehead "), std::string::npos) << linuxRecord;
    EXPECT_NE(linuxRecord.find(", DATE +0530\n"), std::string::npos) << "the first caption has its date";
    EXPECT_EQ(windowsRecord, linuxRecord);
    ::unlink(linuxFile.c_str());
    ::unlink(windowsFile.c_str());
}

// Runs `argv` with standard input from `inPath` (empty: /dev/null) and
// standard output into `outPath`; its status and what it wrote on standard
// error.
std::pair<int, std::string> statusAndMessage(std::vector<std::string> argv, const char* outPath,
                                             const char* inPath = "/dev/null") {
    int err[2];
    EXPECT_EQ(::pipe2(err, O_CLOEXEC), 0);
    std::vector<char*> args;
    for (std::string& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setsid();
        const int in = ::open(inPath, O_RDONLY);
        const int out = ::open(outPath, O_WRONLY);
        ::dup2(in, 0);
        ::dup2(out, 1);
        ::dup2(err[1], 2);
        ::execv(args[0], args.data());
        ::_exit(127);
    }
    ::close(err[1]);
    std::string message;
    char buf[512];
    for (ssize_t n; (n = ::read(err[0], buf, sizeof buf)) > 0;) message.append(buf, static_cast<std::size_t>(n));
    ::close(err[0]);
    int st = 0;
    ::waitpid(pid, &st, 0);
    return {WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st), message};
}

// The statuses of what goes wrong, with their messages: a wrong argument
// (2), a record or answers that cannot be opened (2, a directory among
// them), a final screen that cannot be written (3), standard input that
// cannot be read (3). Standard error is text on Windows: its lines end in
// CR LF.
TEST(WineStatus, FailuresEndAsOnLinux) {
    REQUIRE_WINE(w);
    struct Failure {
        std::vector<std::string> args;
        const char* out;
        int status;
        const char* in = "/dev/null";
    };
    for (const Failure& f :
         {Failure{{"--bogus"}, "/dev/null", 2}, Failure{{"--record", "/nonexistent/dir/record"}, "/dev/null", 2},
          Failure{{"--record", "/"}, "/dev/null", 2}, Failure{{"--answers", "/"}, "/dev/null", 2},
          Failure{{}, "/dev/full", 3}, Failure{{"--help"}, "/dev/full", 3}, Failure{{}, "/dev/null", 3, "/"}}) {
        std::vector<std::string> onLinux = {PIPEHEAD_BINARY}, onWindows = {w.wine, w.exe};
        onLinux.insert(onLinux.end(), f.args.begin(), f.args.end());
        onWindows.insert(onWindows.end(), f.args.begin(), f.args.end());
        const auto linuxEnd = statusAndMessage(onLinux, f.out, f.in);
        const auto windowsEnd = statusAndMessage(onWindows, f.out, f.in);
        const std::string what = (f.args.empty() ? "a run" : f.args[0]) + " into " + f.out + " from " + f.in;
        EXPECT_EQ(linuxEnd.first, f.status) << what << ": " << linuxEnd.second;
        EXPECT_EQ(windowsEnd.first, f.status) << what;
        EXPECT_EQ(std::regex_replace(windowsEnd.second, std::regex("\r\n"), "\n"), linuxEnd.second) << what;
    }
}

// --save-answers and --answers: a file saved by the Linux build replays on
// Windows to the same screen and status, and is saved again alike (the
// dates aside); a line that does not fit gives status 4 on both.
TEST(WineAnswers, SaveAndReplayAsOnLinux) {
    REQUIRE_WINE(w);
    const std::string keys = " " + kFirst +
                             "y\r4.0\x7f"
                             "26\r2\x01\x1b[H\r" +
                             kF10;
    const std::string saved = tempPath("saved.txt"), linuxAgain = tempPath("linux.txt"),
                      windowsAgain = tempPath("windows.txt");
    runWithInput({PIPEHEAD_BINARY, "--save-answers", saved}, keys);
    const ScriptEnd onLinux = runWithInput({PIPEHEAD_BINARY, "--answers", saved, "--save-answers", linuxAgain}, "");
    const ScriptEnd onWindows = runWithInput({w.wine, w.exe, "--answers", saved, "--save-answers", windowsAgain}, "");
    EXPECT_EQ(onLinux.status, 0);
    EXPECT_EQ(onWindows.status, onLinux.status);
    EXPECT_EQ(onWindows.out, onLinux.out);
    const std::regex date("answers, [0-9]{4}-[0-9]{2}-[0-9]{2} [0-9:]{8} [-+][0-9]{4}\n");
    const std::string linuxAnswers = std::regex_replace(fileText(linuxAgain), date, "answers, DATE\n");
    EXPECT_NE(linuxAnswers.find("Length (feet)? 2\u263A\u2400\n"), std::string::npos) << linuxAnswers;
    EXPECT_EQ(std::regex_replace(fileText(windowsAgain), date, "answers, DATE\n"), linuxAnswers);

    std::ofstream(saved, std::ios::binary) << "Pipe ID (inches)? 2\nMore pipe (y/n) ? y\n";
    const auto linuxEnd = statusAndMessage({PIPEHEAD_BINARY, "--answers", saved}, "/dev/null");
    const auto windowsEnd = statusAndMessage({w.wine, w.exe, "--answers", saved}, "/dev/null");
    EXPECT_EQ(linuxEnd.first, 4) << linuxEnd.second;
    EXPECT_EQ(windowsEnd.first, 4);
    EXPECT_EQ(std::regex_replace(windowsEnd.second, std::regex("\r\n"), "\n"), linuxEnd.second);

    // One file for both options, also by another name: refused, the file kept.
    ::unlink(linuxAgain.c_str());
    ASSERT_EQ(::link(saved.c_str(), linuxAgain.c_str()), 0);
    for (const std::string& other : {saved, linuxAgain}) {
        const auto refused =
            statusAndMessage({w.wine, w.exe, "--answers", saved, "--save-answers", other}, "/dev/null");
        EXPECT_EQ(refused.first, 2) << refused.second;
        EXPECT_EQ(std::regex_replace(refused.second, std::regex("\r\n"), "\n"),
                  "pipehead: --answers '" + saved + "' and --save-answers '" + other + "' are the same file\n");
    }
    EXPECT_EQ(fileText(saved), "Pipe ID (inches)? 2\nMore pipe (y/n) ? y\n");

    // Standard input or output (< F, > F) as the file saved into or
    // recorded into: refused on both by the file's identity, the file kept.
    for (const std::string option : {"--save-answers", "--record"}) {
        for (const bool intoIt : {false, true}) {
            const char* in = intoIt ? "/dev/null" : saved.c_str();
            const char* out = intoIt ? saved.c_str() : "/dev/null";
            const auto linuxEnd = statusAndMessage({PIPEHEAD_BINARY, option, saved}, out, in);
            // In a time limit: a file that is not refused grows without end.
            const auto windowsEnd = statusAndMessage({"/usr/bin/timeout", "60", w.wine, w.exe, option, saved}, out, in);
            SCOPED_TRACE(option + (intoIt ? " > F" : " < F"));
            EXPECT_EQ(linuxEnd.first, 2) << linuxEnd.second;
            EXPECT_EQ(windowsEnd.first, 2) << windowsEnd.second;
            EXPECT_EQ(std::regex_replace(windowsEnd.second, std::regex("\r\n"), "\n"), linuxEnd.second);
            EXPECT_EQ(fileText(saved), "Pipe ID (inches)? 2\nMore pipe (y/n) ? y\n");
        }
    }
    for (const std::string& f : {saved, linuxAgain, windowsAgain}) ::unlink(f.c_str());
}

// A disk that fills in the middle of a snapshot (a small tmpfs, which only
// root can mount): the write that fails names the full disk on both.
TEST(WineStatus, ARecordOnADiskThatFillsNamesTheFullDisk) {
    REQUIRE_WINE(w);
    char dir[] = "/tmp/pipehead-small-XXXXXX";
    ASSERT_NE(::mkdtemp(dir), nullptr);
    const std::string mount = std::string("mount -t tmpfs -o size=64k tmpfs ") + dir + " 2>/dev/null";
    if (::geteuid() != 0 || std::system(mount.c_str()) != 0) {
        ::rmdir(dir);
        GTEST_SKIP() << "no small file system to fill (mounting one needs root)";
    }
    struct Unmount {
        const char* dir;
        ~Unmount() {
            std::system((std::string("umount ") + dir).c_str());
            ::rmdir(dir);
        }
    } unmount{dir};
    const std::string keys = " " + kFirst + "n\r0.8\r0.9\ry\r150\r" + kF10;
    std::pair<int, std::string> ends[2];
    for (int build = 0; build < 2; ++build) {
        // 15 of the 16 pages taken: the first snapshot fits, the second
        // fills the disk part of the way.
        const std::string fill = std::string("head -c 60000 /dev/zero > ") + dir + "/fill && rm -f " + dir + "/run.txt";
        ASSERT_EQ(std::system(fill.c_str()), 0);
        std::vector<std::string> argv =
            build == 0 ? std::vector<std::string>{PIPEHEAD_BINARY} : std::vector<std::string>{w.wine, w.exe};
        argv.insert(argv.end(), {"--record", std::string(dir) + "/run.txt"});
        char input[] = "/tmp/pipehead-keys-XXXXXX";
        const int in = ::mkstemp(input);
        ASSERT_EQ(::write(in, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
        ::close(in);
        ends[build] = statusAndMessage(argv, "/dev/null", input);
        ::unlink(input);
    }
    const std::string message =
        "pipehead: cannot write the record '" + std::string(dir) + "/run.txt': No space left on device\n";
    EXPECT_EQ(ends[0].first, 3);
    EXPECT_EQ(ends[0].second, message);
    EXPECT_EQ(ends[1].first, 3);
    EXPECT_EQ(std::regex_replace(ends[1].second, std::regex("\r\n"), "\n"), message);
}

// Takes a session from the start through the first worked section to the
// "More pipe" question; the screen's rows then.
std::vector<std::string> firstSectionAtATerminal(PtySession& s) {
    std::vector<std::string> rows;
    if (!s.waitUntil([&] { return helpShown(s); }, 60000)) {
        ADD_FAILURE() << "no help screen:\n" << s.screenDump();
        return rows;
    }
    s.send(" ");
    if (!s.waitUntil([&] { return atPipeIdPrompt(s); }, 30000)) {
        ADD_FAILURE() << "no Pipe ID prompt:\n" << s.screenDump();
        return rows;
    }
    s.send(kFirst);
    if (!s.waitUntil([&] { return s.textAt(17, 1, 17) == "More pipe (y/n) ?"; }, 30000)) {
        ADD_FAILURE() << "no More pipe question:\n" << s.screenDump();
        return rows;
    }
    s.settle(300);
    for (int r = 1; r <= 25; ++r) rows.push_back(s.rowText(r));
    return rows;
}

// Wine's console over the pty: the help screen, one section with its values
// on screen as the Linux build shows them, F10 then Enter ends with status 0.
TEST(WineConsole, OneSectionShowsTheLinuxScreenAndF10Ends) {
    REQUIRE_WINE(w);
    PtySession onLinux;
    const auto want = firstSectionAtATerminal(onLinux);
    ASSERT_EQ(want.size(), 25u);
    EXPECT_EQ(want[3].substr(0, 23), "Pipe ID (inches)? 2.067");
    EXPECT_NE(want[3].find("Reynolds Number= "), std::string::npos) << "the values of the section are on screen";

    PtySession::Options options;
    options.program = w.wine;
    options.args = {w.exe};
    PtySession windows(options);
    const auto got = firstSectionAtATerminal(windows);
    EXPECT_EQ(got, want) << windows.screenDump();
    windows.send(kF10);
    windows.send("\r");
    const RunEnd end = windows.waitForEnd(30000);
    ASSERT_TRUE(end.ended) << windows.screenDump();
    EXPECT_EQ(end.status, 0);
}

// Standard output redirected while the keys come from the console: the
// program draws on the console itself and leaves the final screen in the
// file, as the Linux build does with /dev/tty.
TEST(WineConsole, RedirectedOutputGetsTheFinalScreen) {
    REQUIRE_WINE(w);
    const std::string linuxFile = tempPath("linux.out"), windowsFile = tempPath("windows.out");
    const auto runRedirected = [&](std::vector<std::string> args) {
        PtySession::Options options;
        options.program = "/bin/sh";
        options.args = {"-c", "out=$1; shift; exec \"$@\" > \"$out\"", "sh"};
        options.args.insert(options.args.end(), args.begin(), args.end());
        PtySession s(options);
        const auto rows = firstSectionAtATerminal(s);
        s.send(kF10);
        s.send("\r");
        const RunEnd end = s.waitForEnd(30000);
        EXPECT_TRUE(end.ended) << s.screenDump();
        EXPECT_EQ(end.status, 0);
        return rows;
    };
    const auto linuxRows = runRedirected({linuxFile, PIPEHEAD_BINARY});
    const auto windowsRows = runRedirected({windowsFile, w.wine, w.exe});
    EXPECT_EQ(windowsRows, linuxRows) << "drawn on the console";
    const std::string linuxScreen = fileText(linuxFile);
    EXPECT_NE(linuxScreen.find("Pipe ID (inches)? 2.067"), std::string::npos) << linuxScreen;
    EXPECT_EQ(fileText(windowsFile), linuxScreen);
    ::unlink(linuxFile.c_str());
    ::unlink(windowsFile.c_str());
}

// Keys typed at Wine's console act as the same keys at a Linux terminal:
// Wine turns the terminal's bytes into key records, the key translation
// turns those into the presses the terminal decoder gives. Not Ctrl+C and
// Ctrl+\: Wine's console leaves the terminal's signal keys on, so they
// reach Wine as SIGINT and SIGQUIT, never as key records (the translation
// of their records and the Ctrl+Break event are unit tests).
struct KeyCase {
    const char* name;
    std::string keys;  // typed at the first entry
    bool ends;         // the keys end the program (status 0)
};

class WineConsoleKeys : public ::testing::TestWithParam<KeyCase> {};

struct Typed {
    std::vector<std::string> rows;
    RunEnd end;
};

Typed typeAtPipeId(PtySession& s, const KeyCase& k) {
    Typed t;
    if (!s.waitUntil([&] { return helpShown(s); }, 60000)) {
        ADD_FAILURE() << "no help screen:\n" << s.screenDump();
        return t;
    }
    s.send(" ");
    if (!s.waitUntil([&] { return atPipeIdPrompt(s); }, 30000)) {
        ADD_FAILURE() << "no Pipe ID prompt:\n" << s.screenDump();
        return t;
    }
    s.send(k.keys);
    if (k.ends) {
        t.end = s.waitForEnd(30000);
    } else {
        s.settle(500);
    }
    for (int r = 1; r <= 6; ++r) t.rows.push_back(s.rowText(r));
    return t;
}

TEST_P(WineConsoleKeys, ActAsAtALinuxTerminal) {
    REQUIRE_WINE(w);
    const KeyCase& k = GetParam();
    PtySession onLinux;
    const Typed want = typeAtPipeId(onLinux, k);
    PtySession::Options options;
    options.program = w.wine;
    options.args = {w.exe};
    PtySession onWindows(options);
    const Typed got = typeAtPipeId(onWindows, k);
    EXPECT_EQ(got.rows, want.rows) << onWindows.screenDump();
    EXPECT_EQ(want.end.ended, k.ends);
    EXPECT_EQ(got.end.ended, k.ends);
    if (k.ends) {
        EXPECT_EQ(got.end.status, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Keys, WineConsoleKeys,
    ::testing::Values(KeyCase{"BackspaceAndLeftArrowErase", "123\x7f\x1b[D4", false},
                      KeyCase{"EscErasesTheEntry", "123\x1b", false},
                      KeyCase{"ShiftF10EndsAfterEnter", "7" + std::string(xterm::kShiftF10) + "\r", true},
                      KeyCase{"CtrlF10EndsAfterEnter", "7" + std::string(xterm::kCtrlF10) + "\r", true},
                      KeyCase{"AltF10EndsAfterEnter", "7" + std::string(xterm::kAltF10) + "\r", true}),
    [](const auto& info) { return std::string(info.param.name); });

// A window smaller than 80x25: the same message and status 1.
TEST(WineConsole, ASmallWindowIsRefusedAsOnLinux) {
    REQUIRE_WINE(w);
    PtySession::Options options;
    options.size(24, 80);
    PtySession onLinux(options);
    const RunEnd linuxEnd = onLinux.waitForEnd(30000);
    options.program = w.wine;
    options.args = {w.exe};
    PtySession onWindows(options);
    const RunEnd windowsEnd = onWindows.waitForEnd(60000);
    ASSERT_TRUE(windowsEnd.ended) << onWindows.screenDump();
    EXPECT_EQ(linuxEnd.status, 1);
    EXPECT_EQ(windowsEnd.status, 1);
    const std::string message = "pipehead: the terminal is 80x24; it needs at least 80x25";
    bool shown = false;
    for (int r = 1; r <= 24; ++r) shown = shown || onWindows.rowText(r) == message;
    EXPECT_TRUE(shown) << onWindows.screenDump();
}

// The unit tests that need a real console (the cell display, the saved
// state) are skipped in the run of the unit tests under ctest, which has
// none; here they run at a terminal, through Wine's console, where a
// missing console fails them. PIPEHEAD_WINDOWS_TESTS names the test program.
TEST(WineConsole, TheConsoleUnitTestsPassAtATerminal) {
    REQUIRE_WINE(w);
    const char* tests = std::getenv("PIPEHEAD_WINDOWS_TESTS");
    ASSERT_TRUE(tests && *tests) << "PIPEHEAD_WINDOWS_TESTS is not set (scripts/test-windows sets it)";
    const std::string report = tempPath("console-tests.txt");
    PtySession::Options options;
    options.program = "/bin/sh";
    options.args = {"-c",
                    "out=$1; shift; exec \"$@\" > \"$out\"",
                    "sh",
                    report,
                    w.wine,
                    tests,
                    "--gtest_filter=ConsoleScreenTest.*:ConsoleWaitTest.*"};
    options.set("PIPEHEAD_NEED_CONSOLE", "1");
    PtySession s(options);
    const RunEnd end = s.waitForEnd(60000);
    const std::string output = fileText(report);
    ASSERT_TRUE(end.ended) << output;
    EXPECT_EQ(end.status, 0) << output;
    EXPECT_NE(output.find("[  PASSED  ] 9 tests."), std::string::npos) << output;
    EXPECT_EQ(output.find("SKIPPED"), std::string::npos) << output;
    ::unlink(report.c_str());
}

}  // namespace
