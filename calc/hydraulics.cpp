// The hydraulics of one section: Reynolds number, regime, friction factors
// (Colebrook by iteration), resistance coefficients, velocity and heads,
// shown at column 40 of rows 4 to 12, and the run's running totals.
#include "calc/dialogue.h"
#include "calc/numeric.h"
#include "calc/run_state.h"

using namespace numeric;

namespace {

RunState& rs = runState;

constexpr int kResultColumn = 40;

// The fully turbulent friction factor, formed again from the stored
// reciprocal square root each time it is needed (never stored itself).
Ext fullyTurbulentFf() { return sq(div(exact(1), ext(rs.invSqrtFfTurb))); }

// Colebrook on x = 1/sqrt(f), started from the fully turbulent value. The
// iteration stops once a pass changes the iterate by less than the new
// iterate itself (a relative change below 1); from the fully turbulent start
// that is normally after one pass, and only smooth pipe at a low turbulent
// Reynolds number takes more.
void solveColebrook() {
    step(420);
    rs.frictionFactor = rs.invSqrtFfTurb;
    for (;;) {
        step(421);
        rs.invSqrtFNext = store(-single(0.86f) * ln(div(ext(rs.relRoughness), single(3.7f)) +
                                                    div(single(2.51f) * ext(rs.frictionFactor), ext(rs.reynolds))));
        checkFloatError();
        step(422);
        rs.relChange = store(std::fabs(div(ext(rs.invSqrtFNext) - ext(rs.frictionFactor), ext(rs.invSqrtFNext))));
        checkFloatError();
        step(423);
        rs.frictionFactor = rs.invSqrtFNext;
        step(424);
        const bool again = isLessOrEqual(exact(1), ext(rs.relChange));
        checkFloatError();
        if (!again) break;
    }
}

}  // namespace

void computeRelativeRoughness() {
    step(401);
    rs.relRoughness = store(exact(12) * div(ext(rs.roughnessFt), ext(rs.pipeIdIn)));
    checkFloatError();
}

void computeVelocity() {
    step(402);
    rs.velocityFps = store(div(ext(rs.gpm) * single(0.408f), sq(ext(rs.pipeIdIn))));
    checkFloatError();
}

void computeSection() {
    step(410);
    rs.reynolds =
        store(div(ext(rs.gpm) * single(50.6f) * ext(rs.densityLbFt3), ext(rs.viscosityCp) * ext(rs.pipeIdIn)));
    checkFloatError();
    step(411);
    showLine(4, kResultColumn, "Reynolds Number=", rs.reynolds);

    // Exactly 2000 is turbulent.
    step(412);
    rs.laminar = isLess(ext(rs.reynolds), exact(2000)) ? 1 : 0;
    checkFloatError();

    step(413);
    rs.invSqrtFfTurb = store(-single(0.86f) * ln(div(ext(rs.relRoughness), single(3.7f))));
    checkFloatError();
    step(414);
    {
        const Ext ff = fullyTurbulentFf();
        checkFloatError();
        locate(5, kResultColumn);
        pollEvents();
        printText("Fully turbulent ff=");
        pollEvents();
        printNumberDouble(ff);
        pollEvents();
        endLine();
    }

    step(415);
    const bool laminar = isEqual(ext(rs.laminar), exact(1));
    checkFloatError();
    if (!laminar) solveColebrook();

    step(430);
    if (laminar) {
        showText(6, kResultColumn, "Laminar flow");
        step(431);
        rs.frictionFactor = store(div(exact(64), ext(rs.reynolds)));
    } else {
        showText(6, kResultColumn, "Turbulent flow");
        step(432);
        rs.frictionFactor = store(sq(div(exact(1), ext(rs.frictionFactor))));
    }
    checkFloatError();
    step(433);
    showLine(7, kResultColumn, "Pipe friction factor=", rs.frictionFactor);

    step(434);
    rs.kPiping = store(div(ext(rs.frictionFactor) * ext(rs.totalLengthFt) * exact(12), ext(rs.pipeIdIn)));
    checkFloatError();
    step(435);
    showLine(8, kResultColumn, "K piping=", rs.kPiping);

    step(436);
    rs.kFromKff = store(fullyTurbulentFf() * ext(rs.totalKff));
    checkFloatError();
    step(437);
    rs.sectionK = store(ext(rs.kPiping) + ext(rs.kFromKff) + ext(rs.totalSpecK));
    checkFloatError();
    step(438);
    showLine(9, kResultColumn, "Section K=", rs.sectionK);

    computeVelocity();
    step(439);
    showLine(10, kResultColumn, "Velocity (ft/sec)=", rs.velocityFps);

    step(440);
    const bool firstSection = isEqual(ext(rs.morePipe), exact(0));
    checkFloatError();
    if (firstSection) {
        step(441);
        rs.firstVelocityFps = rs.velocityFps;
    }

    step(442);
    {
        const Ext idPow4 = pow4(ext(rs.pipeIdIn));
        rs.pipingHeadLossFt = store(div(ext(rs.sectionK) * single(0.00259f) * sq(ext(rs.gpm)), idPow4));
    }
    checkFloatError();
    step(443);
    showLine(11, kResultColumn, "Piping head loss (ft)=", rs.pipingHeadLossFt);

    step(444);
    rs.sectionHeadLossFt = store(ext(rs.equipHeadFt) + ext(rs.pipingHeadLossFt) + ext(rs.elevChangeFt));
    checkFloatError();
    step(445);
    rs.totalHeadLossFt = store(ext(rs.sectionHeadLossFt) + ext(rs.totalHeadLossFt));
    checkFloatError();
    step(446);
    rs.totalElevFt = store(ext(rs.elevChangeFt) + ext(rs.totalElevFt));
    checkFloatError();
    step(447);
    showLine(12, kResultColumn, "Section Head Loss (ft)= ", rs.sectionHeadLossFt);
}
