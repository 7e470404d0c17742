// What the console tells whoever listens to a run (the runner and the run's
// files: the record takes its snapshots at the questions, a replayed answers
// file supplies the answers, a saved one takes them): one interface, handed
// to the console when it is made (console/console_state.h). Every call comes
// on the calculator's thread; every method does nothing unless overridden.
// The calculator adds the moments of its dialogue (calc/run_observer.h).
#pragma once

#include <string_view>

#include "console/screen.h"

class ConsoleObserver {
public:
    virtual ~ConsoleObserver() = default;

    // A line entry has written its prompt (`prompt` without the "? " the
    // entry adds) and waits for the answer: the screen stands still with a
    // question on it. Before the first key is read.
    virtual void questionAsked(std::string_view /*prompt*/, const Screen& /*screen*/) {}
    // Right after questionAsked, with the same prompt: the answer's keys may
    // be supplied now (supplyKeystrokes, console/supplied_keys.h), which the
    // entry then takes ahead of the keyboard.
    virtual void answerWanted(std::string_view /*prompt*/) {}
    // Enter has ended an entry: the prompt and the entry's character codes as
    // they stood (the Enter not among them), before the entry is converted.
    virtual void answerGiven(std::string_view /*prompt*/, std::string_view /*entry*/) {}
    // The console has started (initConsole), before the calculator's first
    // step: keys may be supplied for the help screen's key wait.
    virtual void consoleStarted() {}
    // The program ends with `status` (0, or an error report's number);
    // `inputEnded` when it is the end of the input that ended it. The screen
    // as it is left, after the last flush.
    virtual void programEnds(int /*status*/, bool /*inputEnded*/, const Screen& /*screen*/) {}
};
