// The end of a run: velocity head, total head loss and system pressure
// (rows 13 to 15), pumping power (rows 19 and 20) and the re-estimate for
// another flow (rows 22 and 23), all at column 40.
#include "calc/dialogue.h"
#include "calc/formulas.h"
#include "calc/numeric.h"
#include "calc/run_state.h"

using namespace numeric;

namespace {

RunState& rs() { return runState(); }

// An efficiency as a fraction (formulas::efficiencyFraction). The
// comparison is a step of its own; the value is kept at extended precision,
// not stored.
Ext efficiencyFraction(StepPositions position, float typed) {
    step(position);
    const bool percent = checked(formulas::efficiencyIsPercent(typed));
    return formulas::efficiencyFraction(typed, percent);
}

}  // namespace

void showSystemTotals() {
    computeVelocity();  // gpm and pipeIdIn are still the last section's
    step(steps::kVelocityHead);
    assign(rs().velocityHeadFt, formulas::velocityHead(rs()));
    step(steps::kShowVelocityHead);
    showResult(13, "Velocity head (ft)=", rs().velocityHeadFt);
    step(steps::kAddVelocityHead);
    assign(rs().sectionHeadLossFt, ext(rs().velocityHeadFt) + ext(rs().sectionHeadLossFt));
    step(steps::kShowTotalHeadLoss);
    showResult(14, "Total head loss (ft)=", rs().totalHeadLossFt);
    step(steps::kSystemPsi);
    assign(rs().systemPsi, formulas::psiOf(rs(), ext(rs().totalHeadLossFt)));
    step(steps::kShowSystemPsi);
    showResult(15, "System delta (psi)=", rs().systemPsi);
}

// The pump lifts the whole run's head plus the velocity head between its
// first and last section.
void computePumpPower() {
    const Ext pumpEff = efficiencyFraction(steps::kPumpEfficiency, rs().pumpEffPct);
    const Ext motorEff = efficiencyFraction(steps::kMotorEfficiency, rs().motorEffPct);
    step(steps::kHorsepower);
    assign(rs().horsepower, formulas::horsepower(rs(), pumpEff, motorEff));
    step(steps::kShowHorsepower);
    showResult(19, "Horsepower=", rs().horsepower);
    step(steps::kKwLoad);
    assign(rs().kwLoad, formulas::kwLoad(rs()));
    step(steps::kShowKwLoad);
    showResult(20, "Kw load=", rs().kwLoad);
}

// The elevation part of the run's head stays as it is; the rest is scaled
// with the square of the flow ratio. gpm stays the last section's flow.
void estimateNewFlow() {
    step(steps::kApproxHead);
    assign(rs().approxDynHead, formulas::approxDynamicHead(rs(), rs().newGpm));
    step(steps::kShowApproxHead);
    showResult(22, "Approx head loss=", formulas::approxHead(rs()));
    step(steps::kApproxPsi);
    assign(rs().approxPsi, formulas::psiOf(rs(), formulas::approxHead(rs())));
    step(steps::kShowApproxPsi);
    showResult(23, "System delta (psi)=", rs().approxPsi);
}
