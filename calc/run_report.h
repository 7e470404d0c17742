// The run as data: every section's inputs and results, the totals, the
// pump, the re-estimates and the system curve of each calculation, and how
// the run ended. It is collected at the moments the record knows
// (calc/run_moments.h), from the record of the run, and is what --report
// writes (files/report_files.h) and the page saves.
//
// Every number the screen shows is given with the screen's digits, as a
// JSON number (".0221131" is "0.0221131", "-.5" is "-0.5"); a number the
// screen never shows is given with 7 significant digits as the screen would
// show it (the fully turbulent factors with 15, as the screen shows fT).
// Names are lower case with their unit (pipe_id_in, velocity_ft_s).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "calc/friction_law.h"
#include "calc/run_moments.h"
#include "calc/run_state.h"
#include "console/ext.h"

struct ReportValue {
    const char* name;   // pipe_id_in (a literal)
    std::string value;  // a JSON number's text ("null" for none), or a word when `word`
    const char* unit;   // in, ft, ft/s, ... or "" (a literal)
    bool word;          // "turbulent", "water": a text, not a number
};
using ReportValues = std::vector<ReportValue>;

// One point of the system curve: the flow and the values at it (empty with
// `fault` set when the work at that flow met an arithmetic fault).
struct CurvePoint {
    float gpm = 0;
    float headFt = 0;           // the sum of the section heads
    numeric::Ext pumpHeadFt;    // head + velocity head at that flow
    numeric::Ext approxHeadFt;  // what "Approx head loss" shows at that flow
    float psi = 0;
    int fault = 0;
    bool design = false;    // the design flow
    bool estimate = false;  // a re-estimate's flow
    ReportValues values;    // gpm, head_ft, psi, pump_head_ft, approx_head_ft
};

struct ReportEstimate {
    float gpm = 0;
    numeric::Ext approxHeadFt;
    ReportValues values;  // gpm, approx_head_ft, psi
};

struct ReportCalculation {
    std::vector<RunState> sectionRecords;  // each section's record at its end
    std::vector<ReportValues> sections;
    bool totalsShown = false;  // then the calculation is complete
    RunState totalsRecord;
    ReportValues totals;     // velocity_head_ft, total_head_loss_ft, system_psi
    bool pumpShown = false;  // the pumping questions answered
    ReportValues pump;       // the first value alone when the pump efficiency was 0
    std::vector<ReportEstimate> estimates;
    std::vector<CurvePoint> curve;
};

struct RunReport {
    FrictionLaw friction = FrictionLaw::kOnePass;
    std::vector<ReportCalculation> calculations;
    std::string ended;  // empty while the run goes on
};

// Called at each moment of the run (the calculator's record as it stands):
// a section's end, the totals and each re-estimate. True when the report
// changed.
bool collectReport(RunReport& report, RunMoment moment, const RunState& record);
// The end of the run with `status` (as endCaption has it); `byBreak` when
// a Ctrl+Break ended it, else F10 did (or the input's end, or an error).
void endReport(RunReport& report, int status, bool inputEnded, bool byBreak);

// The system curve of a calculation with totals: the flows 0 to 1.5 times
// the design flow in 16 equal steps, the design flow and every
// re-estimate's, each section worked out again at its flow times Q / the
// design flow by `law` (equipment heads by the square of that, elevations
// as they are).
std::vector<CurvePoint> systemCurve(const ReportCalculation& calculation, FrictionLaw law);

// A number as the report gives it: the screen's text of `value` with 7
// (or 15) significant digits, without its sign position and blank, with a
// zero before a leading point.
std::string reportNumber(numeric::Ext value, bool fifteenDigits = false);
