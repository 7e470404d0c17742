// The --record option in a run: the snapshot file is opened before anything
// is drawn, takes its snapshots while the program runs (at the moments the
// calculator names, calc/run_moments.h, each once its question waits; the
// format is files/snapshot_file.h's), and has its say in the exit status
// at the end. A failed write's message is kept for the end notice
// (files/run_files.h).
//
// Every function does nothing when no record was asked for.
#pragma once

#include <string>

#include "calc/run_moments.h"

// Opens the record `path` ("-": standard output, for a headless run only);
// openRunFiles keeps it off the standard descriptors. False, with a message
// on standard error naming the file and the reason, when it cannot be had.
bool openRecording(const std::string& path, bool interactive);

// The descriptor the record is written to, -1 when there is none.
int recordingDescriptor();

// A moment of the run (the run's files hand it on, files/run_files.h): its
// snapshot is taken once its question waits.
void recordMoment(RunMoment moment);

// Snapshots at the questions from now on (the locale set: the glyphs follow it).
void startRecording();

// The end snapshot of a program that ended with `status` (not after a signal).
void recordProgramEnd(int status);

// The status of the run: `status`, or 3 in its place when a record write
// failed and it is 0; the failure is told on standard error in every case.
int finishRecording(int status);
