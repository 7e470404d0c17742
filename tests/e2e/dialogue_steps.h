// Steps of the calculator's dialogue as a user at a terminal takes them.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <string_view>
#include <thread>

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

// The bytes the program has read so far with read() and its kin, from any
// descriptor (/proc/PID/io); -1 once it has gone.
inline long long bytesReadBy(pid_t pid) {
    std::ifstream io("/proc/" + std::to_string(pid) + "/io");
    std::string name;
    long long value;
    while (io >> name >> value)
        if (name == "rchar:") return value;
    return -1;
}

// Whether the program sleeps in its wait for input (poll or select).
inline bool sleepsInItsWait(pid_t pid) {
    std::ifstream wchan("/proc/" + std::to_string(pid) + "/wchan");
    std::string where;
    wchan >> where;
    return where.find("poll") != std::string::npos || where.find("select") != std::string::npos;
}

// Waits until the program has read `bytesRead` bytes in all (bytesReadBy)
// and sleeps in its wait for input again: the sign, with no clock, that what
// it read ended nothing (a program that ends never waits again). Without
// `readingOutput` the terminal's output is left unread meanwhile (a stalled
// terminal stays so).
inline ::testing::AssertionResult waitUntilItWaitsAgain(PtySession& s, long long bytesRead, bool readingOutput) {
    const auto taken = [&] {
        const long long now = bytesReadBy(s.pid());
        return now < 0 || (now >= bytesRead && sleepsInItsWait(s.pid()));
    };
    // Looked at every 2 ms (the program may write nothing meanwhile), its
    // output read between the looks unless left unread.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(PtySession::kTimeoutMs);
    bool seen;
    while (!(seen = taken()) && std::chrono::steady_clock::now() < deadline) {
        if (readingOutput)
            s.readAvailable(2);
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (seen && bytesReadBy(s.pid()) >= 0 && !s.waitForEnd(0).ended) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the program did not wait for input again:\n" << s.screenDump();
}

// Waits until the program waits for input again, then reads all it has
// drawn: what the terminal shows is then the screen it waits on, known
// without a quiet time.
inline ::testing::AssertionResult waitsWithAllDrawn(PtySession& s) {
    const ::testing::AssertionResult waiting = waitUntilItWaitsAgain(s, bytesReadBy(s.pid()), true);
    s.readWritten();
    return waiting;
}

// Sends `bytes`, then waits until the program has read them and waits again.
inline ::testing::AssertionResult sendAndSeeItWaitAgain(PtySession& s, std::string_view bytes,
                                                        bool readingOutput = true) {
    const long long before = bytesReadBy(s.pid());
    s.send(bytes);
    return waitUntilItWaitsAgain(s, before + static_cast<long long>(bytes.size()), readingOutput);
}
