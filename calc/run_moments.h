// The moments of a run where its results stand complete, named by the
// calculator where they come, and the words a --record caption gives each.
// Nothing here knows of files: the entry point's record listens (app/
// run_recording.cpp) and takes the screen once the question that follows
// a moment waits for its answer.
#pragma once

#include <string>

enum class RunMoment {
    kSectionStarts,    // the first entry of a section is about to be asked
    kSectionComplete,  // a section's results stand ("More pipe" is asked next)
    kTotalsShown,      // the totals stand, before the pumping questions (no snapshot)
    kTotalsComplete,   // the totals, the pumping power and the latest re-estimate ("New gpm" next)
};

// Who is told of each moment (nullptr: nobody).
using MomentListener = void (*)(RunMoment moment);
void setMomentListener(MomentListener listener);

// The calculator's call, just before the question whose screen the moment is.
void reachMoment(RunMoment moment);

// The caption words of a moment, and of the end of the program with
// `status` (an error report's number, or 0 for F10, Ctrl+Break and, with
// `inputEnded`, the end of the input), each followed by the section: counted
// from 1 in each calculation (again from 1 after the reset that follows
// "New gpm"), the section being entered or the last one entered, or the help
// screen before the first.
std::string momentCaption(RunMoment moment);
std::string endCaption(int status, bool inputEnded);
