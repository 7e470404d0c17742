// The hydraulics of one section: Reynolds number, regime, friction factors
// (Colebrook by iteration, by the law in use), resistance coefficients,
// velocity and heads, shown at column 40 of rows 4 to 12, and the run's
// running totals.
//
// The steps are written once, over a "way": the screen's (each step marked
// and polled, each value stored and checked, each result shown) or the
// quiet one of calc/section_hydraulics.h (stored, nothing else), so a
// section worked out again off the screen is the very sequence the screen
// shows.
#include "calc/dialogue.h"
#include "calc/formulas.h"
#include "calc/numeric.h"
#include "calc/run_state.h"
#include "calc/section_hydraulics.h"

using namespace numeric;

namespace {

// The screen's way: every step polls and marks its position, every stored
// value and comparison is checked, every result line is drawn.
struct OnScreen {
    static void at(StepPositions position) { step(position); }
    static void put(float& field, Ext value) { assign(field, value); }
    static bool test(bool result) { return checked(result); }
    static Ext shown(Ext value) { return checked(value); }
    static void line(int row, std::string_view t) { showResult(row, t); }
    static void line(int row, std::string_view label, Ext value, Digits digits = Digits::kSingle) {
        showResult(row, label, value, digits);
    }
};

// Off the screen: values stored, faults left pending for the caller.
struct Aside {
    static void at(StepPositions) {}
    static void put(float& field, Ext value) { field = store(value); }
    static bool test(bool result) { return result; }
    static Ext shown(Ext value) { return value; }
    static void line(int, std::string_view) {}
    static void line(int, std::string_view, Ext, Digits = Digits::kSingle) {}
};

// The one-pass law on x = 1/sqrt(f), started from the fully turbulent
// value. The iteration stops once a pass changes the iterate by less than
// the new iterate itself (a relative change below 1); from the fully
// turbulent start that is normally after one pass, and only smooth pipe at
// a low turbulent Reynolds number takes more.
template <class Way>
void iterateOnePass(RunState& s) {
    Way::at(steps::kIterationStart);
    s.frictionFactor = s.invSqrtFfTurb;
    for (;;) {
        Way::at(steps::kIterationNext);
        Way::put(s.invSqrtFNext, formulas::colebrookNext(s, FrictionLaw::kOnePass, ext(s.frictionFactor)));
        Way::at(steps::kIterationChange);
        Way::put(s.relChange, formulas::relativeChange(ext(s.invSqrtFNext), ext(s.frictionFactor)));
        Way::at(steps::kIterationTake);
        s.frictionFactor = s.invSqrtFNext;
        Way::at(steps::kIterationDone);
        if (!Way::test(isLessOrEqual(exact(1), ext(s.relChange)))) break;
    }
}

// The Colebrook equation converged: the iterates stay in the extended type
// (stored to a float at each pass, some points cycle between two floats for
// ever) until two differ by at most 2^-50 of the later one, 100 passes at
// most; the last is stored, with its relative change.
template <class Way>
void iterateToConvergence(RunState& s) {
    Way::at(steps::kIterationStart);
    s.frictionFactor = s.invSqrtFfTurb;
    Way::at(steps::kIterationNext);
    const Ext tolerance = Ext::fromBits(Ext::kBias - 50, Ext::kIntegerBit);
    Ext x = ext(s.invSqrtFfTurb), change = exact(0);
    for (int pass = 0; pass < 100; ++pass) {
        const Ext next = formulas::colebrookNext(s, FrictionLaw::kColebrook, x);
        change = formulas::relativeChange(next, x);
        x = next;
        if (!(change > tolerance)) break;  // a NaN ends it too, its fault recorded
    }
    Way::put(s.invSqrtFNext, x);
    Way::at(steps::kIterationChange);
    Way::put(s.relChange, change);
    Way::at(steps::kIterationTake);
    s.frictionFactor = s.invSqrtFNext;
}

// Rows 4 and 6's decision: the Reynolds number, and laminar below 2000
// (exactly 2000 is turbulent).
template <class Way>
void computeReynoldsAndRegime(RunState& s) {
    Way::at(steps::kReynolds);
    Way::put(s.reynolds, formulas::reynolds(s));
    Way::at(steps::kShowReynolds);
    Way::line(4, "Reynolds Number=", s.reynolds);
    Way::at(steps::kRegime);
    s.laminar = Way::test(isLess(ext(s.reynolds), exact(2000))) ? 1 : 0;
}

// Row 5, shown for laminar sections too.
template <class Way>
void computeFullyTurbulentFf(RunState& s, FrictionLaw law) {
    Way::at(steps::kFullyTurbulent);
    Way::put(s.invSqrtFfTurb, formulas::invSqrtFullyTurbulent(s, law));
    Way::at(steps::kShowFullyTurbulent);
    Way::line(5, "Fully turbulent ff=", Way::shown(formulas::fullyTurbulentFf(s)), Digits::kDouble);
}

// Rows 6 and 7: 64/Re when laminar, else the law's iterate squared back.
template <class Way>
void computeFrictionFactor(RunState& s, FrictionLaw law) {
    Way::at(steps::kLaminarTest);
    const bool laminar = Way::test(isEqual(ext(s.laminar), exact(1)));
    if (!laminar) {
        if (law == FrictionLaw::kOnePass)
            iterateOnePass<Way>(s);
        else
            iterateToConvergence<Way>(s);
    }
    Way::at(steps::kFrictionChoice);
    if (laminar) {
        Way::line(6, "Laminar flow");
        Way::at(steps::kLaminarFriction);
        Way::put(s.frictionFactor, formulas::laminarFriction(s));
    } else {
        Way::line(6, "Turbulent flow");
        Way::at(steps::kTurbulentFriction);
        Way::put(s.frictionFactor, formulas::turbulentFriction(s));
    }
    Way::at(steps::kShowFriction);
    Way::line(7, "Pipe friction factor=", s.frictionFactor);
}

// Rows 8 and 9: the pipe's K, and the section's K with the K/ff sum turned
// into K by the fully turbulent friction factor.
template <class Way>
void computeResistances(RunState& s) {
    Way::at(steps::kPipingK);
    Way::put(s.kPiping, formulas::pipingK(s));
    Way::at(steps::kShowPipingK);
    Way::line(8, "K piping=", s.kPiping);
    Way::at(steps::kKffK);
    Way::put(s.kFromKff, formulas::kFromKff(s));
    Way::at(steps::kSectionK);
    Way::put(s.sectionK, formulas::sectionK(s));
    Way::at(steps::kShowSectionK);
    Way::line(9, "Section K=", s.sectionK);
}

template <class Way>
void computeVelocityOf(RunState& s) {
    Way::at(steps::kVelocity);
    Way::put(s.velocityFps, formulas::velocity(s));
}

// Row 10; the run's first section keeps its velocity for the velocity head.
template <class Way>
void showSectionVelocity(RunState& s) {
    computeVelocityOf<Way>(s);
    Way::at(steps::kShowVelocity);
    Way::line(10, "Velocity (ft/sec)=", s.velocityFps);
    Way::at(steps::kFirstSectionTest);
    if (Way::test(isEqual(ext(s.morePipe), exact(0)))) {
        Way::at(steps::kFirstVelocity);
        s.firstVelocityFps = s.velocityFps;
    }
}

// Rows 11 and 12, and the run's running sums of heads and elevations.
template <class Way>
void computeHeads(RunState& s) {
    Way::at(steps::kPipingHeadLoss);
    Way::put(s.pipingHeadLossFt, formulas::pipingHeadLoss(s));
    Way::at(steps::kShowPipingHeadLoss);
    Way::line(11, "Piping head loss (ft)=", s.pipingHeadLossFt);
    Way::at(steps::kSectionHeadLoss);
    Way::put(s.sectionHeadLossFt, formulas::sectionHeadLoss(s));
    Way::at(steps::kTotalHeadLoss);
    Way::put(s.totalHeadLossFt, formulas::runningHeadLoss(s));
    Way::at(steps::kTotalElevation);
    Way::put(s.totalElevFt, formulas::runningElevation(s));
    Way::at(steps::kShowSectionHeadLoss);
    Way::line(12, "Section Head Loss (ft)= ", s.sectionHeadLossFt);
}

// The section's results in the order the screen shows them.
template <class Way>
void computeSectionBy(RunState& s, FrictionLaw law) {
    computeReynoldsAndRegime<Way>(s);
    computeFullyTurbulentFf<Way>(s, law);
    computeFrictionFactor<Way>(s, law);
    computeResistances<Way>(s);
    showSectionVelocity<Way>(s);
    computeHeads<Way>(s);
}

}  // namespace

std::string_view frictionLawName(FrictionLaw law) { return law == FrictionLaw::kOnePass ? "one-pass" : "colebrook"; }

void computeRelativeRoughness() {
    step(steps::kRelativeRoughness);
    assign(runState().relRoughness, formulas::relativeRoughness(runState()));
}

void computeVelocity() { computeVelocityOf<OnScreen>(runState()); }

void computeSection() { computeSectionBy<OnScreen>(runState(), currentRun()->friction); }

int computeSectionAside(RunState& s, FrictionLaw law) {
    return asideFromTheRun([&] { computeSectionBy<Aside>(s, law); });
}
