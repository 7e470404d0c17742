// The converged Colebrook law (--friction colebrook) against reference
// values computed independently here with MPFR at 256 bits: the fixed point
// of 1/sqrt(f) = -2 log10(e/D / 3.7 + 2.51/(Re sqrt(f))) found by iterating
// far beyond any float's precision, from the same stored relative roughness
// and Reynolds number and the same float constants 3.7 and 2.51, then
// rounded to a float as the program stores it. Smooth, rough and
// transitional points; the default law stays as it was to the last digit
// (the worked dialogues' tests) and is the one used when none is chosen.
#include <gtest/gtest.h>

#include <string>

#include "calc/friction_law.h"
#include "calc/section_hydraulics.h"
#include "console/float_fault.h"
#include "tests/calc_dialogue.h"
#include "tests/own_console.h"

#if PIPEHEAD_HAVE_MPFR
#include <mpfr.h>
#endif

namespace {

// A section whose Reynolds number is its flow: viscosity 50.6 cP, density
// 1 lb/ft3, 1 in inside diameter.
RunState sectionAt(float relRoughness, float reynolds) {
    RunState s;
    s.pipeIdIn = 1;
    s.viscosityCp = 50.6f;
    s.densityLbFt3 = 1;
    s.gpm = reynolds;
    s.relRoughness = relRoughness;
    s.totalLengthFt = 100;
    return s;
}

#if PIPEHEAD_HAVE_MPFR

struct Reference {
    float invSqrtFfTurb;   // 1/sqrt(fT), as stored
    float invSqrtF;        // the converged 1/sqrt(f), as stored
    float frictionFactor;  // (1 / that float)^2, as stored
};

Reference colebrookByMpfr(float relRoughness, float reynolds) {
    constexpr mpfr_prec_t kBits = 256;
    mpfr_t rr, re, factor, term, x, next, t;
    for (mpfr_ptr v : {rr, re, factor, term, x, next, t}) mpfr_init2(v, kBits);
    mpfr_set_flt(rr, relRoughness, MPFR_RNDN);
    mpfr_set_flt(re, reynolds, MPFR_RNDN);
    mpfr_set_ui(t, 10, MPFR_RNDN);
    mpfr_log(t, t, MPFR_RNDN);
    mpfr_ui_div(factor, 2, t, MPFR_RNDN);           // 2 / ln 10
    mpfr_div_d(term, rr, double(3.7f), MPFR_RNDN);  // e/D / 3.7 (the float 3.7)
    mpfr_log(x, term, MPFR_RNDN);
    mpfr_mul(x, x, factor, MPFR_RNDN);
    mpfr_neg(x, x, MPFR_RNDN);  // 1/sqrt(fT)
    Reference r{};
    r.invSqrtFfTurb = mpfr_get_flt(x, MPFR_RNDN);
    for (int i = 0; i < 2000; ++i) {  // a contraction: far past 256 bits
        mpfr_mul_d(t, x, double(2.51f), MPFR_RNDN);
        mpfr_div(t, t, re, MPFR_RNDN);
        mpfr_add(t, t, term, MPFR_RNDN);
        mpfr_log(t, t, MPFR_RNDN);
        mpfr_mul(t, t, factor, MPFR_RNDN);
        mpfr_neg(next, t, MPFR_RNDN);
        const bool same = mpfr_equal_p(next, x) != 0;
        mpfr_set(x, next, MPFR_RNDN);
        if (same) break;
    }
    r.invSqrtF = mpfr_get_flt(x, MPFR_RNDN);
    mpfr_set_flt(t, r.invSqrtF, MPFR_RNDN);
    mpfr_ui_div(t, 1, t, MPFR_RNDN);
    mpfr_sqr(t, t, MPFR_RNDN);
    r.frictionFactor = mpfr_get_flt(t, MPFR_RNDN);
    for (mpfr_ptr v : {rr, re, factor, term, x, next, t}) mpfr_clear(v);
    return r;
}

struct Point {
    const char* name;
    float relRoughness;
    float reynolds;
};

const Point kPoints[] = {
    {"SmoothTubingHighRe", 6e-5f, 1e6f},
    {"SmoothTubingMidRe", 6e-5f, 1e5f},
    {"VerySmoothVeryHighRe", 1e-7f, 1e8f},
    {"SteelWorkedRun", 5.866e-4f, 157598.4f},
    {"RoughHighRe", 0.05f, 1e7f},
    {"RoughLowRe", 0.01f, 5000},
    {"TransitionalAt2000", 8.7083e-4f, 2000},
    {"TransitionalSmooth", 6e-5f, 2789.933f},
    {"TransitionalRough", 0.02f, 3000},
    {"SmoothTubingLowTurbulent", 1e-6f, 4000},
};

class ConvergedColebrook : public WithOwnConsole, public ::testing::WithParamInterface<Point> {};

TEST_P(ConvergedColebrook, EqualsTheMpfrReference) {
    const Point& p = GetParam();
    RunState s = sectionAt(p.relRoughness, p.reynolds);
    ASSERT_EQ(computeSectionAside(s, FrictionLaw::kColebrook), 0);
    ASSERT_EQ(s.reynolds, p.reynolds);
    ASSERT_EQ(s.laminar, 0);
    const Reference want = colebrookByMpfr(p.relRoughness, p.reynolds);
    EXPECT_EQ(s.invSqrtFfTurb, want.invSqrtFfTurb);
    EXPECT_EQ(s.invSqrtFNext, want.invSqrtF) << "the last iterate, stored";
    EXPECT_EQ(s.frictionFactor, want.frictionFactor);
    EXPECT_LE(s.relChange, 1e-15f) << "converged";
}

INSTANTIATE_TEST_SUITE_P(Points, ConvergedColebrook, ::testing::ValuesIn(kPoints),
                         [](const auto& info) { return std::string(info.param.name); });

// The screen shows the converged factor with the law chosen, and the rows
// after it follow from it.
class ColebrookOnScreen : public CalcTest {};

TEST_F(ColebrookOnScreen, TheWorkedFirstSectionShowsTheConvergedFactor) {
    run_->friction = FrictionLaw::kColebrook;  // the run's own law
    typeWorkedFirstSection();
    ASSERT_EQ(runProgram(), 0);
    const Reference want = colebrookByMpfr(runState().relRoughness, runState().reynolds);
    EXPECT_EQ(runState().frictionFactor, want.frictionFactor);
    expectAt(4, 40, "Reynolds Number= 134975 ");
    expectAt(7, 40, "Pipe friction factor=" + formatSingle(want.frictionFactor));
    expectAt(7, 40, "Pipe friction factor= .0211294 ");
    RunState aside = runState();  // the same rows worked out again off the screen
    aside.totalHeadLossFt = aside.totalElevFt = 0;
    ASSERT_EQ(computeSectionAside(aside, FrictionLaw::kColebrook), 0);
    expectAt(8, 40, "K piping=" + formatSingle(aside.kPiping));
    expectAt(11, 40, "Piping head loss (ft)=" + formatSingle(aside.pipingHeadLossFt));
    EXPECT_EQ(aside.totalHeadLossFt, runState().totalHeadLossFt);
}

#endif  // PIPEHEAD_HAVE_MPFR

// Below a Reynolds number of 2000 both laws give 64/Re.
class FrictionLaws : public WithOwnConsole {};

TEST_F(FrictionLaws, LaminarIsTheSameByBoth) {
    for (FrictionLaw law : {FrictionLaw::kOnePass, FrictionLaw::kColebrook}) {
        RunState s = sectionAt(8.7e-4f, 1999.99f);
        ASSERT_EQ(computeSectionAside(s, law), 0);
        EXPECT_EQ(s.laminar, 1);
        EXPECT_EQ(formatSingle(s.frictionFactor), " 3.200016E-2 ");
    }
}

// Off the screen a fault is the work's own: it is returned, and the run's
// pending fault stays as it was.
TEST_F(FrictionLaws, AFaultAsideLeavesTheRunsPendingFaultAlone) {
    clearFloatFault();
    RunState zeroFlow = sectionAt(8.7e-4f, 0);
    EXPECT_EQ(computeSectionAside(zeroFlow, FrictionLaw::kColebrook), kFaultDivide);
    EXPECT_EQ(pendingFloatFault(), kNoFault);
    recordFloatFault(kFaultOverflow);
    RunState zeroRoughness = sectionAt(0, 1e5f);
    EXPECT_EQ(computeSectionAside(zeroRoughness, FrictionLaw::kOnePass), kFaultInvalid);
    EXPECT_EQ(pendingFloatFault(), kFaultOverflow);
    clearFloatFault();
}

TEST_F(FrictionLaws, OnePassIsTheDefaultAndTheNamesAreTheOptions) {
    EXPECT_EQ(::Run().friction, FrictionLaw::kOnePass);
    EXPECT_EQ(frictionLawName(FrictionLaw::kOnePass), "one-pass");
    EXPECT_EQ(frictionLawName(FrictionLaw::kColebrook), "colebrook");
}

}  // namespace
