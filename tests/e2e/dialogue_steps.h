// Steps of the calculator's dialogue as a user at a terminal takes them.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/pty_session.h"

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

// The first section of the worked example (water at 60 F, commercial steel,
// 2.067 in, 100 ft, 100 gpm), typed as keys from the Pipe ID prompt on.
inline constexpr std::string_view kWorkedFirstSection = "2.067\r100\r\r\r\r100\r\r\rs\ry\r60\r";
// The second section (4.026 in, 250 ft, K/ff 68, K 0.5, the same gpm, 10 ft
// of equipment head, 25 ft of elevation, the same pipe and temperature),
// typed after "More pipe" is answered y.
inline constexpr std::string_view kWorkedSecondSection = "4.026\r250\r\r68\r\r0.5\r\ry\r10\r25\ry\ry\r";

// Whether the program is still running after `ms` without anything more.
inline bool stillRunningAfter(PtySession& s, int ms) { return !s.waitForEnd(ms).ended; }
