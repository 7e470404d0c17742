// No text keeps the tail of an older, longer one: each sequence below once
// left one (a shorter value over a longer one, an answer over a longer
// answer, a result over an entry that ran into the output half).
#include <array>
#include <cctype>
#include <map>
#include <ostream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "tests/calc_dialogue.h"

namespace {

// `text` is what the row holds, trailing blanks removed. Every cell up to
// `writtenTo` has been written or wiped by then, in colour 7 (beyond it the
// row is as the clear left it).
struct RowExpected {
    int row;
    std::string text;
    int writtenTo = 80;
};

struct TailCase {
    const char* name;
    std::string keys;  // after the key that leaves the help screen
    std::vector<RowExpected> rows;
};

const std::string kZeros40(40, '0');
const std::string kFirst(kWorkedFirstSection);
const std::string kTwoSections = kFirst + "y\r" + std::string(kWorkedSecondSection) + "n\r";

// The input half of a row whose entry ran on past column 39, then a result
// from column 40.
std::string overflowed(const std::string& entryLine, const std::string& result) {
    return entryLine.substr(0, 39) + result;
}

const TailCase kTailCases[] = {
    // The running sum 1.234568E+7 stood at columns 25 to 37.
    {"TotalShorterThanTheRunningSum",
     enterLines({"2.067", "12345678", ""}),
     {{5, "Total pipe length= 1.234568E+7", 39}}},
    {"FluidAnswerAfterALongerAnswer",
     std::string(kWorkedFirstPipe) + enterLines({"yes", "n"}),
     {{12, "Is the fluid water (y/n)? n", 39}}},
    {"FluidQuestionAskedAgainOnABlankInputHalf",
     std::string(kWorkedFirstPipe) + enterLines({"nope"}),
     {{12, "Is the fluid water (y/n)?", 39}}},
    // 71.2951 and 30.89975 at 200 gpm, then 0 at 0 gpm.
    {"ApproxHeadLossShorterThanTheOneBefore",
     kFirst + enterLines({"n", "", "y", "200", "y", ""}),
     {{22, "New gpm (y,n)?                         Approx head loss= 0"},
      {23, "gpm?                                   System delta (psi)= 0"}}},
    {"NewFlowEntryShorterThanTheOneBefore",
     kTwoSections + enterLines({"", "y", "150.000000000000000", "y", "50"}),
     {{23, "gpm? 50                                System delta (psi)= 14.04333"}}},
    // Entries that ran on into the output half before the row's result.
    {"SectionResultOverALongEntry",
     enterLines({"2.067" + kZeros40 + "00000"}) + kFirst.substr(6),
     {{4, overflowed("Pipe ID (inches)? 2.067" + kZeros40, "Reynolds Number= 134975")}}},
    {"RegimeLineOverALongEntry",
     enterLines({"2.067", "100", "", kZeros40 + "0000000000"}) + kFirst.substr(kFirst.find("\r\r100") + 1),
     {{6, "Total K/ff= 0                          Turbulent flow"}}},
    {"TotalsOverALongEntry",
     std::string(kWorkedFirstPipe) + enterLines({"y", "60." + kZeros40 + "0000000", "n"}),
     {{13, overflowed("Temperature, F? 60." + kZeros40, "Velocity head (ft)= 0")}}},
    {"PumpingPowerOverLongEntries",
     kFirst + enterLines({"n", "0.8" + kZeros40, "0.9" + kZeros40}),
     {{19, overflowed("Pump efficiency %=? 0.8" + kZeros40, "Horsepower= .625501")},
      {20, overflowed("Electric motor efficiency %=? 0.9" + kZeros40, "Kw load= .4666237")}}},
    // The pipe-type row: the answer ran past column 70.
    {"PipeTypeAskedAgainAfterALongAnswer",
     std::string(kWorkedFirstPipe.substr(0, kWorkedFirstPipe.size() - 2)) + enterLines({std::string(24, 'x')}),
     {{11, "Pipe type: comm Steel, drawn Tubing, Other (s,t,o)?"}}},
    {"RoughnessLineShorterThanItsEntry",
     std::string(kWorkedFirstPipe.substr(0, kWorkedFirstPipe.size() - 2)) + enterLines({"o", "0.000200"}),
     {{11, "Pipe roughness coeff e= .0002", 80}}},
    {"PipeTypeAfterALongSameTypeAnswer",
     kFirst + "y\r" + enterLines({"4.026", "", "", "", "y", "", "", std::string(34, 'n')}),
     {{11, "Pipe type: comm Steel, drawn Tubing, Other (s,t,o)?"}}},
    {"GpmAfterSameGpmNo",
     kFirst + "y\r" + enterLines({"4.026", "", "", "", "n", "100"}),
     {{8, "Gpm thru pipe? 100", 39}}},
};

void PrintTo(const TailCase& c, std::ostream* os) { *os << c.name; }

class TailTest : public CalcTest, public ::testing::WithParamInterface<TailCase> {};

TEST_P(TailTest, NoRowKeepsATail) {
    type(" ");
    type(GetParam().keys);
    ASSERT_EQ(runProgram(), 0) << screenDump();
    for (const RowExpected& r : GetParam().rows) {
        expectRow(r.row, r.text);
        for (int c = 1; c <= r.writtenTo; ++c) ASSERT_EQ(fgAt(r.row, c), 7) << "row " << r.row << " column " << c;
    }
}

INSTANTIATE_TEST_SUITE_P(Sequences, TailTest, ::testing::ValuesIn(kTailCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ------------------------------------------------------------ generated dialogues
//
// A few hundred dialogues answered at random, each from its own seed: at
// every entry the prompt on the screen picks the kind of answer. Before each
// answer the whole screen is read: every row must be blank, a prompt with
// the last answer typed to it (nothing when it is the one being asked), a
// sum or result line with exactly one number after its label, a regime
// line, or a separator. A tail of an older text breaks that shape.

using Pool = std::vector<std::string_view>;

struct Question {
    std::string_view prompt;
    Pool answers;  // none gives 0 or an error on a later step
    bool list = false;
};

const Pool kYesNo = {"y", "n", "y", "Y", "no"};

const Question kQuestions[] = {
    {"Pipe ID (inches)", {"2.067", "1", "4.026", "0.5", "12", "3.068"}},
    {"Length (feet)", {"", "", "100", "50", "1234567", "0.25", "12345678", "-5"}, true},
    {"Valve K/ff", {"", "", "68", "0.5", "1234.5", "30"}, true},
    {"specific K=", {"", "", "0.5", "12", "0.25"}, true},
    {"Same gpm in pipe (y,n)", kYesNo},
    {"Gpm thru pipe", {"100", "1", "2000", "0.5", "12345", "150"}},
    {"Equipment head (feet)", {"", "10", "-3", "25", "123.456"}},
    {"Elevation change (feet)", {"", "10", "-3", "25", "123.456"}},
    {"Same type of pipe (y,n)", kYesNo},
    {"Pipe type: comm Steel, drawn Tubing, Other (s,t,o)", {"s", "t", "o", "x", "S", "steel"}},
    {"Pipe roughness coeff e", {"0.0002", "0.000005", "1e-4", "0.00015"}},
    {"Is the fluid water (y/n)", {"y", "n", "yes", "Y", "nope"}},
    {"Same temperature (y,n)", kYesNo},
    {"Temperature, F", {"60", "32", "100", "212", "75.5", ""}},
    {"Absolute Viscosity (cPoise)", {"1", "0.5", "50.6", "12.25"}},
    {"Density (lb/ft3)", {"62.4", "55", "1", "0.075"}},
    {"More pipe (y/n) ", {"y", "n", "n", "Y"}},
    {"Pump efficiency %=", {"", "0", "0.8", "80", "0.85", "1"}},
    {"Electric motor efficiency %=", {"0.9", "90", "1", "0.95"}},
    {"New gpm (y,n)", {"y", "y", "y", "n"}},
    {"gpm", {"150", "50", "", "1", "12345.6", "100", "0.5"}},
};

constexpr std::array<std::string_view, 6> kSumLabels = {
    "Total pipe length=",      "Total K/ff=",        "Total specific K =",
    "Pipe roughness coeff e=", "Viscosity, cPoise=", "Weight Density, lb/ft3=",
};
constexpr std::array<std::string_view, 14> kResultLabels = {
    "Reynolds Number=",
    "Fully turbulent ff=",
    "Pipe friction factor=",
    "K piping=",
    "Section K=",
    "Velocity (ft/sec)=",
    "Piping head loss (ft)=",
    "Section Head Loss (ft)= ",
    "Velocity head (ft)=",
    "Total head loss (ft)=",
    "System delta (psi)=",
    "Horsepower=",
    "Kw load=",
    "Approx head loss=",
};

std::string trimmed(std::string s) {
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
}

// One number text as the number format writes it (its blanks around it
// removed): digits with an optional point, an optional exponent.
bool isOneNumber(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    if (!s.empty() && s.front() == '-') s.remove_prefix(1);
    std::size_t i = 0, digits = 0;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, ++digits;
    if (i < s.size() && s[i] == '.') ++i;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, ++digits;
    if (digits == 0) return false;
    if (i < s.size() && (s[i] == 'E' || s[i] == 'D')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        const std::size_t start = i;
        while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i;
        if (i == start) return false;
    }
    return i == s.size();
}

template <std::size_t N>
bool isLabelledNumber(const std::string& text, const std::array<std::string_view, N>& labels) {
    for (std::string_view label : labels) {
        if (text.rfind(label, 0) == 0 && isOneNumber(std::string_view(text).substr(label.size()))) return true;
    }
    return false;
}

class GeneratedDialogueTest : public CalcTest, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        CalcTest::SetUp();
        host_.feeder = [this] { return next(); };
    }

    // The next key: from the answer being typed, or a new answer once the
    // screen has been checked. False ends the input.
    bool next() {
        if (queued_.empty()) {
            if (failed_ || answersLeft_-- == 0) return false;
            if (!leftHelp_) {
                leftHelp_ = true;
                queued_ = " ";
            } else {
                queued_ = answerThePromptShown();
            }
            if (failed_) return false;
        }
        const char c = queued_.front();
        queued_.erase(0, 1);
        interceptKeyPress(c == '\r' ? keys::enter() : keys::ch(static_cast<std::uint8_t>(c)));
        return true;
    }

    std::string answerThePromptShown() {
        const Question* asked = promptAtCursor();
        if (!asked) return fail("no prompt at the cursor");
        for (int row = 4; row <= kScreenRows; ++row) {
            if (!rowIsWhole(row, row == cursorRow() ? asked : nullptr))
                return fail("row " + std::to_string(row) + " keeps a tail");
        }
        const std::string answer(asked->answers[rng_() % asked->answers.size()]);
        lastAnswer_[asked->prompt] = answer;
        ++answered_;
        return answer + "\r";
    }

    const Question* promptAtCursor() const {
        const std::string before = rowText(cursorRow()).substr(0, cursorCol() - 1);
        for (const Question& q : kQuestions) {
            if (before == std::string(q.prompt) + "? ") return &q;
        }
        return nullptr;
    }

    // The shapes a row may have; `pending` is the question being asked on it.
    bool rowIsWhole(int row, const Question* pending) const {
        const std::string text = rowText(row);
        const std::string whole = trimmed(text);
        if (whole.empty() || whole == std::string(75, '-')) return true;
        if (whole.rfind(kQuestions[9].prompt, 0) == 0) return promptLine(whole, kQuestions[9], pending);
        const std::string result = trimmed(text.substr(39));
        const bool resultOk = result.empty() || result == "Laminar flow" || result == "Turbulent flow" ||
                              isLabelledNumber(result, kResultLabels);
        return resultOk && inputHalfIsWhole(trimmed(text.substr(0, 39)), pending);
    }

    bool inputHalfIsWhole(const std::string& left, const Question* pending) const {
        if (left.empty() || isLabelledNumber(left, kSumLabels)) return true;
        for (const Question& q : kQuestions) {
            if (left.rfind(std::string(q.prompt) + "?", 0) != 0) continue;
            // A list being entered shows its running sum at column 25.
            if (q.list && pending == &q && left.size() > 24 &&
                trimmed(left.substr(0, 24)) == std::string(q.prompt) + "?")
                return isOneNumber(left.substr(24));
            return promptLine(left, q, pending);
        }
        return false;
    }

    // The prompt alone while it is asked, else with the last answer to it.
    bool promptLine(const std::string& text, const Question& q, const Question* pending) const {
        const std::string prompt = std::string(q.prompt) + "?";
        if (pending == &q) return text == prompt;
        const auto last = lastAnswer_.find(q.prompt);
        const std::string answer = last == lastAnswer_.end() ? "" : last->second;
        return text == (answer.empty() ? prompt : prompt + " " + answer);
    }

    std::string fail(const std::string& what) {
        failed_ = true;
        ADD_FAILURE() << what << " before answer " << answered_ + 1 << ":\n" << screenDump();
        return {};
    }

    std::mt19937 rng_{static_cast<std::uint32_t>(GetParam())};
    int answersLeft_ = 20 + static_cast<int>(std::mt19937(GetParam() + 7919u)() % 100);
    int answered_ = 0;
    bool leftHelp_ = false;
    bool failed_ = false;
    std::string queued_;
    std::map<std::string_view, std::string> lastAnswer_;
};

TEST_P(GeneratedDialogueTest, NoTextKeepsATail) {
    EXPECT_EQ(runProgram(), 0) << screenDump();
    EXPECT_GT(answered_, 10) << "the dialogue went on";
}

INSTANTIATE_TEST_SUITE_P(Seeds, GeneratedDialogueTest, ::testing::Range(0, 300));

}  // namespace
