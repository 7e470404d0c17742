// The end of a run: velocity head, total head loss and system pressure
// (rows 13 to 15), pumping power (rows 19 and 20) and the re-estimate for
// another flow (rows 22 and 23), all at column 40.
#include "calc/dialogue.h"
#include "calc/numeric.h"
#include "calc/run_state.h"

using namespace numeric;

namespace {

RunState& rs = runState;

constexpr int kResultColumn = 40;

// An efficiency typed above 1 is a percentage (80 means 0.8); one of 1 or
// less is a fraction already and is used as typed. The comparison is a step
// of its own; the value is kept at extended precision, not stored.
Ext efficiencyFraction(int position, float typed) {
    step(position);
    const bool percent = isLess(exact(1), ext(typed));
    checkFloatError();
    return percent ? div(ext(typed), exact(100)) : ext(typed);
}

}  // namespace

void showSystemTotals() {
    computeVelocity();  // gpm and pipeIdIn are still the last section's
    step(501);
    rs.velocityHeadFt = store(div(sq(ext(rs.velocityFps)) - sq(ext(rs.firstVelocityFps)), single(64.4f)));
    checkFloatError();
    step(502);
    showLine(13, kResultColumn, "Velocity head (ft)=", rs.velocityHeadFt);
    step(503);
    rs.sectionHeadLossFt = store(ext(rs.velocityHeadFt) + ext(rs.sectionHeadLossFt));
    checkFloatError();
    step(504);
    showLine(14, kResultColumn, "Total head loss (ft)=", rs.totalHeadLossFt);
    step(505);
    rs.systemPsi = store(div(ext(rs.densityLbFt3) * ext(rs.totalHeadLossFt), exact(144)));
    checkFloatError();
    step(506);
    showLine(15, kResultColumn, "System delta (psi)=", rs.systemPsi);
}

// The pump lifts the whole run's head plus the velocity head between its
// first and last section.
void computePumpPower() {
    const Ext pumpEff = efficiencyFraction(511, rs.pumpEffPct);
    const Ext motorEff = efficiencyFraction(512, rs.motorEffPct);
    step(513);
    rs.horsepower = store(div((ext(rs.totalHeadLossFt) + ext(rs.velocityHeadFt)) * ext(rs.gpm) * ext(rs.densityLbFt3),
                              pumpEff * exact(247000) * motorEff));
    checkFloatError();
    step(514);
    showLine(19, kResultColumn, "Horsepower=", rs.horsepower);
    step(515);
    rs.kwLoad = store(single(0.746f) * ext(rs.horsepower));
    checkFloatError();
    step(516);
    showLine(20, kResultColumn, "Kw load=", rs.kwLoad);
}

// The elevation part of the run's head stays as it is; the rest is scaled
// with the square of the flow ratio. gpm stays the last section's flow.
void estimateNewFlow() {
    step(521);
    rs.approxDynHead =
        store(div(sq(ext(rs.newGpm)) * (ext(rs.totalHeadLossFt) - ext(rs.totalElevFt)), sq(ext(rs.gpm))));
    checkFloatError();
    step(522);
    showLine(22, kResultColumn, "Approx head loss=", ext(rs.totalElevFt) + ext(rs.approxDynHead));
    step(523);
    rs.approxPsi = store(div(ext(rs.densityLbFt3) * (ext(rs.totalElevFt) + ext(rs.approxDynHead)), exact(144)));
    checkFloatError();
    step(524);
    showLine(23, kResultColumn, "System delta (psi)=", rs.approxPsi);
}
