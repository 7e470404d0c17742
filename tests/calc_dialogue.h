// Whole calculator dialogues through the real console: keys typed into a
// script, the program run until it ends, the screen read back by position
// and colour.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "calc/run_state.h"
#include "tests/console_fixture.h"
#include "tests/worked_dialogues.h"

// Entry lines as keys: each line followed by Enter.
inline std::string enterLines(std::initializer_list<std::string_view> lines) {
    std::string keys;
    for (std::string_view l : lines) (keys += l) += '\r';
    return keys;
}

class CalcTest : public ConsoleTest {
protected:
    void SetUp() override {
        runStateReset_ = resetRunState;
        run_.emplace(&listeners_);
        currentRun_.emplace(*run_);
        ConsoleTest::SetUp();
    }
    void TearDown() override {
        ConsoleTest::TearDown();
        currentRun_.reset();
        run_.reset();
    }
    // A run and a console just made, as a second run of the program starts.
    void freshRun() {
        currentRun_.reset();
        run_.reset();
        run_.emplace(&listeners_);
        currentRun_.emplace(*run_);
        freshConsole();
    }

    std::optional<::Run> run_;
    std::optional<CurrentRun> currentRun_;

    // Runs the program from its start (help screen first) until it ends:
    // by the end of the script at a key wait (status 0), by F10, or by an
    // error report (the error number).
    int runProgram() {
        return runToEnd([] { runCalculator(); });
    }

    // The first section of the worked examples (tests/worked_dialogues.h),
    // starting with the key that leaves the help screen.
    void typeWorkedFirstSection() {
        type(" ");
        type(kWorkedFirstSection);
    }
    // "More pipe" answered y and the worked second section.
    void typeWorkedSecondSection() {
        line("y");
        type(kWorkedSecondSection);
    }

    // The text at (row, column) and, for every cell of it, the colour.
    void expectAt(int row, int column, std::string_view text, int colour = 7) {
        EXPECT_EQ(textAt(row, column, static_cast<int>(text.size())), text) << "row " << row << " column " << column;
        for (int i = 0; i < static_cast<int>(text.size()); ++i) {
            if (fgAt(row, column + i) != colour) {
                ADD_FAILURE() << "row " << row << " column " << column + i << " has colour " << fgAt(row, column + i)
                              << ", expected " << colour;
                break;
            }
        }
    }

    // The whole row, trailing blanks removed.
    void expectRow(int row, std::string_view text) { EXPECT_EQ(trimmedRow(row), text) << "row " << row; }

    // The entry half of a row (columns 1 to 39), trailing blanks removed.
    static std::string leftHalf(int row) {
        std::string s = rowText(row).substr(0, 39);
        s.erase(s.find_last_not_of(' ') + 1);
        return s;
    }
    void expectLeft(int row, std::string_view text) { EXPECT_EQ(leftHalf(row), text) << "row " << row; }

    // The whole screen, for the message of a failed check.
    static std::string screenDump() {
        std::string s;
        for (int r = 1; r <= kScreenRows; ++r) s += (r < 10 ? " " : "") + std::to_string(r) + "|" + rowText(r) + "|\n";
        return s;
    }

    // The error report as the console writes it, at the start of a row.
    static std::string errorReport(int number, int position) {
        return "Error " + std::to_string(number) + " at pgm-ctr: " + std::to_string(position);
    }
};
