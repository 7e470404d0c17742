// Steps of the calculator's dialogue as a user at a terminal takes them.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/pty_session.h"
#include "tests/worked_dialogues.h"

inline constexpr std::string_view kHelpLastLine = "Space key to continue";  // row 24, column 27
inline constexpr std::string_view kTitleLine =
    "-------------------- Piping Head Loss and Pumping Power -------------------";
inline constexpr std::string_view kColumnsLine =
    "----------- Input Data ------------   --------------- Output --------------";
inline constexpr std::string_view kPipeIdPrompt = "Pipe ID (inches)? ";

inline bool helpShown(const PtySession& s) { return s.textAt(24, 27, 21) == kHelpLastLine; }

// The opening help screen is up and waits for a key.
inline ::testing::AssertionResult waitForHelp(PtySession& s) {
    if (s.waitUntil([&] { return helpShown(s); })) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "no help screen:\n" << s.screenDump();
}

// The first entry of a section waits for typing: prompt, cursor shown after it.
inline bool atPipeIdPrompt(const PtySession& s) {
    return s.textAt(4, 1, 18) == kPipeIdPrompt && s.cursorVisible() && s.cursorRow() == 4 && s.cursorCol() == 19;
}

inline ::testing::AssertionResult waitForPipeIdPrompt(PtySession& s) {
    if (s.waitUntil([&] { return atPipeIdPrompt(s); })) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "no Pipe ID prompt:\n" << s.screenDump();
}

// From the start to the first entry of the calculator screen.
inline ::testing::AssertionResult leaveHelp(PtySession& s) {
    if (auto r = waitForHelp(s); !r) return r;
    s.send(" ");
    return waitForPipeIdPrompt(s);
}

// Whether the program is still running after `ms` without anything more.
inline bool stillRunningAfter(PtySession& s, int ms) { return !s.waitForEnd(ms).ended; }
