// The arithmetic rules of the formulas, and a cross-check of the section
// hydraulics, the water correlations and the totals against a plain
// reimplementation written here from the formulas.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <random>
#include <string>

#include "calc/numeric.h"
#include "console/float_fault.h"
#include "tests/calc_dialogue.h"
#include "tests/ext_reference.h"
#include "tests/own_console.h"

namespace {

// --- the rules ---

using numeric::Ext;

// One row of the fault table: the label printed when it fails, the step to run, and the fault code
// that step must leave pending. The number that compute returns is discarded, so only the side
// effect is judged.
struct FaultRule {
    const char* what;
    Ext (*compute)();
    int fault;
};

constexpr Ext kInf = Ext::infinity();
constexpr Ext kNaN = Ext::defaultNaN();
// FLT_MAX is 0x1.fffffep127 and its last place is worth 2^104, so half of that on top gives this
// value. The tie rounds to even, and the last bit of FLT_MAX is odd, so the tie goes up to
// infinity.
constexpr Ext kOverflowTie = kFloatOverflowFrom;  // 0x1.ffffffp127

// Comparisons yield bool and store yields float. These overloads widen both to Ext, so that the
// captureless lambdas below all convert to the one function pointer type of FaultRule.
Ext asExt(bool b) { return b ? 1 : 0; }
Ext asExt(float f) { return f; }

const FaultRule kFaultRules[] = {
    {"1/0", [] { return numeric::div(1, 0); }, kFaultDivide},
    {"-1/0", [] { return numeric::div(-1, 0); }, kFaultDivide},
    {"0/0", [] { return numeric::div(0, 0); }, kFaultDivide},
    {"0/-0", [] { return numeric::div(0, -0.0f); }, kFaultDivide},
    {"inf/inf", [] { return numeric::div(kInf, kInf); }, kFaultDivide},
    {"1/3", [] { return numeric::div(1, 3); }, kNoFault},
    {"0/1", [] { return numeric::div(0, 1); }, kNoFault},
    {"ln 0", [] { return numeric::ln(0); }, kFaultInvalid},
    {"ln -0", [] { return numeric::ln(-0.0f); }, kFaultInvalid},
    {"ln -1", [] { return numeric::ln(-1); }, kFaultInvalid},
    {"ln NaN", [] { return numeric::ln(kNaN); }, kFaultInvalid},
    {"ln of the smallest float", [] { return numeric::ln(std::numeric_limits<float>::denorm_min()); }, kNoFault},
    {"NaN < 1", [] { return asExt(numeric::isLess(kNaN, 1)); }, kFaultInvalid},
    {"1 <= NaN", [] { return asExt(numeric::isLessOrEqual(1, kNaN)); }, kFaultInvalid},
    {"NaN == NaN", [] { return asExt(numeric::isEqual(kNaN, kNaN)); }, kFaultInvalid},
    {"-0 == 0", [] { return asExt(numeric::isEqual(-0.0f, 0)); }, kNoFault},
    {"inf < 1", [] { return asExt(numeric::isLess(kInf, 1)); }, kNoFault},
    // The store rounds to nearest: up to just below FLT_MAX plus half its
    // last place the value stays finite; from there on it is infinite.
    {"store FLT_MAX", [] { return asExt(numeric::store(std::numeric_limits<float>::max())); }, kNoFault},
    {"store just below the overflow", [] { return asExt(numeric::store(nextTowardZero(kOverflowTie))); }, kNoFault},
    {"store the overflow tie", [] { return asExt(numeric::store(kOverflowTie)); }, kFaultOverflow},
    {"store minus the overflow tie", [] { return asExt(numeric::store(-kOverflowTie)); }, kFaultOverflow},
    {"store 1e39", [] { return asExt(numeric::store(Ext(1e39))); }, kFaultOverflow},
    {"store inf", [] { return asExt(numeric::store(kInf)); }, kFaultOverflow},
    {"store NaN", [] { return asExt(numeric::store(kNaN)); }, kFaultOverflow},
    {"store 1e-50", [] { return asExt(numeric::store(Ext(1e-50))); }, kNoFault},
};

class NumericRules : public WithOwnConsole {};

TEST_F(NumericRules, FaultsAreRecordedByTheHelpers) {
    for (const FaultRule& rule : kFaultRules) {
        // A pending fault is not replaced by a later one, so without this a fault left by one row
        // would be read as the result of the next.
        clearFloatFault();
        rule.compute();
        EXPECT_EQ(pendingFloatFault(), rule.fault) << rule.what;
    }
    // The last row that faulted must not leave its code pending for whatever runs next in this
    // process.
    clearFloatFault();
}

TEST_F(NumericRules, StoreRoundsToTheNearestFloat) {
    EXPECT_EQ(numeric::store(nextTowardZero(kOverflowTie)), std::numeric_limits<float>::max());
    // 1e-50 is far below half the smallest subnormal float, about 1.4e-45, so it rounds to zero.
    // The table above expects no fault for it.
    EXPECT_EQ(numeric::store(Ext(1e-50)), 0.0f);
    // Halfway between 1 and the next float goes to the even one, 1.
    EXPECT_EQ(numeric::store(Ext(1) + Ext(0x1p-24f)), 1.0f);
    // The added 2^-60 lifts the value just past the tie, so it rounds up to the next float.
    // Holding the sum takes 61 significant bits; in a double it would be lost and the result would
    // be 1 again.
    EXPECT_EQ(numeric::store(Ext(1) + Ext(0x1p-24f) + Ext(0x1p-60f)), 1 + 0x1p-23f);
    clearFloatFault();
}

TEST_F(NumericRules, TheFirstFaultOfAStepWins) {
    clearFloatFault();
    // Arguments are evaluated from the inside out, so the division records its fault before ln and
    // store see the result. Whatever those two raise must leave the first code standing.
    numeric::store(numeric::ln(numeric::div(0, 0)));
    EXPECT_EQ(pendingFloatFault(), kFaultDivide);
    clearFloatFault();
    // The same with the order turned round: ln of 0 faults before the division by 0 is reached.
    // Together the two cases show that the order in time decides, not a ranking of the codes.
    numeric::div(numeric::ln(0), 0);
    EXPECT_EQ(pendingFloatFault(), kFaultInvalid);
    clearFloatFault();
}

// --- the cross-check ---
//
// Everything below is written from the formulas alone, with plain long
// double arithmetic and float casts: no helper of the calculator is used.

#if PIPEHEAD_X87_REFERENCE
// The hardware's x87 arithmetic and its logl: a computation independent of
// the program's type.
using LD = long double;
// Carries a reference value into the type the screen formatters take, so the formulas below need
// not know which of the two branches is in use.
Ext shown(LD value) { return toExt(value); }
#else
// Without an x87 unit the same formulas run in the program's type: what is
// checked then is the formulas' wiring, not the arithmetic.
using LD = Ext;
// These two take the names of the C library's long double functions, so the formulas compile
// unchanged in both branches.
LD logl(LD x) { return numeric::log(x); }
LD fabsl(LD x) { return numeric::fabs(x); }
Ext shown(LD value) { return value; }
#endif

// A float drawn uniformly in [lo, hi), or log-uniformly for `logScale`.
class Draw {
public:
    // The integer sequence of mt19937 is fixed by the C++ standard, so a seed names a repeatable
    // series of draws.
    explicit Draw(std::uint32_t seed) : gen_(seed) {}
    // Takes one 32-bit output and divides it by 2^32 to get u, at least 0 and below 1. With u =
    // 0.5, a linear draw from 30 to 90 gives 60, and a logarithmic one from 0.25 to 48 gives the
    // geometric mean, about 3.46.
    float operator()(double lo, double hi, bool logScale = false) {
        using Wide = long double;
        const Wide u = static_cast<Wide>(gen_()) / 4294967296.0L;
        if (logScale)
            return static_cast<float>(
                std::exp(std::log(static_cast<Wide>(lo)) + u * std::log(static_cast<Wide>(hi / lo))));
        return static_cast<float>(lo + u * (hi - lo));
    }
    // Uses up a whole output for its single bit, so a coin moves the sequence on just as a number
    // does.
    bool coin() { return gen_() & 1; }

private:
    std::mt19937 gen_;
};

struct Expected {
    float relRoughness, reynolds, laminar, invSqrtFfTurb, ffTurbShownAsFloat, frictionFactor, kPiping, kFromKff,
        sectionK, velocityFps, firstVelocityFps, pipingHeadLossFt, sectionHeadLossFt, totalHeadLossFt, totalElevFt;
    LD ffTurb;   // shown with 15 digits, never stored
    int passes;  // of the iteration, 0 when laminar
};

// Computes the section from the inputs alone. The casts to float are part of the check: a stored
// result is rounded to single and later steps read the rounded value, so moving or dropping a cast
// can change last bits further down. The f suffixes matter likewise, because 50.6f widened is not
// the same number as 50.6L.
Expected independentSection(const RunState& in) {
    Expected e{};
    // The 12 turns feet into inches: 0.00015 ft in a 1 inch pipe gives 0.0018. The division stands
    // in parentheses because another order could round differently.
    e.relRoughness = (float)(LD(12) * ((LD)in.roughnessFt / (LD)in.pipeIdIn));
    e.reynolds = (float)((LD)in.gpm * (LD)50.6f * (LD)in.densityLbFt3 / ((LD)in.viscosityCp * (LD)in.pipeIdIn));
    // The limit itself counts as turbulent: 2000 gives 0 here, 1999.99 gives 1.
    e.laminar = (LD)e.reynolds < LD(2000) ? 1.0f : 0.0f;
    // For a relative roughness of 0.0018 this is -0.86 * ln(0.0018 / 3.7), about 6.560, and the
    // inverse square below gives the factor 0.0232352.
    e.invSqrtFfTurb = (float)(-(LD)0.86f * logl((LD)e.relRoughness / (LD)3.7f));
    LD r = LD(1) / (LD)e.invSqrtFfTurb;
    e.ffTurb = r * r;
    if (e.laminar == 1.0f) {
        e.frictionFactor = (float)(LD(64) / (LD)e.reynolds);
    } else {
        float x = e.invSqrtFfTurb;
        float change;
        // Fixed-point iteration on 1/sqrt(f), starting from the fully turbulent value. It repeats
        // only while an iterate changes by at least its own size, so one pass is often enough. For
        // 1 gpm of water at 60 F in 1 inch drawn tubing it goes from about 9.485 to 4.095183, a
        // change of 1.316226, then to 4.815387, a change of .1495629, and stops.
        do {
            ++e.passes;
            const float next =
                (float)(-(LD)0.86f * logl((LD)e.relRoughness / (LD)3.7f + (LD)2.51f * (LD)x / (LD)e.reynolds));
            // The change is measured against the new iterate, not the old one, and is rounded to
            // single before the loop compares it with 1.
            change = (float)fabsl(((LD)next - (LD)x) / (LD)next);
            x = next;
        } while (change >= 1.0f);
        const LD inv = LD(1) / (LD)x;
        e.frictionFactor = (float)(inv * inv);
    }
    // Friction factor times length over diameter, both in inches: 2.163819E-2 * 100 * 12 / 2.067 =
    // 12.56209.
    e.kPiping = (float)((LD)e.frictionFactor * (LD)in.totalLengthFt * LD(12) / (LD)in.pipeIdIn);
    // Uses the fully turbulent factor in laminar flow too, and takes it unrounded. A K/ff sum of
    // 68 with a factor of 1.661447E-2 gives about 1.1298.
    e.kFromKff = (float)(e.ffTurb * (LD)in.totalKff);
    e.sectionK = (float)((LD)e.kPiping + (LD)e.kFromKff + (LD)in.totalSpecK);
    const LD d = in.pipeIdIn;
    e.velocityFps = (float)((LD)in.gpm * (LD)0.408f / (d * d));
    // A morePipe of 0 marks the first section of a run, whose velocity is kept for the velocity
    // head in the totals. Later sections must leave it alone.
    e.firstVelocityFps = in.morePipe == 0 ? e.velocityFps : in.firstVelocityFps;
    const LD q = in.gpm;
    const LD d2 = d * d;
    // Flow squared over the fourth power of the diameter: a K of 12.56209 at 100 gpm in 2.067
    // inches gives 17.82378 ft. The squares are formed first so that the rounding follows one
    // fixed order.
    e.pipingHeadLossFt = (float)((LD)e.sectionK * (LD)0.00259f * (q * q) / (d2 * d2));
    e.sectionHeadLossFt = (float)((LD)in.equipHeadFt + (LD)e.pipingHeadLossFt + (LD)in.elevChangeFt);
    e.totalHeadLossFt = (float)((LD)e.sectionHeadLossFt + (LD)in.totalHeadLossFt);
    e.totalElevFt = (float)((LD)in.elevChangeFt + (LD)in.totalElevFt);
    return e;
}

class CrossCheckTest : public CalcTest {
protected:
    // Writes "label: text" lines for comparison with other computations when
    // PIPEHEAD_CROSSCHECK_TABLE names a file.
    void record(const std::string& text) {
        // The file is opened on first use and in append mode, because each test case gets a fresh
        // fixture; truncating would leave only the last case's line.
        if (const char* path = std::getenv("PIPEHEAD_CROSSCHECK_TABLE")) {
            if (!table_.is_open()) table_.open(path, std::ios::app);
            table_ << text << '\n';
        }
    }
    // The %a form writes a float's exact binary value, so tables from two computations can be
    // compared without doubt about decimal rounding.
    static std::string hex(float v) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%a", static_cast<double>(v));
        return buf;
    }

private:
    std::ofstream table_;
};

// The inputs of section case n, drawn from its own seed.
RunState drawSection(int n) {
    // Adding n to the seed makes a case independent of the others, so a failing one can be run
    // alone with the same inputs. The order of the draws below is part of those inputs: a new draw
    // in the middle changes the values after it.
    Draw draw(20020709u + static_cast<std::uint32_t>(n));
    RunState in{};
    in.pipeIdIn = draw(0.25, 48, true);
    in.gpm = draw(0.05, 20000, true);
    in.densityLbFt3 = draw(30, 90);
    in.viscosityCp = draw(0.01, 500, true);
    in.roughnessFt = draw(1e-7, 0.02, true);
    in.totalLengthFt = draw(0, 2000);
    in.totalKff = draw(0, 800);
    in.totalSpecK = draw(0, 30);
    in.equipHeadFt = draw(-20, 200);
    in.elevChangeFt = draw(-100, 100);
    // Decides whether the case is a first or a later section, and so whether the drawn
    // firstVelocityFps is replaced or kept.
    in.morePipe = draw.coin() ? 1 : 0;
    in.firstVelocityFps = draw(0.1, 30);
    in.totalHeadLossFt = draw(0, 500);
    in.totalElevFt = draw(-100, 100);
    return in;
}

// Shared by the coverage check and the instantiation, so the coverage is proved for exactly the
// cases that run.
constexpr int kSectionCases = 400;

// The draw covers both regimes and the iteration's rarer second pass.
TEST(CrossCheckDraws, CoverBothRegimesAndASecondPass) {
    int laminarCases = 0, multiPassCases = 0;
    for (int n = 0; n < kSectionCases; ++n) {
        const Expected e = independentSection(drawSection(n));
        laminarCases += e.laminar == 1.0f;
        multiPassCases += e.passes > 1;
    }
    // More than 20 cases are required on each side of the regime limit. The counts come from the
    // independent formulas, so a change to a range or seed shows up here even if the comparisons
    // still pass.
    EXPECT_GT(laminarCases, 20);
    EXPECT_LT(laminarCases, kSectionCases - 20);
    EXPECT_GT(multiPassCases, 0);
}

class SectionCrossCheckTest : public CrossCheckTest, public ::testing::WithParamInterface<int> {};

TEST_P(SectionCrossCheckTest, SectionHydraulicsAgreeBitForBit) {
    const int n = GetParam();
    const RunState in = drawSection(n);
    runState() = in;
    const Expected e = independentSection(in);
    // The drawn record leaves relRoughness at 0, so it is computed before the section, whose
    // formulas take its logarithm. A run that ends any other way stops the case here, before
    // unfinished values are compared.
    ASSERT_EQ(runToEnd([] {
                  computeRelativeRoughness();
                  computeSection();
              }),
              -1)
        << screenDump();

    const RunState& out = runState();
    // Plain equality without a tolerance: a difference in the last bit fails.
    EXPECT_EQ(out.relRoughness, e.relRoughness);
    EXPECT_EQ(out.reynolds, e.reynolds);
    EXPECT_EQ(out.laminar, e.laminar);
    EXPECT_EQ(out.invSqrtFfTurb, e.invSqrtFfTurb);
    EXPECT_EQ(out.frictionFactor, e.frictionFactor);
    EXPECT_EQ(out.kPiping, e.kPiping);
    EXPECT_EQ(out.kFromKff, e.kFromKff);
    EXPECT_EQ(out.sectionK, e.sectionK);
    EXPECT_EQ(out.velocityFps, e.velocityFps);
    EXPECT_EQ(out.firstVelocityFps, e.firstVelocityFps);
    EXPECT_EQ(out.pipingHeadLossFt, e.pipingHeadLossFt);
    EXPECT_EQ(out.sectionHeadLossFt, e.sectionHeadLossFt);
    EXPECT_EQ(out.totalHeadLossFt, e.totalHeadLossFt);
    EXPECT_EQ(out.totalElevFt, e.totalElevFt);

    // The screen shows the same values.
    expectAt(4, 40, "Reynolds Number=" + formatSingle(e.reynolds));
    expectAt(5, 40, "Fully turbulent ff=" + formatDouble(shown(e.ffTurb)));
    expectAt(6, 40, e.laminar == 1.0f ? "Laminar flow" : "Turbulent flow");
    expectAt(7, 40, "Pipe friction factor=" + formatSingle(e.frictionFactor));
    // The label ends in a blank and formatSingle puts another before a number that is not
    // negative, hence the two blanks in "Section Head Loss (ft)=  17.82378".
    expectAt(12, 40, "Section Head Loss (ft)= " + formatSingle(e.sectionHeadLossFt));

    record("section " + std::to_string(n) + " id=" + hex(in.pipeIdIn) + " gpm=" + hex(in.gpm) +
           " rho=" + hex(in.densityLbFt3) + " mu=" + hex(in.viscosityCp) + " e=" + hex(in.roughnessFt) +
           " L=" + hex(in.totalLengthFt) + " Kff=" + hex(in.totalKff) + " K=" + hex(in.totalSpecK) +
           " hE=" + hex(in.equipHeadFt) + " dz=" + hex(in.elevChangeFt) + " | Re" + formatSingle(e.reynolds) + "fT" +
           formatDouble(shown(e.ffTurb)) + "f" + formatSingle(e.frictionFactor) + "Ksec" + formatSingle(e.sectionK) +
           "v" + formatSingle(e.velocityFps) + "h" + formatSingle(e.pipingHeadLossFt));
}

INSTANTIATE_TEST_SUITE_P(Draws, SectionCrossCheckTest, ::testing::Range(0, kSectionCases));

class WaterCrossCheckTest : public CrossCheckTest, public ::testing::WithParamInterface<int> {};

TEST_P(WaterCrossCheckTest, WaterCorrelationsAgreeBitForBit) {
    Draw draw(1976u + static_cast<std::uint32_t>(GetParam()));
    const float t = draw(-100, 700);
    char typed[40];
    // Nine significant digits are enough to tell any two floats apart, so the typed text stands
    // for the drawn value.
    std::snprintf(typed, sizeof typed, "%.9g", static_cast<double>(t));
    runState() = RunState{};
    line(typed);
    ASSERT_EQ(runToEnd([] { enterWaterProperties(); }), -1) << typed;
    const LD T = runState().waterTempF;  // the typed text as the entry converted it
    const LD t2 = T * T;
    // The terms are added in this fixed order and rounded to single only at the end. At 60 F:
    // .038159 - .404438 + 1.650046 - 3.26256 + 3.11071 = 1.131917.
    LD visc = (t2 * t2) * (LD)2.9444e-9f;
    visc -= (t2 * T) * (LD)1.8724e-6f;
    visc += t2 * (LD)0.000458346f;
    visc -= T * (LD)0.054376f;
    visc += (LD)3.11071f;
    // At 60 F this is 32.2 * (1.948928 - .0107136), about 62.4105 lb/ft3.
    const float density = (float)((LD)32.2f * ((T * (LD)0.0001988f + (LD)1.937f) - t2 * (LD)2.976e-6f));
    SCOPED_TRACE(typed);
    EXPECT_EQ(runState().viscosityCp, (float)visc);
    EXPECT_EQ(runState().densityLbFt3, density);
    expectAt(2, 1, "Viscosity, cPoise=" + formatSingle((float)visc));
    expectAt(3, 1, "Weight Density, lb/ft3=" + formatSingle(density));
    record("water T=" + hex(runState().waterTempF) + " | mu" + formatSingle((float)visc) + "rho" +
           formatSingle(density));
}

INSTANTIATE_TEST_SUITE_P(Draws, WaterCrossCheckTest, ::testing::Range(0, 300));

// The inputs of totals case n, drawn from its own seed.
RunState drawTotals(int n) {
    Draw draw(247000u + static_cast<std::uint32_t>(n));
    RunState in{};
    in.gpm = draw(1, 5000, true);
    in.pipeIdIn = draw(0.5, 24, true);
    in.firstVelocityFps = draw(0.1, 30);
    in.sectionHeadLossFt = draw(-50, 300);
    in.totalHeadLossFt = draw(-50, 800);
    in.totalElevFt = draw(-100, 100);
    in.densityLbFt3 = draw(30, 90);
    // Fractions, percentages and exactly 1 for the efficiencies.
    const float effChoices[] = {draw(0.2, 1), draw(20, 100), 1.0f, draw(1, 1.5)};
    // The two indices run through the 16 pairings of efficiency kinds in 16 consecutive cases.
    // Case 6 takes exactly 1 for the pump and a percentage for the motor.
    in.pumpEffPct = effChoices[n % 4];
    in.motorEffPct = effChoices[(n / 4) % 4];
    in.newGpm = draw(0, 8000);
    return in;
}

struct ExpectedTotals {
    float velocityFps, velocityHeadFt, sectionHeadLossFt, systemPsi, horsepower, kwLoad, approxDynHead, approxPsi;
    LD approxHead;  // shown, never stored
};

ExpectedTotals independentTotals(const RunState& in) {
    ExpectedTotals e{};
    const LD d = in.pipeIdIn;
    e.velocityFps = (float)((LD)in.gpm * (LD)0.408f / (d * d));
    const LD v = e.velocityFps;
    // Zero when the run has one section, since both velocities are then the same, and negative
    // when the last section is slower: 2.51717 after 9.549469 ft/sec gives about -1.318 ft.
    e.velocityHeadFt = (float)((v * v - (LD)in.firstVelocityFps * (LD)in.firstVelocityFps) / (LD)64.4f);
    e.sectionHeadLossFt = (float)((LD)e.velocityHeadFt + (LD)in.sectionHeadLossFt);
    e.systemPsi = (float)((LD)in.densityLbFt3 * (LD)in.totalHeadLossFt / LD(144));
    // Above 1 the entry is read as a percentage: 75 becomes .75 and 1.5 becomes .015, while
    // exactly 1 stays 1.
    const LD pump = in.pumpEffPct > 1 ? (LD)in.pumpEffPct / LD(100) : (LD)in.pumpEffPct;
    const LD motor = in.motorEffPct > 1 ? (LD)in.motorEffPct / LD(100) : (LD)in.motorEffPct;
    e.horsepower = (float)(((LD)in.totalHeadLossFt + (LD)e.velocityHeadFt) * (LD)in.gpm * (LD)in.densityLbFt3 /
                           (pump * LD(247000) * motor));
    e.kwLoad = (float)((LD)0.746f * (LD)e.horsepower);
    const LD q = in.gpm, q2 = in.newGpm;
    // Only the head that is not elevation grows with the square of the flow. With 54.60888 ft in
    // total, 25 ft of it elevation, doubling the flow gives 4 * 29.60888 = 118.4355, and 143.4355
    // ft with the elevation added back.
    e.approxDynHead = (float)((q2 * q2) * ((LD)in.totalHeadLossFt - (LD)in.totalElevFt) / (q * q));
    e.approxHead = (LD)in.totalElevFt + (LD)e.approxDynHead;
    e.approxPsi = (float)((LD)in.densityLbFt3 * e.approxHead / LD(144));
    return e;
}

class TotalsCrossCheckTest : public CrossCheckTest, public ::testing::WithParamInterface<int> {};

TEST_P(TotalsCrossCheckTest, TotalsPowerAndNewFlowAgreeBitForBit) {
    const RunState in = drawTotals(GetParam());
    runState() = in;
    // The order matters: the power formula needs the velocity head, which the drawn record leaves
    // at 0 until the totals have been shown.
    ASSERT_EQ(runToEnd([] {
                  showSystemTotals();
                  computePumpPower();
                  estimateNewFlow();
              }),
              -1);

    const ExpectedTotals e = independentTotals(in);
    EXPECT_EQ(runState().velocityFps, e.velocityFps);
    EXPECT_EQ(runState().velocityHeadFt, e.velocityHeadFt);
    // By now this field holds the drawn section head plus the velocity head, not the drawn value.
    EXPECT_EQ(runState().sectionHeadLossFt, e.sectionHeadLossFt);
    EXPECT_EQ(runState().systemPsi, e.systemPsi);
    EXPECT_EQ(runState().horsepower, e.horsepower);
    EXPECT_EQ(runState().kwLoad, e.kwLoad);
    EXPECT_EQ(runState().approxDynHead, e.approxDynHead);
    EXPECT_EQ(runState().approxPsi, e.approxPsi);
    expectAt(19, 40, "Horsepower=" + formatSingle(e.horsepower));
    // The approximate head has no field to compare, so it is checked on the screen and,
    // indirectly, through approxPsi.
    expectAt(22, 40, "Approx head loss=" + formatSingle(shown(e.approxHead)));
    record("totals " + std::to_string(GetParam()) + " gpm=" + hex(in.gpm) + " hTot=" + hex(in.totalHeadLossFt) +
           " dzTot=" + hex(in.totalElevFt) + " pump=" + hex(in.pumpEffPct) + " motor=" + hex(in.motorEffPct) + " | hp" +
           formatSingle(e.horsepower) + "approx" + formatSingle(shown(e.approxHead)));
}

INSTANTIATE_TEST_SUITE_P(Draws, TotalsCrossCheckTest, ::testing::Range(0, 300));

}  // namespace
