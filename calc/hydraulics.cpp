// The hydraulics of one section: Reynolds number, regime, friction factors
// (Colebrook by iteration), resistance coefficients, velocity and heads,
// shown at column 40 of rows 4 to 12, and the run's running totals.
#include "calc/dialogue.h"
#include "calc/numeric.h"
#include "calc/run_state.h"

using namespace numeric;

namespace {

RunState& rs() { return runState(); }

// The fully turbulent friction factor, formed again from the stored
// reciprocal square root each time it is needed (never stored itself).
Ext fullyTurbulentFf() { return sq(div(exact(1), ext(rs().invSqrtFfTurb))); }

// Colebrook on x = 1/sqrt(f), started from the fully turbulent value. The
// iteration stops once a pass changes the iterate by less than the new
// iterate itself (a relative change below 1); from the fully turbulent start
// that is normally after one pass, and only smooth pipe at a low turbulent
// Reynolds number takes more.
void solveColebrook() {
    step(steps::kIterationStart);
    rs().frictionFactor = rs().invSqrtFfTurb;
    for (;;) {
        step(steps::kIterationNext);
        assign(rs().invSqrtFNext,
               -single(0.86f) * ln(div(ext(rs().relRoughness), single(3.7f)) +
                                   div(single(2.51f) * ext(rs().frictionFactor), ext(rs().reynolds))));
        step(steps::kIterationChange);
        assign(rs().relChange, fabs(div(ext(rs().invSqrtFNext) - ext(rs().frictionFactor), ext(rs().invSqrtFNext))));
        step(steps::kIterationTake);
        rs().frictionFactor = rs().invSqrtFNext;
        step(steps::kIterationDone);
        if (!checked(isLessOrEqual(exact(1), ext(rs().relChange)))) break;
    }
}

// Rows 4 and 6's decision: the Reynolds number, and laminar below 2000
// (exactly 2000 is turbulent).
void computeReynoldsAndRegime() {
    step(steps::kReynolds);
    assign(rs().reynolds,
           div(ext(rs().gpm) * single(50.6f) * ext(rs().densityLbFt3), ext(rs().viscosityCp) * ext(rs().pipeIdIn)));
    step(steps::kShowReynolds);
    showResult(4, "Reynolds Number=", rs().reynolds);
    step(steps::kRegime);
    rs().laminar = checked(isLess(ext(rs().reynolds), exact(2000))) ? 1 : 0;
}

// Row 5, shown for laminar sections too.
void computeFullyTurbulentFf() {
    step(steps::kFullyTurbulent);
    assign(rs().invSqrtFfTurb, -single(0.86f) * ln(div(ext(rs().relRoughness), single(3.7f))));
    step(steps::kShowFullyTurbulent);
    showResult(5, "Fully turbulent ff=", checked(fullyTurbulentFf()), Digits::kDouble);
}

// Rows 6 and 7: 64/Re when laminar, else Colebrook's iterate squared back.
void computeFrictionFactor() {
    step(steps::kLaminarTest);
    const bool laminar = checked(isEqual(ext(rs().laminar), exact(1)));
    if (!laminar) solveColebrook();
    step(steps::kFrictionChoice);
    if (laminar) {
        showResult(6, "Laminar flow");
        step(steps::kLaminarFriction);
        assign(rs().frictionFactor, div(exact(64), ext(rs().reynolds)));
    } else {
        showResult(6, "Turbulent flow");
        step(steps::kTurbulentFriction);
        assign(rs().frictionFactor, sq(div(exact(1), ext(rs().frictionFactor))));
    }
    step(steps::kShowFriction);
    showResult(7, "Pipe friction factor=", rs().frictionFactor);
}

// Rows 8 and 9: the pipe's K, and the section's K with the K/ff sum turned
// into K by the fully turbulent friction factor.
void computeResistances() {
    step(steps::kPipingK);
    assign(rs().kPiping, div(ext(rs().frictionFactor) * ext(rs().totalLengthFt) * exact(12), ext(rs().pipeIdIn)));
    step(steps::kShowPipingK);
    showResult(8, "K piping=", rs().kPiping);
    step(steps::kKffK);
    assign(rs().kFromKff, fullyTurbulentFf() * ext(rs().totalKff));
    step(steps::kSectionK);
    assign(rs().sectionK, ext(rs().kPiping) + ext(rs().kFromKff) + ext(rs().totalSpecK));
    step(steps::kShowSectionK);
    showResult(9, "Section K=", rs().sectionK);
}

// Row 10; the run's first section keeps its velocity for the velocity head.
void showSectionVelocity() {
    computeVelocity();
    step(steps::kShowVelocity);
    showResult(10, "Velocity (ft/sec)=", rs().velocityFps);
    step(steps::kFirstSectionTest);
    if (checked(isEqual(ext(rs().morePipe), exact(0)))) {
        step(steps::kFirstVelocity);
        rs().firstVelocityFps = rs().velocityFps;
    }
}

// Rows 11 and 12, and the run's running sums of heads and elevations.
void computeHeads() {
    step(steps::kPipingHeadLoss);
    {
        const Ext idPow4 = pow4(ext(rs().pipeIdIn));
        assign(rs().pipingHeadLossFt, div(ext(rs().sectionK) * single(0.00259f) * sq(ext(rs().gpm)), idPow4));
    }
    step(steps::kShowPipingHeadLoss);
    showResult(11, "Piping head loss (ft)=", rs().pipingHeadLossFt);
    step(steps::kSectionHeadLoss);
    assign(rs().sectionHeadLossFt, ext(rs().equipHeadFt) + ext(rs().pipingHeadLossFt) + ext(rs().elevChangeFt));
    step(steps::kTotalHeadLoss);
    assign(rs().totalHeadLossFt, ext(rs().sectionHeadLossFt) + ext(rs().totalHeadLossFt));
    step(steps::kTotalElevation);
    assign(rs().totalElevFt, ext(rs().elevChangeFt) + ext(rs().totalElevFt));
    step(steps::kShowSectionHeadLoss);
    showResult(12, "Section Head Loss (ft)= ", rs().sectionHeadLossFt);
}

}  // namespace

void computeRelativeRoughness() {
    step(steps::kRelativeRoughness);
    assign(rs().relRoughness, exact(12) * div(ext(rs().roughnessFt), ext(rs().pipeIdIn)));
}

void computeVelocity() {
    step(steps::kVelocity);
    assign(rs().velocityFps, div(ext(rs().gpm) * single(0.408f), sq(ext(rs().pipeIdIn))));
}

// The section's results in the order the screen shows them.
void computeSection() {
    computeReynoldsAndRegime();
    computeFullyTurbulentFf();
    computeFrictionFactor();
    computeResistances();
    showSectionVelocity();
    computeHeads();
}
