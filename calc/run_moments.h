// The moments of a run where its results stand complete, named by the
// calculator where they come, and the words a --record caption gives each.
// Nothing here knows of files: the record (files/run_recording.cpp) listens
// as the run's observer (calc/run_observer.h) and takes the screen once the
// question that follows a moment waits for its answer.
#pragma once

#include <string>

enum class RunMoment {
    kSectionStarts,    // the first entry of a section is about to be asked
    kSectionComplete,  // a section's results stand ("More pipe" is asked next)
    kTotalsShown,      // the totals stand, before the pumping questions (no snapshot)
    kTotalsComplete,   // the totals, the pumping power and the latest re-estimate ("New gpm" next)
};

// The calculator's call, just before the question whose screen the moment
// is: the current run (calc/run_state.h) counts its sections and tells its
// observer.
void reachMoment(RunMoment moment);

// The caption words of a moment, and of the end of the program with
// `status` (an error report's number, or 0 for F10, Ctrl+Break and, with
// `inputEnded`, the end of the input), each followed by the section: counted
// from 1 in each calculation (again from 1 after the reset that follows
// "New gpm"), the section being entered or the last one entered, or the help
// screen before the first (of the current run).
std::string momentCaption(RunMoment moment);
std::string endCaption(int status, bool inputEnded);
