// The exit statuses of the program, and the one-line message of an output
// or input that failed.
//
//   0        F10, Ctrl+Break or the end of the input
//   1        the program cannot start
//   2        a wrong argument, a record or answers file that cannot be
//            opened, one file named for both --answers and --save-answers
//   3        output or input failed (the final screen, a help or version
//            text, the record or a saved answer that could not be written;
//            standard input that could not be read)
//   4        the replayed answers did not fit the dialogue
//   5, 6, 11 a run-time error report (its number)
//   128+n    ended by signal n
#pragma once

#include <string>
#include <string_view>

inline constexpr int kStatusDone = 0;
inline constexpr int kStartupFailed = 1;
inline constexpr int kBadArguments = 2;
inline constexpr int kInputOutputFailed = 3;
inline constexpr int kAnswersDoNotFit = 4;

// The reason a message gives for `error` (an errno value): the system's
// text, with what it means for the files of a run where that text does not
// say it: a FIFO that nobody reads (opened without waiting for a reader), a
// pipe, FIFO or terminal that has stopped taking what is written to it.
std::string errorReason(int error);

// Writes "pipehead: cannot write <what>: <reason>" and a line end to
// standard error, the reason being errorReason(error).
void reportCannotWrite(std::string_view what, int error);
// That line as text.
std::string cannotWriteMessage(std::string_view what, int error);
// The same for input: "pipehead: cannot read <what>: <reason>".
void reportCannotRead(std::string_view what, int error);
// The same for any other verb ("open", "empty").
void reportCannot(std::string_view verb, std::string_view what, int error);

// A file's name as a message shows it: control bytes as octal escapes, so a
// name cannot steer the terminal the message lands on.
std::string printableName(std::string_view name);

// The status of a run whose output or input failed: 3 where it would have
// been 0; an error report's number (or any other status) stands.
constexpr int statusAfterFailure(int status) { return status == kStatusDone ? kInputOutputFailed : status; }
