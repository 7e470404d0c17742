// --save-answers and --answers with the real program: a saved file replayed
// gives the run it was saved from, one changed answer the run with that
// answer changed, a line that does not fit status 4 and a message; the
// option errors, a failed write, and a replay at a terminal that the user
// carries on from.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <regex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "tests/e2e/dialogue_steps.h"
#include "tests/e2e/headless_run.h"
#include "tests/e2e/pty_session.h"

namespace {

// The keys of a run cut after their last Enter: what a saved file holds.
std::string cutAfterLastEnter(const std::string& keys) { return keys.substr(0, keys.rfind('\r') + 1); }

// The first line of a saved file and the first caption of a record carry
// the version and the date of the run: "pipehead V" and "DATE" here.
std::string withoutDates(const std::string& text) {
    static const std::regex date("[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} [+-][0-9]{4}");
    static const std::regex version("pipehead [0-9]+\\.[0-9]+\\.[0-9]+");
    return std::regex_replace(std::regex_replace(text, date, "DATE"), version, "pipehead V");
}

// The keys typed and what they left: the final screen, the status, the
// record, the saved answers.
struct Outcome {
    ProgramRun run;
    std::string record, answers;
};

Outcome runSaving(const ScratchDir& dir, const std::string& keys, std::vector<std::string> args = {}) {
    const std::string record = dir.file("record.txt"), answers = dir.file("answers.txt");
    ::unlink(record.c_str());
    args.insert(args.end(), {"--record", record, "--save-answers", answers});
    Outcome o{runHeadless(keys, args), "", ""};
    o.record = withoutDates(readFile(record));
    o.answers = withoutDates(readFile(answers));
    return o;
}

// The file saved from `keys`, replayed with nothing on standard input, gives
// what the keys cut after their last Enter give, and saves the same answers.
// The status of the run.
int expectReplayGivesTheKeys(const std::string& keys) {
    ScratchDir dir;
    const Outcome typed = runSaving(dir, keys);
    const std::string saved = dir.file("saved.txt");
    EXPECT_EQ(::rename(dir.file("answers.txt").c_str(), saved.c_str()), 0);
    const Outcome cut = runSaving(dir, cutAfterLastEnter(keys));
    const Outcome replayed = runSaving(dir, "", {"--answers", saved});
    EXPECT_EQ(replayed.run.out, cut.run.out);
    EXPECT_EQ(replayed.run.status, cut.run.status);
    EXPECT_EQ(replayed.run.err, "");
    EXPECT_EQ(replayed.record, cut.record);
    EXPECT_EQ(replayed.answers, typed.answers);
    return cut.run.status;
}

TEST(SavedAnswers, OfTheWorkedDialoguesReplayToTheirScreenStatusAndRecord) {
    const std::string two = " " + std::string(kWorkedFirstSection) + "y\r" + std::string(kWorkedSecondSection) +
                            std::string(kWorkedPumping) + std::string(kWorkedNewFlow);
    const std::string cases[] = {
        " " + std::string(kWorkedFirstSection),                             // ends at "More pipe"
        " " + std::string(kWorkedFirstSection) + std::string(xterm::kF10),  // F10 ends it before its question
        two + "y\r200\r" + std::string(xterm::kCtrlBreak),                  // Ctrl+\ at "New gpm"
        two + "n\r" + std::string(kWorkedFirstSection) + "n\r0\r",          // the restart after "New gpm"
        " 0\r100\r\r\r\r100\r\r\rs\ry\r60\r",                               // an error report (11)
        // F10 during an entry whose value, stored, is an error report (6)
        // before F10's turn comes: an answer the run used.
        " 1E39" + std::string(xterm::kF10) + "\r",
    };
    for (const std::string& keys : cases) {
        SCOPED_TRACE(keys);
        expectReplayGivesTheKeys(keys);
    }
}

// F10 pressed during an entry (before it is typed or after), then its Enter:
// the run ends there, and the entry is no answer. The saved file stops
// before it, and replays to the question where the run ended, as the keys
// typed before that entry do.
TEST(SavedAnswers, OfARunEndedByF10AtAQuestionReplayToThatQuestion) {
    const std::string f10(xterm::kF10);
    const std::string first = " " + std::string(kWorkedFirstSection);
    const std::string atNewGpm = first + "y\r" + std::string(kWorkedSecondSection) + std::string(kWorkedPumping);
    const struct {
        const char* question;
        std::string before, entry;
    } cases[] = {
        {"Pipe ID (inches)?, the second section's", first + "y\r", "4.026"},
        {"Length (feet)?", " 2.067\r", "100"},
        {"Length (feet)?, the empty one", " 2.067\r100\r", ""},
        {"Temperature, F?", first.substr(0, first.size() - 3), "60"},
        {"More pipe (y/n) ?", first, "n"},
        {"New gpm (y,n)?", atNewGpm, ""},
        {"New gpm (y,n)?, answered", atNewGpm, "y"},
        {"Gpm thru pipe?, the new flow", atNewGpm + "y\r", "150"},
    };
    bool f10First = false;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.question);
        f10First = !f10First;
        ScratchDir dir;
        const Outcome typed = runSaving(dir, c.before + (f10First ? f10 + c.entry : c.entry + f10) + "\r");
        EXPECT_EQ(typed.run.status, 0);
        const std::string saved = dir.file("saved.txt");
        EXPECT_EQ(::rename(dir.file("answers.txt").c_str(), saved.c_str()), 0);
        const Outcome before = runSaving(dir, c.before);
        EXPECT_EQ(typed.answers, before.answers);
        const Outcome replayed = runSaving(dir, "", {"--answers", saved});
        EXPECT_EQ(replayed.run.out, before.run.out);
        EXPECT_EQ(replayed.run.status, 0);
        EXPECT_EQ(replayed.run.err, "");
        EXPECT_EQ(replayed.record, before.record);
    }
}

// Dialogues made from the worked answers with typing of every kind mixed in:
// Backspace and Ctrl+H over a mistyped character, Esc over a mistyped entry,
// control characters and code 0 (Home) kept in an entry, a character outside
// ASCII, wrong answers that take other ways, and an end by F10 or Ctrl+\.
// Every fourth one ends in an error report. A mistake is never longer than
// the entry typed after it, so no erasure leaves blanks over other text
// (which a replay would not leave).
std::string generatedDialogue(unsigned seed) {
    std::mt19937 random(seed);
    auto chance = [&](int percent) { return static_cast<int>(random() % 100) < percent; };
    const std::string base = std::string(kWorkedFirstSection) + "y\r" + std::string(kWorkedSecondSection) +
                             std::string(kWorkedPumping) + std::string(kWorkedNewFlow) + "n\r" +
                             std::string(kWorkedFirstSection);
    const std::vector<std::string> swaps = {"Y", "x", "o", "t", "0", "-5", "1,500", "abc"};
    std::string keys = " ";
    std::size_t start = 0;
    for (std::size_t end; (end = base.find('\r', start)) != std::string::npos; start = end + 1) {
        std::string entry = base.substr(start, end - start);
        if (chance(10)) entry = swaps[random() % swaps.size()];
        if (seed % 4 == 0 && entry == "4.026") entry = "0";     // an error report in the second section
        if (chance(15) && !entry.empty()) keys += "9\x7f";      // Backspace
        if (chance(10) && !entry.empty()) keys += "8\b";        // Ctrl+H
        if (chance(10) && entry.size() >= 2) keys += "77\x1b";  // Esc
        if (chance(8)) entry += "\x01";                         // Ctrl+A, code 1
        if (chance(8)) entry += "\x03";                         // Ctrl+C, code 3
        if (chance(8)) entry += "\x1b[H";                       // Home: code 0
        if (chance(5)) entry += "\xc3\xa9";                     // é
        keys += entry + "\r";
    }
    if (chance(30)) keys += std::string(xterm::kF10);
    if (chance(30)) keys += std::string(xterm::kCtrlBreak);
    return keys;
}

TEST(SavedAnswers, OfGeneratedDialoguesReplayToTheirScreenStatusAndRecord) {
    int errorReports = 0;
    for (unsigned seed = 1; seed <= 16; ++seed) {
        const std::string keys = generatedDialogue(seed);
        SCOPED_TRACE("seed " + std::to_string(seed));
        if (expectReplayGivesTheKeys(keys) != 0) ++errorReports;
    }
    EXPECT_GE(errorReports, 4) << "the error reports are part of the table";
}

TEST(SavedAnswers, HoldTheQuestionsAsShownAndTheEntriesAsTheyStoodAtEnter) {
    ScratchDir dir;
    const Outcome o = runSaving(dir,
                                " 2.0\x7f"
                                "67\r1\x1b"
                                "100\r7\x01\x1b[H\r" +
                                    std::string(xterm::kF10));
    EXPECT_EQ(o.answers,
              "# pipehead V answers, DATE\n"
              "Pipe ID (inches)? 2.67\n"
              "Length (feet)? 100\n"
              "Length (feet)? 7\u263A\u2400\n");
    EXPECT_EQ(o.run.status, 0);
}

// The second section's length changed from 250 to 310, in the keys and in
// the saved file alike.
TEST(SavedAnswers, WithOneAnswerChangedGiveTheScreenOfTheKeysWithThatAnswerChanged) {
    const std::string before = " " + std::string(kWorkedFirstSection) + "y\r";
    const std::string keys = before + std::string(kWorkedSecondSection) + std::string(kWorkedPumping);
    std::string changedKeys = keys;
    changedKeys.replace(before.size() + changedKeys.substr(before.size()).find("250\r"), 3, "310");
    ScratchDir dir;
    const Outcome typed = runSaving(dir, keys);
    std::string answers = typed.answers;
    const std::size_t at = answers.find("Length (feet)? 250\n");
    ASSERT_NE(at, std::string::npos) << answers;
    answers.replace(at, 18, "Length (feet)? 310");
    const std::string edited = dir.file("edited.txt");
    writeFile(edited, answers);

    const Outcome changed = runSaving(dir, changedKeys);
    const Outcome replayed = runSaving(dir, "", {"--answers", edited});
    EXPECT_EQ(replayed.run.out, changed.run.out);
    EXPECT_NE(replayed.run.out, typed.run.out);
    EXPECT_EQ(replayed.run.status, 0);
    EXPECT_EQ(replayed.record, changed.record);
}

// "Is the fluid water" answered n instead of y: the next line answers the
// temperature, but the viscosity is asked.
TEST(AnswersThatDoNotFit, HandTheQuestionToTheKeyboardAndEndWithStatus4) {
    ScratchDir dir;
    std::string answers = runSaving(dir, " " + std::string(kWorkedFirstSection)).answers;
    answers.replace(answers.find("water (y/n)? y"), 14, "water (y/n)? n");
    const std::string file = dir.file("changed.txt");
    writeFile(file, answers);
    const int line = 12;  // the header, then the eleventh answer
    const std::string message = "pipehead: the answers '" + file + "' do not fit at line " + std::to_string(line) +
                                ": it answers \"Temperature, F? \" where \"Absolute Viscosity (cPoise)? \" was "
                                "asked; the keyboard took over there\n";

    // The keyboard (here the script) carries on at the question asked.
    const ProgramRun typedOn = runHeadless("1.2\r62.1\r", {"--answers", file});
    EXPECT_EQ(typedOn.status, 4);
    EXPECT_EQ(typedOn.err, message);
    EXPECT_NE(typedOn.out.find("Absolute Viscosity (cPoise)? 1.2\n"), std::string::npos) << typedOn.out;
    EXPECT_NE(typedOn.out.find("Density (lb/ft3)? 62.1"), std::string::npos) << typedOn.out;

    // Statuses that come first: a failed write, an error report.
    const ProgramRun failedWrite = runHeadless("", {"--answers", file, "--save-answers", "/dev/full"});
    EXPECT_EQ(failedWrite.status, 3);
    EXPECT_EQ(failedWrite.err,
              "pipehead: cannot write the saved answers '/dev/full': No space left on device\n" + message);
    writeFile(file, "Length (feet)? 100\n");
    const ProgramRun errorReport = runHeadless("0\r100\r\r\r\r100\r\r\rs\ry\r60\r", {"--answers", file});
    EXPECT_EQ(errorReport.status, 11);
    EXPECT_NE(errorReport.out.find("Error 11 at pgm-ctr: 401"), std::string::npos) << errorReport.out;
    EXPECT_NE(errorReport.err.find("do not fit at line 1: it answers \"Length (feet)? \" where \"Pipe ID"),
              std::string::npos)
        << errorReport.err;
}

TEST(AnswersThatDoNotFit, ALineWithoutAQuestionOrWithACodeNoEntryHolds) {
    ScratchDir dir;
    const std::string file = dir.file("a.txt");
    writeFile(file, "Pipe ID (inches)? 2.067\n100\n");
    ProgramRun run = runHeadless("", {"--answers", file});
    EXPECT_EQ(run.status, 4);
    EXPECT_EQ(run.err, "pipehead: the answers '" + file +
                           "' do not fit at line 2: it holds no question (\"100\") where \"Length (feet)? \" was "
                           "asked; the keyboard took over there\n");
    // A long line is quoted in part.
    writeFile(file, "Pipe ID (inches)? 2.067\n" + std::string(99, '1') + "\u00e9\n");
    run = runHeadless("", {"--answers", file});
    EXPECT_EQ(run.status, 4);
    EXPECT_NE(run.err.find("it holds no question (\"" + std::string(99, '1') + "\"...) where"), std::string::npos)
        << run.err;
    writeFile(file, "Pipe ID (inches)? 2.0\u25D867\n");
    run = runHeadless("", {"--answers", file});
    EXPECT_EQ(run.status, 4);
    EXPECT_NE(run.err.find("line 1: its answer to \"Pipe ID (inches)? \" holds a character no entry can hold"),
              std::string::npos)
        << run.err;
    // At a script, keys are read only once the replay has stopped: an F10
    // after the file comes too late for a line that does not fit.
    writeFile(file, "Pipe ID (inches)? 2.067\nnonsense\n");
    run = runHeadless(std::string(xterm::kF10), {"--answers", file});
    EXPECT_EQ(run.status, 4);
    // Lines left unread when an error report ends the run are no misfit.
    writeFile(file,
              "Pipe ID (inches)? 0\nLength (feet)? 1\nLength (feet)?\nValve K/ff?\nspecific K=?\n"
              "Gpm thru pipe? 100\nEquipment head (feet)?\nElevation change (feet)?\n"
              "Pipe type: comm Steel, drawn Tubing, Other (s,t,o)? s\nIs the fluid water (y/n)? y\n"
              "Temperature, F? 60\nnonsense\n");
    run = runHeadless("", {"--answers", file});
    EXPECT_EQ(run.status, 11);
    EXPECT_EQ(run.err, "");
}

TEST(AnswersOptions, AreRefusedWithStatus2BeforeAnythingIsDrawn) {
    ScratchDir dir;
    const std::string kept = dir.file("kept.txt"), link = dir.file("link.txt"), sym = dir.file("sym.txt");
    const std::string keptText = "Pipe ID (inches)? 2\n";
    writeFile(kept, keptText);
    ASSERT_EQ(::link(kept.c_str(), link.c_str()), 0);
    ASSERT_EQ(::symlink(kept.c_str(), sym.c_str()), 0);
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    const std::string missing = dir.file("missing.txt"), noDir = dir.file("no/such.txt");
    const Case cases[] = {
        {{"--answers", missing}, "pipehead: cannot read the answers '" + missing + "': No such file or directory\n"},
        {{"--answers", dir.file("")}, "pipehead: cannot read the answers '" + dir.file("") + "': Is a directory\n"},
        {{"--save-answers", noDir},
         "pipehead: cannot open the file for the saved answers '" + noDir + "': No such file or directory\n"},
        {{"--answers", kept, "--save-answers", kept},
         "pipehead: --answers '" + kept + "' and --save-answers '" + kept + "' are the same file\n"},
        {{"--answers", kept, "--save-answers", link},
         "pipehead: --answers '" + kept + "' and --save-answers '" + link + "' are the same file\n"},
        {{"--answers=" + sym, "--save-answers=" + kept},
         "pipehead: --answers '" + sym + "' and --save-answers '" + kept + "' are the same file\n"},
        // The record is never emptied, so it cannot be the file saved into.
        {{"--record", kept, "--save-answers", link},
         "pipehead: --record '" + kept + "' and --save-answers '" + link + "' are the same file\n"},
        {{"--answers"}, "pipehead: --answers needs a file name (try pipehead --help)\n"},
        {{"--save-answers", kept, "--save-answers", link},
         "pipehead: --save-answers takes one file name, given once (try pipehead --help)\n"},
        {{"--answers="}, "pipehead: --answers takes one file name, given once (try pipehead --help)\n"},
    };
    for (const Case& c : cases) {
        const ProgramRun run = runHeadless(" 2\r", c.args);
        SCOPED_TRACE(c.args.front());
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.err, c.message);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(readFile(kept), keptText);  // never emptied when refused
    }
}

// A replay reads at most 64 MiB. A larger file, a device without end or a
// pipe that brings more is refused with status 2 before anything is drawn,
// under an address-space limit that reading such a file whole would pass
// (the sanitizers cannot start under one); a file of 64 MiB is replayed.
TEST(AnswersOptions, MoreThan64MiBIsRefusedWithStatus2) {
    constexpr std::size_t kMost = std::size_t{64} << 20;
    ScratchDir dir;
    const std::string exact = dir.file("exact.txt"), over = dir.file("over.txt");
    std::string text = "Pipe ID (inches)? 2.067\n";
    text += "#" + std::string(kMost - text.size() - 2, 'x') + "\n";
    writeFile(exact, text);
    writeFile(over, text + "\n");
    Launch launch;
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    launch.addressSpaceLimit = 256ull << 20;
#endif
    const struct {
        std::string file, input;
    } refused[] = {
        {"/dev/zero", ""}, {"/dev/urandom", ""}, {over, ""}, {"/dev/stdin", std::string(kMost + 4096, '#')},  // a pipe
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.file);
        launch.args = {"--answers", c.file};
        launch.input = c.input;
        const ProgramRun run = runHeadless(launch);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.err,
                  "pipehead: cannot read the answers '" + c.file + "': larger than 64 MiB, the most a replay reads\n");
        EXPECT_EQ(run.out, "");
    }
    launch.args = {"--answers", exact};
    launch.input = "";
    const ProgramRun run = runHeadless(launch);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_NE(run.out.find("Pipe ID (inches)? 2.067\n"), std::string::npos) << run.out;
}

TEST(SavedAnswersFile, IsEmptiedAtTheStartAndCreatedWithMode0666LessTheUmask) {
    ScratchDir dir;
    const std::string file = dir.file("answers.txt");
    writeFile(file, "an older run's answers\n");
    ProgramRun run = runHeadless(" 2\r", {"--save-answers", file});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(withoutDates(readFile(file)), "# pipehead V answers, DATE\nPipe ID (inches)? 2\n");

    const std::string fresh = dir.file("fresh.txt");
    run = runHeadless(Launch{" ", {"--save-answers", fresh}, {}, 027});
    struct stat st {};
    ASSERT_EQ(::stat(fresh.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST(SavedAnswersFile, AFailedWriteLetsTheRunGoOnAndEndsWithStatus3) {
    const ProgramRun saved = runHeadless(" 2.067\r", {"--save-answers", "/dev/full"});
    const ProgramRun plain = runHeadless(" 2.067\r");
    EXPECT_EQ(saved.status, 3);
    EXPECT_EQ(saved.err, "pipehead: cannot write the saved answers '/dev/full': No space left on device\n");
    EXPECT_EQ(saved.out, plain.out);
}

// At a terminal: the replay leaves the help screen and types its answers,
// keys typed meanwhile wait for the question after the file (the order
// itself is shown with the console's queue in answers_file_test.cpp), and
// the user carries on from there; the saved file gets every answer.
TEST(AnswersAtATerminal, ReplayThenTheUserTypesOn) {
    ScratchDir dir;
    const std::string answers = dir.file("answers.txt"), saved = dir.file("saved.txt");
    std::string firstSection = runSaving(dir, " " + std::string(kWorkedFirstSection)).answers;
    const std::string temperature = "Temperature, F? 60\n";
    ASSERT_EQ(firstSection.rfind(temperature), firstSection.size() - temperature.size());
    writeFile(answers, firstSection.substr(0, firstSection.size() - temperature.size()));

    PtySession session([&] {
        PtySession::Options o;
        o.args = {"--answers", answers, "--save-answers", saved};
        return o;
    }());
    // Typed as soon as the terminal is the program's (raw mode: keys typed
    // before are the shell's, its line discipline turns Enter into a line
    // feed): while the replay runs or just after, it lands at the question
    // after the file.
    ASSERT_TRUE(session.waitUntil([&] { return (session.modes().c_lflag & ICANON) == 0; }));
    session.send("60\r");
    ASSERT_TRUE(session.waitForText(17, 1, "More pipe (y/n) ? ")) << session.screenDump();
    const ProgramRun headless = runHeadless(" " + std::string(kWorkedFirstSection));
    std::string rows;
    for (int r = 1; r <= 25; ++r) rows += session.rowText(r) + "\n";
    EXPECT_EQ(rows, headless.out);
    session.send("n\r");
    ASSERT_TRUE(session.waitForText(19, 1, "Pump efficiency %=? ")) << session.screenDump();
    session.send(std::string(xterm::kF10) + "\r");  // F10 acts once the entry is finished
    const RunEnd end = session.waitForEnd();
    EXPECT_TRUE(end.ended);
    EXPECT_EQ(end.status, 0);
    // The entry that F10 ended is no answer.
    EXPECT_EQ(withoutDates(readFile(saved)), firstSection + "More pipe (y/n) ? n\n");
}

// A replay of many answers still hears what the user types to end the run:
// Ctrl+\ at once, F10 once the replayed entry in progress is finished. The
// saved file shows where the run ended: far before the replay's last line
// (with the keys heard only after the replay, every answer is saved).
TEST(AnswersAtATerminal, CtrlBreakAndF10EndALongReplay) {
    constexpr int kLengths = 300000;
    std::string many = "Pipe ID (inches)? 2.067\n";
    for (int i = 0; i < kLengths; ++i) many += "Length (feet)? 1\n";
    const struct {
        const char* name;
        std::string keys;
    } cases[] = {{"Ctrl+\\", std::string(xterm::kCtrlBreak)}, {"F10", std::string(xterm::kF10)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        const std::string answers = dir.file("answers.txt"), saved = dir.file("saved.txt");
        writeFile(answers, many);
        PtySession session([&] {
            PtySession::Options o;
            o.args = {"--answers", answers, "--save-answers", saved};
            return o;
        }());
        // Typed once the replay is under way (the terminal is the program's
        // by then): the saved file has begun to grow. The program draws
        // nothing meanwhile, so the session's output cannot tell.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (readFile(saved).find("Length (feet)? 1\n") == std::string::npos) {
            ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the replay did not start";
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        session.send(c.keys);
        const RunEnd end = session.waitForEnd();
        EXPECT_TRUE(end.ended);
        EXPECT_EQ(end.status, 0);
        const std::string text = readFile(saved);
        const auto lines = std::count(text.begin(), text.end(), '\n');
        EXPECT_LT(lines, kLengths / 2) << "the end was heard only after the replay";
        EXPECT_EQ(session.output().find("do not fit"), std::string::npos) << "lines left unread are no misfit";
    }
}

}  // namespace

// A signal that ends the run tells what the end would have told: here a
// saved answer that could not be written and a line that did not fit, once
// each, in that order.
TEST(AnswersAtATerminal, ASignalThatEndsTheRunTellsTheMessagesOfTheEnd) {
    ScratchDir dir;
    const std::string answers = dir.file("answers.txt");
    writeFile(answers, "Pipe ID (inches)? 2.067\nMore pipe (y/n) ? y\n");
    PtySession::Options options;
    options.args = {"--answers", answers, "--save-answers", "/dev/full"};
    PtySession s(options);
    ASSERT_TRUE(s.waitForText(5, 1, "Length (feet)? ")) << s.screenDump();
    s.signal(SIGTERM);
    const RunEnd end = s.waitForEnd();
    EXPECT_TRUE(end.bySignal);
    EXPECT_EQ(end.status, 128 + SIGTERM);
    const std::string written = "pipehead: cannot write the saved answers '/dev/full': No space left on device";
    const std::string misfit = "pipehead: the answers '" + answers + "' do not fit at line 2";
    const std::size_t first = s.output().find(written), second = s.output().find(misfit);
    ASSERT_NE(first, std::string::npos) << s.output();
    ASSERT_NE(second, std::string::npos) << s.output();
    EXPECT_LT(first, second);
    EXPECT_EQ(s.output().find(written, first + 1), std::string::npos) << "told once";
    EXPECT_EQ(s.output().find(misfit, second + 1), std::string::npos) << "told once";
}
