#include "calc/run_moments.h"

namespace {

MomentListener listener = nullptr;
int section = 0;  // 0: no section entered yet
RunMoment last = RunMoment::kSectionStarts;

std::string withSection(std::string words) {
    words += section == 0 ? ", help screen" : ", section " + std::to_string(section);
    return words;
}

}  // namespace

void setMomentListener(MomentListener l) { listener = l; }

void reachMoment(RunMoment moment) {
    // A section follows "More pipe" answered yes; anything else before it
    // (the start, the reset after "New gpm") starts a calculation.
    if (moment == RunMoment::kSectionStarts) section = last == RunMoment::kSectionComplete ? section + 1 : 1;
    last = moment;
    if (listener) listener(moment);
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
