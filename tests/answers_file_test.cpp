// The answers file: what a line holds, how a file is read, and a replay
// through the real console and calculator, where its keys stand ahead of the
// typed ones and Ctrl+Break and F10 act as always.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "console/keyboard.h"
#include "console/traps.h"
#include "files/answers_file.h"
#include "platform/cp437.h"
#include "tests/calc_dialogue.h"

namespace {

std::string withoutLineEnd(std::string line) {
    EXPECT_EQ(line.back(), '\n');
    line.pop_back();
    return line;
}

TEST(AnswersFile, EveryCodeAnEntryHoldsIsWrittenAsItsGlyphAndComesBackAsItself) {
    for (int code = 0; code < 256; ++code) {
        if (code == 8 || code == 13 || code == 27) continue;
        const std::string entry = {'1', static_cast<char>(code), 'x'};
        const std::string line = answerLine("Gpm thru pipe", entry);
        const std::string glyph = code == 0 ? std::string(kNullGlyph) : cp437Glyph(static_cast<std::uint8_t>(code));
        EXPECT_EQ(line, "Gpm thru pipe? 1" + glyph + "x\n") << code;
        const AnswerMatch match = matchAnswer(withoutLineEnd(line), "Gpm thru pipe");
        EXPECT_EQ(match.fit, AnswerFit::kFits) << code;
        EXPECT_EQ(match.codes, entry) << code;
    }
    // Code 0 and the space look alike on the screen, not in the file.
    EXPECT_NE(answerLine("gpm", std::string(1, '\0')), answerLine("gpm", " "));
}

TEST(AnswersFile, AnswersNoEntryCanHoldDoNotFit) {
    const char* answers[] = {
        "1\u25D8",   // Backspace's glyph
        "\u266A",    // Enter's
        "\u2190",    // Esc's
        "\u20AC",    // a character the screen has no glyph for
        "1\t2",      // a tab typed in an editor
        "1\r2",      // a CR inside the line
        "\xFF",      // not UTF-8
        "\xE2\x97",  // a character cut short
        // Longer forms than a code point's shortest, each of a character an
        // entry holds ("." or code 0), and the forms of no code point.
        "2\xE0\x80\xAE"
        "067",  // "." in three bytes
        "2\xC0\xAE"
        "067",  // in two
        "2\xF0\x80\x80\xAE"
        "067",               // in four
        "\xC0\x80",          // code 0 in two
        "\xE0\x83\xA9",      // "é" (U+00E9) in three
        "\xF0\x82\x98\xBA",  // "☺" (U+263A, code 1) in four
        "\xED\xA0\x80",      // a surrogate
        "\xF4\x90\x80\x80",  // past U+10FFFF
    };
    for (const char* answer : answers) {
        const AnswerMatch match = matchAnswer(std::string("gpm? ") + answer, "gpm");
        EXPECT_EQ(match.fit, AnswerFit::kCodeNotHeld) << answer;
        EXPECT_EQ(match.carried, "gpm? ") << answer;
    }
}

TEST(AnswersFile, WhatALineCarries) {
    struct Case {
        const char* line;
        const char* prompt;
        AnswerFit fit;
        const char* carried;
        const char* codes;
    };
    const Case cases[] = {
        {"Pipe ID (inches)? 2.067", "Pipe ID (inches)", AnswerFit::kFits, "Pipe ID (inches)? ", "2.067"},
        {"Pipe ID (inches)? ", "Pipe ID (inches)", AnswerFit::kFits, "Pipe ID (inches)? ", ""},
        // the blank stripped by an editor
        {"Pipe ID (inches)?", "Pipe ID (inches)", AnswerFit::kFits, "Pipe ID (inches)? ", ""},
        {"More pipe (y/n) ?", "More pipe (y/n) ", AnswerFit::kFits, "More pipe (y/n) ? ", ""},
        // blanks and "? " inside the answer are the answer's
        {"Pipe ID (inches)?  2", "Pipe ID (inches)", AnswerFit::kFits, "Pipe ID (inches)? ", " 2"},
        {"Pipe ID (inches)? a? b", "Pipe ID (inches)", AnswerFit::kFits, "Pipe ID (inches)? ", "a? b"},
        {"Length (feet)? 100", "Pipe ID (inches)", AnswerFit::kOtherQuestion, "Length (feet)? ", ""},
        {"pipe id (inches)? 2", "Pipe ID (inches)", AnswerFit::kOtherQuestion, "pipe id (inches)? ", ""},
        {"More pipe (y/n)? n", "More pipe (y/n) ", AnswerFit::kOtherQuestion, "More pipe (y/n)? ", ""},
        {"Temperature?", "Temperature, F", AnswerFit::kOtherQuestion, "Temperature? ", ""},
        {"2.067", "Pipe ID (inches)", AnswerFit::kNoQuestion, "2.067", ""},
        {"Pipe ID (inches)?2", "Pipe ID (inches)", AnswerFit::kNoQuestion, "Pipe ID (inches)?2", ""},
    };
    for (const Case& c : cases) {
        const AnswerMatch match = matchAnswer(c.line, c.prompt);
        EXPECT_EQ(match.fit, c.fit) << c.line;
        EXPECT_EQ(match.carried, c.carried) << c.line;
        EXPECT_EQ(match.codes, c.codes) << c.line;
    }
}

TEST(AnswersFile, ReadingSkipsCommentsEmptyLinesAByteOrderMarkAndCrs) {
    const std::string contents =
        "\xEF\xBB\xBF# pipehead 1.0.0 answers\r\n"
        "Pipe ID (inches)? 2\r\n"
        "\n"
        "  # not a comment: it starts with blanks\n"
        "\r\n"
        "#Length (feet)? 5\n"
        "Length (feet)? 100\r\r\n"
        "Length (feet)?";  // no line end at the end
    std::vector<AnswerLine> lines;
    AnswerLines reader(contents);
    while (const auto line = reader.next()) lines.push_back(*line);
    const std::vector<std::pair<int, std::string>> expected = {
        {2, "Pipe ID (inches)? 2"},
        {4, "  # not a comment: it starts with blanks"},
        {7, "Length (feet)? 100\r"},  // one CR is the line end's, the other the answer's
        {8, "Length (feet)?"},
    };
    ASSERT_EQ(lines.size(), expected.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].number, expected[i].first);
        EXPECT_EQ(lines[i].text, expected[i].second);
    }
    EXPECT_FALSE(AnswerLines("").next());
    EXPECT_FALSE(AnswerLines("\xEF\xBB\xBF\n# only a comment\n\r\n").next());
    EXPECT_EQ(answersFileHeader().rfind("# pipehead " PIPEHEAD_VERSION " answers, ", 0), 0u);
}

TEST(AnswersReplay, StopsAtTheFirstLineThatDoesNotFitAndSuppliesNothingMore) {
    AnswersReplay replay("a? 1\nb? 2\nc? 3\n");
    EXPECT_EQ(replay.answerFor("a"), std::optional<std::string>("1\r"));
    EXPECT_EQ(replay.answerFor("x"), std::nullopt);
    ASSERT_TRUE(replay.misfit());
    EXPECT_EQ(replay.misfit()->line, 2);
    EXPECT_EQ(replay.misfit()->carried, "b? ");
    EXPECT_EQ(replay.misfit()->asked, "x? ");
    EXPECT_EQ(replay.answerFor("c"), std::nullopt);  // the keyboard has taken over
    EXPECT_EQ(replay.misfit()->line, 2);

    AnswersReplay usedUp("# a comment\na? 1\n");
    EXPECT_TRUE(usedUp.hasAnswers());
    EXPECT_EQ(usedUp.answerFor("a"), std::optional<std::string>("1\r"));
    EXPECT_EQ(usedUp.answerFor("b"), std::nullopt);
    EXPECT_FALSE(usedUp.misfit());
    EXPECT_FALSE(AnswersReplay("# only a comment\n").hasAnswers());
}

// ------------------------------------------------------------ through the calculator

// The worked first section's answers, as a saved file holds them.
constexpr std::string_view kFirstSectionAnswers =
    "Pipe ID (inches)? 2.067\n"
    "Length (feet)? 100\n"
    "Length (feet)? \n"
    "Valve K/ff? \n"
    "specific K=? \n"
    "Gpm thru pipe? 100\n"
    "Equipment head (feet)? \n"
    "Elevation change (feet)? \n"
    "Pipe type: comm Steel, drawn Tubing, Other (s,t,o)? s\n"
    "Is the fluid water (y/n)? y\n"
    "Temperature, F? 60\n";

// A listener of the run told of each question before the replay is.
class AtEachQuestion : public RunObserver {
public:
    explicit AtEachQuestion(std::function<void(std::string_view)> act) : act_(std::move(act)) {}
    void questionAsked(std::string_view prompt, const Screen&) override { act_(prompt); }

private:
    std::function<void(std::string_view)> act_;
};

class AnswersReplayTest : public CalcTest {
protected:
    // The final screen of the program run with `answers` replayed first, in
    // a run and console made for it; `beforeReplay` listens ahead of the
    // replay.
    std::string replayed(std::string_view answers, RunObserver* beforeReplay = nullptr) {
        replay_.emplace(std::string(answers));
        replayer_.emplace(&*replay_, nullptr);
        if (beforeReplay) listeners_.add(*beforeReplay);
        listeners_.add(*replayer_);
        freshConsole();  // made with its listeners: the replay supplies the help screen's key at start
        status_ = runProgram();
        return screenDump();
    }

    std::optional<AnswersReplay> replay_;
    std::optional<AnswersListener> replayer_;
    int status_ = -1;
};

TEST_F(AnswersReplayTest, GivesTheScreenOfTheTypedKeys) {
    typeWorkedFirstSection();
    EXPECT_EQ(runProgram(), 0);
    const std::string typed = screenDump();
    freshRun();
    EXPECT_EQ(replayed(kFirstSectionAnswers), typed);
    EXPECT_EQ(status_, 0);
    EXPECT_FALSE(replay_->misfit());
}

// Keys typed at a terminal while the replay runs are queued by the key
// interception; they come after the file.
TEST_F(AnswersReplayTest, KeysTypedMeanwhileWaitUntilTheFileIsUsedUp) {
    bool typed = false;
    AtEachQuestion typeAtTheFirst([&](std::string_view) {
        if (std::exchange(typed, true)) return;
        for (char c : std::string_view("7\r")) queueKeystroke(Keystroke{static_cast<std::uint8_t>(c), 0});
    });
    replayed("Pipe ID (inches)? 2.067\nLength (feet)? 100\n", &typeAtTheFirst);
    expectLeft(4, "Pipe ID (inches)? 2.067");
    expectLeft(5, "Length (feet)?           107");  // the sum so far; the next length awaited
    EXPECT_EQ(status_, 0);
}

TEST_F(AnswersReplayTest, CtrlBreakDuringTheReplayEndsTheRunAtOnce) {
    int asked = 0;
    AtEachQuestion breakAtTheThird([&](std::string_view) {
        if (++asked == 3) interceptKeyPress(keys::ctrlBreak());
    });
    replayed(kFirstSectionAnswers, &breakAtTheThird);
    EXPECT_EQ(status_, 0);
    // The third answer (Enter at "Length (feet)?", which would end the list)
    // was never typed.
    EXPECT_EQ(leftHalf(5), "Length (feet)?           100") << screenDump();
    expectLeft(6, "");
    EXPECT_FALSE(replay_->misfit());
}

TEST_F(AnswersReplayTest, F10DuringTheReplayEndsTheRunAfterTheEntry) {
    AtEachQuestion f10AtGpm([](std::string_view prompt) {
        if (prompt == "Gpm thru pipe") interceptKeyPress(keys::f10());
    });
    replayed(kFirstSectionAnswers, &f10AtGpm);
    EXPECT_EQ(status_, 0);
    expectLeft(8, "Gpm thru pipe? 100");
    expectLeft(9, "");  // "Equipment head" never asked
    EXPECT_FALSE(replay_->misfit());
}

TEST_F(AnswersReplayTest, ALineThatDoesNotFitHandsTheQuestionToTheKeyboard) {
    type("3\r");
    std::string answers(kFirstSectionAnswers);
    answers.replace(answers.find("Length (feet)? \n"), 16, "Valve K/ff? 5\n");
    replayed(answers);
    expectLeft(5, "Length (feet)?           103");
    ASSERT_TRUE(replay_->misfit());
    EXPECT_EQ(replay_->misfit()->line, 3);
    EXPECT_EQ(replay_->misfit()->asked, "Length (feet)? ");
    EXPECT_EQ(replay_->misfit()->carried, "Valve K/ff? ");
}

}  // namespace
