// The files a run was asked for on the command line: the record (--record,
// files/run_recording.h), the answers (--answers and --save-answers,
// files/run_answers.h) and the reports (--report, files/report_files.h).
// They are opened before anything is drawn, are fed
// while the program runs, and have their say in the exit status at the end:
// an error report's number or a signal's status first, then 3 (a failed
// write), then 4 (answers that do not fit).
#pragma once

#include <string>
#include <string_view>

#include "app/command_line.h"

// Opens every file `line` names, each on a descriptor above the standard
// ones, which stay as they were (a closed one stays closed); false, with a
// message on standard error naming the file and the reason, when one cannot
// be had (status 2).
bool openRunFiles(const CommandLine& line, bool interactive);
// Whether the run's file open as `fd`, for `option` (--record,
// --save-answers) as `path`, may be written. Not when it is standard input
// (the keys would be read back as they are written) or standard output (the
// final screen would be written over it) while that is an ordinary file or
// a terminal (a pipe or the null device loses nothing), nor, in a run at a
// terminal, the terminal the screen is drawn on (standard output, or the
// controlling terminal, /dev/tty). False, with a message on standard error
// naming the option and the file, when it may not (status 2).
bool mayWriteRunFile(int fd, std::string_view option, const std::string& path, bool interactive);

// Whether two descriptors are open on one file: the device and inode, or on
// Windows the volume and the file index.
bool sameFile(int a, int b);
// An ordinary file: what appending to it or emptying it would change.
bool isOrdinaryFile(int fd);
// A terminal (on Windows, the console).
bool isTerminal(int fd);

// Feeds them from now on (the locale set: the record's glyphs follow it):
// the run's moments go to the record and the reports.
void startRunFiles();
// The end of the program with `status` (not after a signal): the record's
// last snapshot, the answer held back at F10 dropped (or written after an
// error report), the reports' last write.
void runFilesAtProgramEnd(int status);
// The status of the run after what the files have to say, each message told
// on standard error.
int finishRunFiles(int status);

// Who keeps the messages for the end while the program runs, for an end by a
// signal, before finishRunFiles can tell them (a terminal run hands them to
// its terminating signals' handler): called with all the messages kept so
// far, which stay alive, each time one is added, and with nullptr once
// finishRunFiles tells them itself.
using EndNoticeHolder = void (*)(const std::string* messages);
void setEndNoticeHolder(EndNoticeHolder holder);
// A message (a line, its line end included) for the end notice.
void keepEndNotice(const std::string& message);

// A file's name as a message shows it: control bytes as octal escapes, so a
// name cannot steer the terminal the message lands on.
std::string printableName(std::string_view name);
