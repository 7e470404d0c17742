// The calculator's formulas, each once, as functions of the fields of a
// record: the screen's steps store them into runState (hydraulics.cpp,
// system_totals.cpp), and the report and the system curve compute them
// again on a scratch copy (calc/section_hydraulics.h). Each is evaluated in
// the extended type in the order its comment gives; the caller rounds the
// result to a float when it stores it.
#pragma once

#include "calc/friction_law.h"
#include "calc/numeric.h"
#include "calc/run_state.h"

namespace formulas {

using numeric::Ext;

// 12 x (e / D): the division first.
inline Ext relativeRoughness(const RunState& s) {
    using namespace numeric;
    return exact(12) * div(ext(s.roughnessFt), ext(s.pipeIdIn));
}

// (gpm x 50.6 x density) / (viscosity x D).
inline Ext reynolds(const RunState& s) {
    using namespace numeric;
    return div(ext(s.gpm) * single(50.6f) * ext(s.densityLbFt3), ext(s.viscosityCp) * ext(s.pipeIdIn));
}

// The factor of the logarithm: 0.86 in the one-pass law, 2 / ln 10 in the
// exact one (log10 x = ln x / ln 10).
inline Ext lawFactor(FrictionLaw law) {
    using namespace numeric;
    return law == FrictionLaw::kOnePass ? single(0.86f) : div(exact(2), ln(exact(10)));
}

// 1/sqrt(fT) = -factor x ln(e/D / 3.7).
inline Ext invSqrtFullyTurbulent(const RunState& s, FrictionLaw law) {
    using namespace numeric;
    return -lawFactor(law) * ln(div(ext(s.relRoughness), single(3.7f)));
}

// fT = (1 / stored 1/sqrt(fT))^2, formed again each time it is needed.
inline Ext fullyTurbulentFf(const RunState& s) {
    using namespace numeric;
    return sq(div(exact(1), ext(s.invSqrtFfTurb)));
}

// Colebrook's next iterate of x = 1/sqrt(f) from x:
// -factor x ln(e/D / 3.7 + (2.51 x) / Re), the two terms in that order.
inline Ext colebrookNext(const RunState& s, FrictionLaw law, Ext x) {
    using namespace numeric;
    return -lawFactor(law) * ln(div(ext(s.relRoughness), single(3.7f)) + div(single(2.51f) * x, ext(s.reynolds)));
}

// |(next - x) / next|.
inline Ext relativeChange(Ext next, Ext x) {
    using namespace numeric;
    return fabs(div(next - x, next));
}

// f = 64 / Re (laminar), or (1 / x)^2 from the stored last iterate.
inline Ext laminarFriction(const RunState& s) {
    using namespace numeric;
    return div(exact(64), ext(s.reynolds));
}
inline Ext turbulentFriction(const RunState& s) {
    using namespace numeric;
    return sq(div(exact(1), ext(s.frictionFactor)));
}

// f x L x 12 / D, left to right.
inline Ext pipingK(const RunState& s) {
    using namespace numeric;
    return div(ext(s.frictionFactor) * ext(s.totalLengthFt) * exact(12), ext(s.pipeIdIn));
}
inline Ext kFromKff(const RunState& s) { return fullyTurbulentFf(s) * numeric::ext(s.totalKff); }
inline Ext sectionK(const RunState& s) {
    using namespace numeric;
    return ext(s.kPiping) + ext(s.kFromKff) + ext(s.totalSpecK);
}

// gpm x 0.408 / D^2.
inline Ext velocity(const RunState& s) {
    using namespace numeric;
    return div(ext(s.gpm) * single(0.408f), sq(ext(s.pipeIdIn)));
}

// (K x 0.00259 x gpm^2) / D^4, D^4 formed first.
inline Ext pipingHeadLoss(const RunState& s) {
    using namespace numeric;
    const Ext idPow4 = pow4(ext(s.pipeIdIn));
    return div(ext(s.sectionK) * single(0.00259f) * sq(ext(s.gpm)), idPow4);
}
inline Ext sectionHeadLoss(const RunState& s) {
    using namespace numeric;
    return ext(s.equipHeadFt) + ext(s.pipingHeadLossFt) + ext(s.elevChangeFt);
}
inline Ext runningHeadLoss(const RunState& s) {
    using namespace numeric;
    return ext(s.sectionHeadLossFt) + ext(s.totalHeadLossFt);
}
inline Ext runningElevation(const RunState& s) {
    using namespace numeric;
    return ext(s.elevChangeFt) + ext(s.totalElevFt);
}

// (v^2 - v1^2) / 64.4, v the last section's velocity, v1 the first's.
inline Ext velocityHead(const RunState& s) {
    using namespace numeric;
    return div(sq(ext(s.velocityFps)) - sq(ext(s.firstVelocityFps)), single(64.4f));
}
// density x head / 144.
inline Ext psiOf(const RunState& s, Ext headFt) {
    using namespace numeric;
    return div(ext(s.densityLbFt3) * headFt, exact(144));
}

// The quick estimate at another flow: (newGpm^2 x (total - elevation)) /
// gpm^2, and what "Approx head loss" shows, elevation + that.
inline Ext approxDynamicHead(const RunState& s, float newGpm) {
    using namespace numeric;
    return div(sq(ext(newGpm)) * (ext(s.totalHeadLossFt) - ext(s.totalElevFt)), sq(ext(s.gpm)));
}
inline Ext approxHead(const RunState& s) { return numeric::ext(s.totalElevFt) + numeric::ext(s.approxDynHead); }

// An efficiency typed above 1 is a percentage (80 means 0.8); one of 1 or
// less is a fraction already.
inline Ext efficiencyFraction(float typed, bool percent) {
    using namespace numeric;
    return percent ? div(ext(typed), exact(100)) : ext(typed);
}
inline bool efficiencyIsPercent(float typed) { return numeric::isLess(numeric::exact(1), numeric::ext(typed)); }

// (head x gpm x density) / (pump x 247000 x motor), head the run's total
// plus the velocity head.
inline Ext horsepower(const RunState& s, Ext pumpEff, Ext motorEff) {
    using namespace numeric;
    return div((ext(s.totalHeadLossFt) + ext(s.velocityHeadFt)) * ext(s.gpm) * ext(s.densityLbFt3),
               pumpEff * exact(247000) * motorEff);
}
inline Ext kwLoad(const RunState& s) { return numeric::single(0.746f) * numeric::ext(s.horsepower); }

}  // namespace formulas
