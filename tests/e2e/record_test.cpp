// --record FILE: a snapshot of the screen at each question where results
// stand complete and at the end, appended to FILE; what a failure to open or
// to write it does; the final screen on standard output of a terminal run.
//
// The screen a snapshot must equal comes from elsewhere: in headless mode,
// the final screen of the same script cut off where the question waits; at
// a terminal, the screen the emulator shows while the question waits.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/write_all.h"
#include "tests/e2e/dialogue_steps.h"
#include "tests/e2e/headless_run.h"
#include "tests/e2e/pipe_drain.h"
#include "tests/e2e/pty_session.h"

namespace {

// ------------------------------------------------------------ reading a record

struct Snapshot {
    std::string caption;  // without "== " and the line end
    std::string screen;   // the 25 lines, each with its line end
};

// Splits a record into its snapshots; fails the test on anything that is
// not a caption followed by 25 lines.
std::vector<Snapshot> snapshotsOf(const std::string& record) {
    std::vector<Snapshot> all;
    std::istringstream in(record);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("== ", 0) != 0) {
            ADD_FAILURE() << "not a caption: '" << line << "' in\n" << record;
            return all;
        }
        Snapshot s{line.substr(3), ""};
        for (int r = 1; r <= 25; ++r) {
            if (!std::getline(in, line)) {
                ADD_FAILURE() << "a snapshot of " << r - 1 << " lines in\n" << record;
                return all;
            }
            s.screen += line + "\n";
        }
        all.push_back(s);
    }
    EXPECT_TRUE(record.empty() || record.back() == '\n');
    return all;
}

// The captions' fixed parts: the first snapshot of a program adds the
// version and the local date and time.
const std::regex kFirstCaptionTail(
    ", pipehead [0-9.]+, [0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} [+-][0-9]{4}$");

std::string withoutDate(const std::string& caption) { return std::regex_replace(caption, kFirstCaptionTail, ""); }

// ------------------------------------------------------------ the calculation

// Two sections with pumping power and two re-estimates, then the reset and
// the first section of a new calculation: the keys typed before each moment
// of the record, and the moment's caption.
struct Moment {
    std::string keys;
    std::string caption;
};
const std::vector<Moment> kMoments = {
    {" " + std::string(kWorkedFirstSection), "More pipe (y/n) ?, section 1"},
    {"y\r" + std::string(kWorkedSecondSection), "More pipe (y/n) ?, section 2"},
    {std::string(kWorkedPumping), "New gpm (y,n)?, section 2"},
    {std::string(kWorkedNewFlow), "New gpm (y,n)?, section 2"},
    {"y\r200\r", "New gpm (y,n)?, section 2"},
    {"n\r" + std::string(kWorkedFirstSection), "More pipe (y/n) ?, section 1"},
};
const std::string kEndKeys = std::string(xterm::kF10) + "n\r";
const std::string kEndCaption = "end by F10 or Ctrl+Break, section 1";

std::string keysUpTo(std::size_t moments) {
    std::string keys;
    for (std::size_t i = 0; i < moments; ++i) keys += kMoments[i].keys;
    return keys;
}

// The whole run's record checked against the screens of the same script cut
// off at each question (its final screen then is the screen at the question).
void expectRecordOfTheCalculation(const std::string& record, const std::string& finalScreen) {
    const std::vector<Snapshot> snaps = snapshotsOf(record);
    ASSERT_EQ(snaps.size(), kMoments.size() + 1) << record;
    EXPECT_TRUE(std::regex_search(snaps[0].caption, kFirstCaptionTail)) << snaps[0].caption;
    for (std::size_t i = 0; i < kMoments.size(); ++i) {
        EXPECT_EQ(withoutDate(snaps[i].caption), kMoments[i].caption) << "moment " << i;
        const ProgramRun cut = runHeadless(keysUpTo(i + 1));
        EXPECT_EQ(snaps[i].screen, cut.out) << "moment " << i << ": " << kMoments[i].caption;
    }
    EXPECT_EQ(snaps.back().caption, kEndCaption);
    EXPECT_EQ(snaps.back().screen, finalScreen);
}

TEST(RecordHeadless, OneSnapshotPerMomentEachTheScreenAtThatMoment) {
    ScratchDir dir;
    const std::string file = dir.file("run.txt");
    const ProgramRun run = runHeadless(keysUpTo(kMoments.size()) + kEndKeys, {"--record", file});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    expectRecordOfTheCalculation(readFile(file), run.out);
}

TEST(RecordHeadless, DashWritesTheSnapshotsToStandardOutputBeforeTheFinalScreen) {
    const ProgramRun plain = runHeadless(keysUpTo(kMoments.size()) + kEndKeys);
    const ProgramRun run = runHeadless(keysUpTo(kMoments.size()) + kEndKeys, {"--record", "-"});
    EXPECT_EQ(run.status, 0) << run.err;
    ASSERT_GE(run.out.size(), plain.out.size());
    const std::size_t split = run.out.size() - plain.out.size();
    EXPECT_EQ(run.out.substr(split), plain.out) << "the final screen last";
    expectRecordOfTheCalculation(run.out.substr(0, split), plain.out);
}

// Only with the exact friction law does the first caption name the law;
// the screens are those of the same run without a record.
TEST(RecordHeadless, TheFirstCaptionNamesTheColebrookLawAndOnlyThat) {
    const std::string keys = " " + std::string(kWorkedFirstSection) + kEndKeys;
    const ProgramRun plain = runHeadless(keys, {"--friction", "colebrook"});
    const ProgramRun run = runHeadless(keys, {"--friction", "colebrook", "--record", "-"});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<Snapshot> snaps = snapshotsOf(run.out.substr(0, run.out.size() - plain.out.size()));
    ASSERT_EQ(snaps.size(), 2u) << run.out;
    EXPECT_TRUE(std::regex_search(snaps[0].caption, std::regex(", pipehead [0-9.]+, friction colebrook, [0-9]{4}-")))
        << snaps[0].caption;
    EXPECT_NE(snaps[0].screen.find("Pipe friction factor= .0211294"), std::string::npos) << snaps[0].screen;
    const ProgramRun onePass = runHeadless(keys, {"--friction=one-pass", "--record", "-"});
    ASSERT_EQ(onePass.status, 0) << onePass.err;
    EXPECT_EQ(onePass.out.find("friction"), onePass.out.find("friction factor")) << "the default names no law";
    EXPECT_NE(onePass.out.find("Pipe friction factor= 2.163819E-2"), std::string::npos);
}

// The worked first section with a pipe of 0 inches: a division by zero in
// the hydraulics, error 11.
const std::string kZeroPipe = " 0\r" + std::string(kWorkedFirstSection.substr(kWorkedFirstSection.find('\r') + 1));

// Every way the program ends leaves one last snapshot: the final screen.
struct EndCase {
    const char* name;
    std::string keys;
    std::string caption;
    int status;
};

class RecordEnd : public ::testing::TestWithParam<EndCase> {};

TEST_P(RecordEnd, LastSnapshotIsTheFinalScreen) {
    const EndCase& c = GetParam();
    ScratchDir dir;
    const std::string file = dir.file("run.txt");
    const ProgramRun run = runHeadless(c.keys, {"--record", file});
    EXPECT_EQ(run.status, c.status);
    const std::vector<Snapshot> snaps = snapshotsOf(readFile(file));
    ASSERT_FALSE(snaps.empty());
    EXPECT_EQ(withoutDate(snaps.back().caption), c.caption);
    EXPECT_EQ(snaps.back().screen, run.out);
}

INSTANTIATE_TEST_SUITE_P(
    Ends, RecordEnd,
    ::testing::Values(EndCase{"InputEndsOnTheHelpScreen", "", "end of input, help screen", 0},
                      EndCase{"InputEndsInASection", " 2.067\r100\r", "end of input, section 1", 0},
                      EndCase{"CtrlBreak",
                              " " + std::string(kWorkedFirstSection) + "y\r4" + std::string(xterm::kCtrlBreak),
                              "end by F10 or Ctrl+Break, section 2", 0},
                      EndCase{"ErrorReport", kZeroPipe, "end by error report 11, section 1", 11}),
    [](const auto& info) { return std::string(info.param.name); });

void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

TEST(RecordFile, IsAppendedToAndNeverTruncated) {
    ScratchDir dir;
    const std::string file = dir.file("kept.txt");
    writeFile(file, "what was there\n");
    const ProgramRun first = runHeadless(" 4\r", {"--record", file});
    const ProgramRun second = runHeadless(" 5\r", {"--record=" + file});
    const std::string record = readFile(file);
    ASSERT_EQ(record.rfind("what was there\n", 0), 0u) << record;
    const std::vector<Snapshot> snaps = snapshotsOf(record.substr(15));
    ASSERT_EQ(snaps.size(), 2u);
    EXPECT_EQ(snaps[0].screen, first.out);
    EXPECT_EQ(snaps[1].screen, second.out);
    EXPECT_TRUE(std::regex_search(snaps[1].caption, kFirstCaptionTail)) << "each program's first snapshot is dated";
}

// Programs started together, each with `input` (a file) on standard input
// and standard output discarded; their exit statuses.
std::vector<int> runTogether(int count, const std::string& input, const std::vector<std::string>& args) {
    std::vector<std::string> all = args;
    all.insert(all.begin(), PIPEHEAD_BINARY);
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> envStrings = programEnvironment({});
    std::vector<char*> envp;
    for (std::string& e : envStrings) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<pid_t> pids;
    for (int i = 0; i < count; ++i) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::setsid();
            const int in = ::open(input.c_str(), O_RDONLY);
            const int out = ::open("/dev/null", O_WRONLY);
            if (in < 0 || out < 0) ::_exit(126);
            ::dup2(in, 0);
            ::dup2(out, 1);
            ::execve(argv[0], argv.data(), envp.data());
            ::_exit(127);
        }
        pids.push_back(pid);
    }
    std::vector<int> statuses;
    for (pid_t pid : pids) {
        int st = 0;
        ::waitpid(pid, &st, 0);
        statuses.push_back(WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st));
    }
    return statuses;
}

TEST(RecordFile, TwoProgramsRecordingIntoItNeverMixTheirSnapshots) {
    ScratchDir dir;
    const std::string file = dir.file("shared.txt");
    const std::string input = dir.file("keys");
    // Many re-estimates: many snapshots from each program at once.
    std::string keys = keysUpTo(3);
    for (int i = 0; i < 60; ++i) keys += "y\r" + std::to_string(100 + i) + "\r";
    writeFile(input, keys);
    const int programs = 4;
    for (int status : runTogether(programs, input, {"--record", file})) EXPECT_EQ(status, 0);
    const std::vector<Snapshot> snaps = snapshotsOf(readFile(file));
    EXPECT_EQ(snaps.size(), static_cast<std::size_t>(programs * (3 + 60 + 1)));
    int dated = 0;
    for (const Snapshot& s : snaps) dated += std::regex_search(s.caption, kFirstCaptionTail);
    EXPECT_EQ(dated, programs);
}

TEST(RecordFile, IsCreatedWithMode0666LessTheUmask) {
    for (mode_t mask : {022, 077}) {
        ScratchDir dir;
        const std::string file = dir.file("new.txt");
        runHeadless(Launch{"", {"--record", file}, {}, mask});
        struct stat st {};
        ASSERT_EQ(::stat(file.c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask) << std::oct << mask;
    }
}

TEST(RecordFile, NeverLandsOnAStandardDescriptorClosedAtStart) {
    ScratchDir dir;
    const std::string file = dir.file("run.txt");
    const std::string keys = " " + std::string(kWorkedFirstSection) + "n\r";
    const ProgramRun expected = runHeadless(keys);
    // Standard output and error closed: the record would take descriptor 1,
    // and the final screen and any message would be written into it.
    runHeadless(Launch{keys, {"--record", file}, {1, 2}, 022});
    const std::vector<Snapshot> snaps = snapshotsOf(readFile(file));
    ASSERT_EQ(snaps.size(), 2u) << readFile(file);
    EXPECT_EQ(withoutDate(snaps[0].caption), "More pipe (y/n) ?, section 1");
    EXPECT_EQ(snaps[1].caption, "end of input, section 1");
    EXPECT_EQ(snaps[1].screen, expected.out);
}

// A closed standard input or output is a failure the files of a run must not
// hide: the same status and message as without them, and the record still
// kept.
TEST(RecordFile, AClosedInputOrOutputIsReportedAsWithoutARecord) {
    const std::string keys = " " + std::string(kWorkedFirstSection) + "n\r";
    for (const char* option : {"--record", "--save-answers"}) {
        for (int closed : {0, 1}) {
            SCOPED_TRACE(std::string(option) + (closed == 0 ? ", standard input closed" : ", standard output closed"));
            ScratchDir dir;
            const std::string file = dir.file("run.txt");
            const ProgramRun plain = runHeadless(Launch{keys, {}, {closed}, 022});
            const ProgramRun recorded = runHeadless(Launch{keys, {option, file}, {closed}, 022});
            EXPECT_EQ(plain.status, 3);
            EXPECT_EQ(recorded.status, plain.status);
            EXPECT_EQ(recorded.err, plain.err);
            EXPECT_EQ(recorded.out, plain.out);
            if (std::string_view(option) != "--record") continue;
            const std::vector<Snapshot> snaps = snapshotsOf(readFile(file));
            ASSERT_FALSE(snaps.empty());
            EXPECT_EQ(snaps.back().screen, closed == 0 ? plain.out : runHeadless(keys).out);
        }
    }
}

// The file-size limit (ulimit -f 4) reached in the middle of a snapshot: the
// kernel's SIGXFSZ does not end the run; the write fails, the snapshot is
// taken back out, and the end says why with status 3.
constexpr unsigned long long kFourBlocks = 4096;
const std::string kTooLarge = "': File too large";

TEST(RecordFile, AWritePastTheFileSizeLimitFailsAndTheRunGoesOn) {
    ScratchDir dir;
    const std::string file = dir.file("run.txt");
    const std::string keys = keysUpTo(kMoments.size()) + kEndKeys;
    const ProgramRun plain = runHeadless(keys);
    const ProgramRun run = runHeadless(Launch{keys, {"--record", file}, {}, 022, kFourBlocks});
    EXPECT_EQ(run.status, 3);
    EXPECT_EQ(run.err, "pipehead: cannot write the record '" + file + kTooLarge + "\n");
    EXPECT_EQ(run.out, plain.out) << "the final screen";
    const std::string record = readFile(file);
    EXPECT_LE(record.size(), kFourBlocks);
    const std::vector<Snapshot> snaps = snapshotsOf(record);
    ASSERT_FALSE(snaps.empty());
    ASSERT_LT(snaps.size(), kMoments.size());
    for (std::size_t i = 0; i < snaps.size(); ++i) EXPECT_EQ(withoutDate(snaps[i].caption), kMoments[i].caption);
}

// ------------------------------------------------------------ failures

struct FailureCase {
    const char* name;
    std::string record;  // the FILE given
    std::string keys;
    int status;
    std::string message;  // on standard error, a regular expression
    bool screenShown;     // the final screen on standard output
};

class RecordFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(RecordFailure, EndsWithItsStatusAndAMessageNamingTheFile) {
    const FailureCase& c = GetParam();
    const ProgramRun plain = runHeadless(c.keys);
    const ProgramRun run = runHeadless(c.keys, {"--record", c.record});
    EXPECT_EQ(run.status, c.status);
    EXPECT_TRUE(std::regex_match(run.err, std::regex(c.message))) << run.err;
    EXPECT_EQ(run.out, c.screenShown ? plain.out : "");
}

const std::string kSection = " " + std::string(kWorkedFirstSection) + "n\r";

INSTANTIATE_TEST_SUITE_P(
    Files, RecordFailure,
    ::testing::Values(
        FailureCase{"NoSuchDirectory", "/nonexistent/run.txt", kSection, 2,
                    "pipehead: cannot open the record '/nonexistent/run.txt': No such file or directory\n", false},
        FailureCase{"ADirectory", "/", kSection, 2, "pipehead: cannot open the record '/': Is a directory\n", false},
        FailureCase{"ControlBytesInTheName", "/nonexistent/\x1b[2J", kSection, 2,
                    "pipehead: cannot open the record '/nonexistent/\\\\033\\[2J': No such file or directory\n", false},
        // A full disk: the run goes on, the end tells.
        FailureCase{"FullDisk", "/dev/full", kSection, 3,
                    "pipehead: cannot write the record '/dev/full': No space left on device\n", true},
        FailureCase{"FullDiskAndAnErrorReport", "/dev/full", kZeroPipe, 11,
                    "pipehead: cannot write the record '/dev/full': No space left on device\n", true}),
    [](const auto& info) { return std::string(info.param.name); });

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class RecordArguments : public ::testing::TestWithParam<std::vector<std::string>> {};

TEST_P(RecordArguments, AreRefusedWithStatus2) {
    const ProgramRun run = runHeadless("", GetParam());
    EXPECT_EQ(run.status, 2);
    EXPECT_TRUE(std::regex_match(run.err, std::regex("pipehead: --record [^\n]+ \\(try pipehead --help\\)\n")))
        << run.err;
    EXPECT_EQ(run.out, "");
}

INSTANTIATE_TEST_SUITE_P(Lines, RecordArguments,
                         ::testing::Values(std::vector<std::string>{"--record"}, std::vector<std::string>{"--record="},
                                           std::vector<std::string>{"--record", "a", "--record", "b"}));

// ------------------------------------------------------------ at a terminal

// The newest snapshot of the record against what the terminal shows.
::testing::AssertionResult lastSnapshotIsTheScreen(const std::string& file, std::size_t count, const PtySession& s) {
    const std::vector<Snapshot> snaps = snapshotsOf(readFile(file));
    if (snaps.size() != count)
        return ::testing::AssertionFailure() << snaps.size() << " snapshots, not " << count << "\n" << readFile(file);
    std::string shown;
    for (int r = 1; r <= 25; ++r) shown += s.rowText(r) + "\n";
    if (snaps.back().screen != shown)
        return ::testing::AssertionFailure() << "snapshot\n" << snaps.back().screen << "screen\n" << shown;
    return ::testing::AssertionSuccess();
}

// A question waits with the cursor after it (and, for the re-estimates, the
// flow typed before it on row 23).
bool waitingAt(const PtySession& s, int row, int col, std::string_view rowStart) {
    return s.cursorVisible() && s.cursorRow() == row && s.cursorCol() == col &&
           s.rowText(row == 17 ? 4 : 23).rfind(rowStart, 0) == 0;
}

TEST(RecordAtATerminal, EachSnapshotIsTheScreenWhileTheQuestionWaits) {
    ScratchDir dir;
    const std::string file = dir.file("run.txt");
    PtySession::Options options;
    options.args = {"--record", file};
    PtySession s(options);
    ASSERT_TRUE(leaveHelp(s));
    struct Step {
        std::string keys;
        int row, col;
        std::string rowStart;  // of row 4 (More pipe) or 23 (New gpm)
    } steps[] = {
        {std::string(kWorkedFirstSection), 17, 19, "Pipe ID (inches)? 2.067"},
        {"y\r" + std::string(kWorkedSecondSection), 17, 19, "Pipe ID (inches)? 4.026"},
        {std::string(kWorkedPumping), 22, 16, ""},
        {std::string(kWorkedNewFlow), 22, 16, "gpm? 150"},
        {"y\r200\r", 22, 16, "gpm? 200"},
    };
    std::size_t count = 0;
    for (const Step& step : steps) {
        s.send(step.keys);
        ASSERT_TRUE(s.waitUntil([&] { return waitingAt(s, step.row, step.col, step.rowStart); })) << s.screenDump();
        ASSERT_TRUE(waitsWithAllDrawn(s));
        EXPECT_TRUE(lastSnapshotIsTheScreen(file, ++count, s)) << step.keys;
    }
    s.send(std::string(xterm::kF10) + "n\r");
    EXPECT_EQ(s.waitForEnd().status, 0);
    EXPECT_TRUE(lastSnapshotIsTheScreen(file, ++count, s));
}

struct RefusedCase {
    const char* name;
    std::string record;
    std::string message;
};

class RecordRefusedAtATerminal : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RecordRefusedAtATerminal, WithStatus2BeforeAnythingIsDrawn) {
    const RefusedCase& c = GetParam();
    PtySession::Options options;
    options.args = {"--record", c.record};
    PtySession s(options);
    EXPECT_EQ(s.waitForEnd().status, 2);
    EXPECT_EQ(s.output().find('\x1b'), std::string::npos) << "drawn: " << s.output();
    EXPECT_EQ(s.rowText(1), c.message);
    EXPECT_EQ(s.rowText(2), "");
}

INSTANTIATE_TEST_SUITE_P(
    Files, RecordRefusedAtATerminal,
    ::testing::Values(RefusedCase{"Dash", "-", "pipehead: --record - is for a headless run (keystrokes from a script)"},
                      RefusedCase{"NoSuchDirectory", "/nonexistent/x",
                                  "pipehead: cannot open the record '/nonexistent/x': No such file or directory"}),
    [](const auto& info) { return std::string(info.param.name); });

void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

TEST(RecordAtATerminal, AFailedWriteIsToldAlsoWhenASignalEndsTheRun) {
    PtySession::Options options;
    options.args = {"--record", "/dev/full"};
    PtySession s(options);
    ASSERT_TRUE(leaveHelp(s));
    s.send(kWorkedFirstSection);
    ASSERT_TRUE(s.waitUntil([&] { return waitingAt(s, 17, 19, ""); })) << s.screenDump();
    s.signal(SIGTERM);
    const RunEnd end = s.waitForEnd();
    EXPECT_TRUE(end.bySignal);
    EXPECT_EQ(end.status, 128 + SIGTERM) << "the signal's status stands";
    const std::string message = "pipehead: cannot write the record '/dev/full': No space left on device";
    const std::size_t at = s.output().find(message);
    ASSERT_NE(at, std::string::npos) << s.output();
    EXPECT_EQ(s.output().find(message, at + 1), std::string::npos) << "told once";
}

TEST(FinalScreen, GoesToStandardOutputThatIsNotTheTerminal) {
    ScratchDir dir;
    const std::string file = dir.file("result.txt");
    PtySession s(PtySession::Options{}.writingTo(file));
    ASSERT_TRUE(leaveHelp(s));
    s.send(kWorkedFirstSection);
    ASSERT_TRUE(s.waitUntil([&] { return waitingAt(s, 17, 19, ""); })) << s.screenDump();
    s.send(std::string(xterm::kF10) + "n\r");
    EXPECT_EQ(s.waitForEnd().status, 0);
    std::string shown;
    for (int r = 1; r <= 25; ++r) shown += s.rowText(r) + "\n";
    EXPECT_EQ(readFile(file), shown);
    EXPECT_NE(shown.find("Pipe friction factor= 2.163819E-2"), std::string::npos) << shown;
}

TEST(RecordAtATerminal, AWritePastTheFileSizeLimitFailsAndTheRunGoesOn) {
    ScratchDir dir;
    const std::string file = dir.file("run.txt");
    PtySession::Options options = PtySession::Options{}.limitFileSize(kFourBlocks);
    options.args = {"--record", file};
    PtySession s(options);
    ASSERT_TRUE(leaveHelp(s));
    s.send(std::string(kWorkedFirstSection) + "y\r" + std::string(kWorkedSecondSection) + std::string(kWorkedPumping));
    ASSERT_TRUE(s.waitUntil([&] { return waitingAt(s, 22, 16, ""); })) << s.screenDump();
    s.send(std::string(xterm::kF10) + "n\r");
    const RunEnd end = s.waitForEnd();
    EXPECT_FALSE(end.bySignal) << "died of signal " << end.status - 128;
    EXPECT_EQ(end.status, 3);
    EXPECT_NE(s.output().find("pipehead: cannot write the record '" + file + kTooLarge), std::string::npos)
        << s.output();
    EXPECT_FALSE(snapshotsOf(readFile(file)).empty());
}

// ------------------------------------------------------------ a FIFO as the record

std::string makeFifo(const ScratchDir& dir) {
    const std::string path = dir.file("fifo");
    EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0);
    return path;
}

const std::string kNoReader = "': no program has it open for reading (No such device or address)";
const std::string kStoppedReading = "': its reader stopped reading";

// Opening a FIFO waits for a reader: without one the program would hang
// before it draws anything.
TEST(RecordFifo, WithoutAReaderIsRefusedWithStatus2) {
    ScratchDir dir;
    const std::string fifo = makeFifo(dir);
    const ProgramRun run = runHeadless(kSection, {"--record", fifo});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "pipehead: cannot open the record '" + fifo + kNoReader + "\n");
    EXPECT_EQ(run.out, "");

    PtySession::Options options;
    options.args = {"--record", fifo};
    PtySession s(options);
    EXPECT_EQ(s.waitForEnd().status, 2);
    EXPECT_EQ(s.output().find('\x1b'), std::string::npos) << "drawn: " << s.output();
    EXPECT_EQ(s.rowText(1) + s.rowText(2), "pipehead: cannot open the record '" + fifo + kNoReader);
}

// A reader that opens the FIFO and never reads: the snapshots fill it, yet
// the keys go on being taken, F10 and Ctrl+\ end the run, and the end says
// the record failed.
class RecordFifoNeverRead : public ::testing::TestWithParam<std::string> {};

TEST_P(RecordFifoNeverRead, HoldsNothingUpAndTheEndTellsIt) {
    ScratchDir dir;
    const std::string fifo = makeFifo(dir);
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    PtySession::Options options;
    options.args = {"--record", fifo};
    PtySession s(options);
    ASSERT_TRUE(leaveHelp(s));
    // Some 60 snapshots of about 2 KB: more than the FIFO holds.
    std::string keys = std::string(kWorkedFirstSection) + std::string(kWorkedPumping);
    for (int i = 0; i < 60; ++i) keys += "y\r150\r";
    s.send(keys + "y\r175\r");
    ASSERT_TRUE(s.waitUntil([&] { return waitingAt(s, 22, 16, "gpm? 175"); })) << s.screenDump();
    s.send(GetParam());
    const RunEnd end = s.waitForEnd();
    EXPECT_EQ(end.status, 3);
    EXPECT_NE(s.output().find("pipehead: cannot write the record '" + fifo + kStoppedReading), std::string::npos)
        << s.output();
    ::close(reader);
}

INSTANTIATE_TEST_SUITE_P(Ends, RecordFifoNeverRead,
                         ::testing::Values(std::string(xterm::kF10) + "n\r", std::string(xterm::kCtrlBreak)),
                         [](const auto& info) { return info.index == 0 ? "F10" : "CtrlBreak"; });

}  // namespace
