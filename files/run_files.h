// The files a run was asked for on the command line: the record (--record,
// files/run_recording.h) and the answers (--answers and --save-answers,
// files/run_answers.h). They are opened before anything is drawn, are fed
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
// Feeds them from now on (the locale set: the record's glyphs follow it).
void startRunFiles();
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
