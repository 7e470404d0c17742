// The answers files of a run: --answers FILE replays its answers before the
// keyboard takes over, --save-answers FILE writes every answer of the run as
// it is given (files/answers_file.h says what the files hold).
//
// Every function does nothing when neither was asked for.
#pragma once

#include <string>

// Reads the answers to replay and opens the file to save into (without
// truncating it, and truncating it only once it is known to be neither the
// replayed file nor the record open as `recordFd`, -1 for none, nor a file
// mayWriteRunFile refuses: each is refused). The replayed file may not be
// the record either. False, with a message on standard error, when a file
// cannot be had.
bool openAnswers(const std::string& replayPath, const std::string& savePath, int recordFd,
                 const std::string& recordPath, bool interactive);

// The replay and the saving from now on.
void startAnswers();

// The program has ended with `status`, before the screen is given back
// (an answer held back at F10 is dropped, or written after an error
// report).
void answersAtProgramEnd(int status);

// The status after the answers' say: 3 in place of 0 when a saved answer
// could not be written, then 4 in place of 0 when the replayed answers did
// not fit; each told on standard error.
int finishAnswers(int status);
