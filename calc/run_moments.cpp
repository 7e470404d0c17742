/*
 * Counts the current run's sections as moments arrive, passes each moment to the run's observer,
 * and ends every caption with that count. The captions read the same counter, so their words
 * depend on the reachMoment calls made before them.
 */
#include "calc/run_moments.h"

#include "calc/run_observer.h"
#include "calc/run_state.h"

namespace {

std::string withSection(std::string words) {
    const int section = currentRun()->section;
    words += section == 0 ? ", help screen" : ", section " + std::to_string(section);
    return words;
}

}  // namespace

void reachMoment(RunMoment moment) {
    Run& run = *currentRun();
    // A section follows "More pipe" answered yes; anything else before it
    // (the start, the reset after "New gpm") starts a calculation.
    if (moment == RunMoment::kSectionStarts)
        run.section = run.lastMoment == RunMoment::kSectionComplete ? run.section + 1 : 1;
    // Kept only after the test above has read the previous moment, and before the observer is
    // told, so a caption made inside the observer names the new section.
    run.lastMoment = moment;
    if (run.observer) run.observer->momentReached(moment);
}

std::string momentCaption(RunMoment moment) {
    switch (moment) {
        case RunMoment::kSectionComplete: return withSection("More pipe (y/n) ?");
        case RunMoment::kTotalsComplete: return withSection("New gpm (y,n)?");
        case RunMoment::kSectionStarts:
        case RunMoment::kTotalsShown: break;
    }
    return withSection("section starts");
}

std::string endCaption(int status, bool inputEnded) {
    if (status != 0) return withSection("end by error report " + std::to_string(status));
    return withSection(inputEnded ? "end of input" : "end by F10 or Ctrl+Break");
}
