/*
 * Builds the run's report from copies of its record, taken as the moments of the dialogue arrive.
 * Section records and the totals record are kept whole, because the system curve is later computed
 * from them by running the sections again at other flows. That extra work is done on copies and
 * inside asideFromTheRun or computeSectionAside, whose returned fault number goes into a curve
 * point or turns values into null. The curve needs the section records and the totals first, and
 * is rebuilt whole after each re-estimate.
 */
#include "calc/run_report.h"

#include <cstddef>

#include "calc/formulas.h"
#include "calc/numeric.h"
#include "calc/section_hydraulics.h"
#include "console/console.h"

using numeric::Ext;
using namespace numeric;

namespace {

// One value each: the adders are functions of their own, so that the
// many values of a section cost a call each.
void add(ReportValues& v, const char* name, Ext value, const char* unit = "", bool fifteenDigits = false) {
    v.push_back({name, reportNumber(value, fifteenDigits), unit, false});
}
void addWord(ReportValues& v, const char* name, const char* value) { v.push_back({name, value, "", true}); }

// A section as the screen showed it at its end, and the other law's
// factors and piping head loss, worked out again by that law.
ReportValues sectionValues(const RunState& r, FrictionLaw law) {
    // The flags are floats that hold exactly 0 or 1, so comparing with == is exact. The water
    // temperature is listed only for water, so the number of values differs between sections.
    const bool water = r.fluidIsWater == 1;
    ReportValues v;
    v.reserve(28);
    add(v, "pipe_id_in", r.pipeIdIn, "in");
    add(v, "total_length_ft", r.totalLengthFt, "ft");
    add(v, "total_kff", r.totalKff);
    add(v, "total_specific_k", r.totalSpecK);
    add(v, "gpm", r.gpm, "gpm");
    add(v, "equipment_head_ft", r.equipHeadFt, "ft");
    add(v, "elevation_change_ft", r.elevChangeFt, "ft");
    add(v, "roughness_ft", r.roughnessFt, "ft");
    add(v, "relative_roughness", r.relRoughness);
    addWord(v, "fluid", water ? "water" : "other");
    if (water) add(v, "water_temperature_f", r.waterTempF, "F");
    add(v, "viscosity_cp", r.viscosityCp, "cP");
    add(v, "density_lb_ft3", r.densityLbFt3, "lb/ft3");
    add(v, "reynolds_number", r.reynolds);
    addWord(v, "regime", r.laminar == 1 ? "laminar" : "turbulent");
    Ext fT;
    asideFromTheRun([&] { fT = formulas::fullyTurbulentFf(r); });
    add(v, "fully_turbulent_ff", fT, "", true);
    add(v, "friction_factor", r.frictionFactor);
    add(v, "k_piping", r.kPiping);
    add(v, "section_k", r.sectionK);
    add(v, "velocity_ft_s", r.velocityFps, "ft/s");
    add(v, "piping_head_loss_ft", r.pipingHeadLossFt, "ft");
    add(v, "section_head_loss_ft", r.sectionHeadLossFt, "ft");

    const FrictionLaw other = otherFrictionLaw(law);
    const bool colebrook = other == FrictionLaw::kColebrook;
    // A copy, because the computation overwrites its record and r must keep what the screen
    // showed. Only the factors and the piping head loss may be read from s: its running sums
    // started from totals that already include this section.
    RunState s = r;
    Ext otherFT;
    const int fault = computeSectionAside(s, other);
    asideFromTheRun([&] { otherFT = formulas::fullyTurbulentFf(s); });
    const Ext none = Ext::defaultNaN();  // reported as null
    // A fault under the other law makes all three of its values null together, while the values of
    // the run's own law above stay as they are.
    add(v, colebrook ? "colebrook_fully_turbulent_ff" : "one_pass_fully_turbulent_ff", fault ? none : otherFT, "",
        true);
    add(v, colebrook ? "colebrook_friction_factor" : "one_pass_friction_factor", fault ? none : Ext(s.frictionFactor));
    add(v, colebrook ? "colebrook_piping_head_loss_ft" : "one_pass_piping_head_loss_ft",
        fault ? none : Ext(s.pipingHeadLossFt), "ft");
    return v;
}

ReportValues pumpValues(const RunState& r) {
    ReportValues v;
    add(v, "pump_efficiency_typed", r.pumpEffPct);
    // At 0 the dialogue asks no motor efficiency and computes no power, so the fields read below
    // hold nothing belonging to this calculation.
    if (r.pumpEffPct == 0) return v;
    Ext pump, motor, hydraulic, shaft;
    asideFromTheRun([&] {
        pump = formulas::efficiencyFraction(r.pumpEffPct, formulas::efficiencyIsPercent(r.pumpEffPct));
        motor = formulas::efficiencyFraction(r.motorEffPct, formulas::efficiencyIsPercent(r.motorEffPct));
        // The same formula serves three powers: with both efficiencies 1 it gives the hydraulic
        // power, with only the motor's 1 the shaft power. The motor input is taken from the
        // record, as the run itself computed it.
        hydraulic = formulas::horsepower(r, exact(1), exact(1));
        shaft = formulas::horsepower(r, pump, exact(1));
    });
    add(v, "motor_efficiency_typed", r.motorEffPct);
    add(v, "pump_efficiency", pump);
    add(v, "motor_efficiency", motor);
    add(v, "hydraulic_power_hp", hydraulic, "hp");
    add(v, "shaft_power_hp", shaft, "hp");
    add(v, "motor_input_hp", r.horsepower, "hp");
    add(v, "load_kw", r.kwLoad, "kW");
    return v;
}

// The flows of the curve: 0 to 1.5 times the design flow in 16 equal
// steps, the design flow and the re-estimates', in order, each once.
std::vector<CurvePoint> curveFlows(const ReportCalculation& c) {
    const float design = c.totalsRecord.gpm;
    std::vector<CurvePoint> points;
    asideFromTheRun([&] {
        for (int i = 0; i <= 16; ++i) {
            CurvePoint p;
            // Computed at extended precision and rounded once. With a design flow of 100 the
            // points are 0, 9.375, 18.75 and so on up to 150 at i = 16. The design flow would fall
            // between i = 10 and i = 11, which is why it is added on its own below.
            p.gpm = store(div(exact(i) * single(1.5f) * ext(design), exact(16)));
            points.push_back(p);
        }
    });
    CurvePoint d;
    d.gpm = design;
    d.design = true;
    points.push_back(d);
    for (const ReportEstimate& e : c.estimates) {
        CurvePoint p;
        p.gpm = e.gpm;
        p.estimate = true;
        points.push_back(p);
    }
    // In order of flow, each flow once (a few dozen points: inserted one by
    // one, where a library sort would be most of this file in the page).
    std::vector<CurvePoint> merged;
    for (const CurvePoint& p : points) {
        std::size_t at = 0;
        while (at < merged.size() && merged[at].gpm < p.gpm) ++at;
        // Equality is exact, between stored floats. A re-estimate of 150 for a design flow of 100
        // meets the last grid point and only sets its estimate flag; one of 100 leaves a single
        // point with both flags set.
        if (at < merged.size() && merged[at].gpm == p.gpm) {
            merged[at].design = merged[at].design || p.design;
            merged[at].estimate = merged[at].estimate || p.estimate;
        } else {
            // Here at is the first position whose flow is not lower, so inserting there keeps
            // merged in ascending order.
            merged.insert(merged.begin() + static_cast<std::ptrdiff_t>(at), p);
        }
    }
    return merged;
}

// The run at flow p.gpm: every section again, in order, carrying the
// running sums as the screen's run does.
void workOutPoint(CurvePoint& p, const ReportCalculation& c, FrictionLaw law) {
    const float design = c.totalsRecord.gpm;
    RunState run;  // the running sums and the first velocity
    int fault = 0;
    // Dividing the flows would be possible here, but the section computation is skipped
    // altogether; run keeps a first velocity of 0, and the velocity head below is left at 0 too.
    if (p.gpm == 0) {
        // No flow, no Reynolds number: the elevations alone.
        fault = asideFromTheRun([&] {
            for (const RunState& section : c.sectionRecords) {
                run.elevChangeFt = section.elevChangeFt;
                run.totalElevFt = store(formulas::runningElevation(run));
            }
            run.totalHeadLossFt = run.totalElevFt;
        });
    } else {
        for (const RunState& section : c.sectionRecords) {
            RunState s = section;
            // Once a fault is set, later sections skip this scaling and their own faults are
            // ignored, so the point reports the first one met.
            fault = fault ? fault : asideFromTheRun([&] {
                const Ext ratio = div(ext(p.gpm), ext(design));
                // Each section scales its own flow, which may differ from the design flow. At 150
                // for a design flow of 100 the ratio is 1.5: a section at 80 gpm runs at 120, and
                // its equipment head of 4 ft becomes 9 ft.
                s.gpm = store(ext(section.gpm) * ratio);
                s.equipHeadFt = store(ext(section.equipHeadFt) * sq(ratio));
            });
            // The copied record holds the sums reached at the design flow. They are replaced by
            // the sums of this point's earlier sections before the section is computed, or heads
            // of two different flows would be mixed.
            s.totalHeadLossFt = run.totalHeadLossFt;
            s.totalElevFt = run.totalElevFt;
            s.firstVelocityFps = run.firstVelocityFps;
            const int own = computeSectionAside(s, law);
            fault = fault ? fault : own;
            // Carries the whole record on, so after the loop run holds the last section at this
            // flow together with the sums of them all.
            run = s;
        }
    }
    Ext pumpHead;
    Ext approx;
    float psi = 0;
    const int after = asideFromTheRun([&] {
        float velocityHead = 0;
        if (p.gpm != 0) velocityHead = store(formulas::velocityHead(run));
        psi = store(formulas::psiOf(c.totalsRecord, ext(run.totalHeadLossFt)));
        pumpHead = ext(run.totalHeadLossFt) + ext(velocityHead);
        // approxHead reads approxDynHead, so that field is stored first, in a copy that leaves the
        // calculation's totals record untouched for the next point.
        RunState estimate = c.totalsRecord;
        estimate.approxDynHead = store(formulas::approxDynamicHead(estimate, p.gpm));
        approx = formulas::approxHead(estimate);
    });
    // A fault in the sections comes before one in the closing work. The number fields below are
    // filled even then, so a reader of the point has to check fault first.
    p.fault = fault ? fault : after;
    p.headFt = run.totalHeadLossFt;
    p.psi = psi;
    p.pumpHeadFt = pumpHead;
    p.approxHeadFt = approx;
    p.values.clear();
    add(p.values, "gpm", p.gpm, "gpm");
    if (p.fault != 0) {
        add(p.values, "error", exact(p.fault));
        return;
    }
    add(p.values, "head_ft", p.headFt, "ft");
    add(p.values, "psi", p.psi, "psi");
    add(p.values, "pump_head_ft", p.pumpHeadFt, "ft");
    add(p.values, "approx_head_ft", p.approxHeadFt, "ft");
}

}  // namespace

std::string reportNumber(Ext value, bool fifteenDigits) {
    // JSON has no way to write an infinity or a NaN.
    if (!isfinite(value)) return "null";
    const std::string shown = fifteenDigits ? formatDouble(value) : formatSingle(value);
    std::string t;
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const char c = shown[i];
        if (c == ' ') continue;
        // A zero before a leading point: ".5" is 0.5, "-.5" is -0.5.
        if (c == '.' && (t.empty() || t == "-")) t += '0';
        t += c;
    }
    return t;
}

// Reads sectionRecords, totalsRecord and estimates, so these must be filled before the call. Every
// point starts from the stored records, never from its neighbour, so a fault at one flow does not
// spoil the others.
std::vector<CurvePoint> systemCurve(const ReportCalculation& calculation, FrictionLaw law) {
    std::vector<CurvePoint> points = curveFlows(calculation);
    for (CurvePoint& p : points) workOutPoint(p, calculation, law);
    return points;
}

bool collectReport(RunReport& report, RunMoment moment, const RunState& r) {
    switch (moment) {
        case RunMoment::kSectionStarts:
            // A calculation stays open until its totals are shown: the start of a second section
            // finds totalsShown false and adds to the same one, while a start after the totals
            // opens a new one.
            if (report.calculations.empty() || report.calculations.back().totalsShown)
                report.calculations.emplace_back();
            return false;
        case RunMoment::kSectionComplete: {
            if (report.calculations.empty()) report.calculations.emplace_back();
            ReportCalculation& c = report.calculations.back();
            c.sectionRecords.push_back(r);
            c.sections.push_back(sectionValues(r, report.friction));
            return true;
        }
        case RunMoment::kTotalsShown: {
            if (report.calculations.empty()) return false;
            ReportCalculation& c = report.calculations.back();
            c.totalsShown = true;
            c.totalsRecord = r;
            add(c.totals, "velocity_head_ft", r.velocityHeadFt, "ft");
            add(c.totals, "total_head_loss_ft", r.totalHeadLossFt, "ft");
            add(c.totals, "system_psi", r.systemPsi, "psi");
            // Comes after totalsRecord is set, since the curve takes its design flow from there.
            c.curve = systemCurve(c, report.friction);
            return true;
        }
        case RunMoment::kTotalsComplete: {
            if (report.calculations.empty() || !report.calculations.back().totalsShown) return false;
            ReportCalculation& c = report.calculations.back();
            // This moment comes before every "New gpm" question, so the first brings the pump's
            // values and each later one the re-estimate just made. Re-estimates of 120 and 150
            // give three calls: pump, 120, 150.
            if (!c.pumpShown) {
                // The first "New gpm": the pump's answers are in.
                c.pumpShown = true;
                c.pump = pumpValues(r);
                return true;
            }
            ReportEstimate e;
            e.gpm = r.newGpm;
            asideFromTheRun([&] { e.approxHeadFt = formulas::approxHead(r); });
            add(e.values, "gpm", r.newGpm, "gpm");
            add(e.values, "approx_head_ft", e.approxHeadFt, "ft");
            add(e.values, "psi", r.approxPsi, "psi");
            c.estimates.push_back(std::move(e));
            // The new estimate is already in the list, so the rebuilt curve includes its flow as a
            // marked point.
            c.curve = systemCurve(c, report.friction);
            return true;
        }
    }
    return false;
}

void endReport(RunReport& report, int status, bool inputEnded, bool byBreak) {
    // An error number takes precedence over the end of the input, and that over the break flag, so
    // byBreak matters only when status is 0 and the input had not ended.
    if (status != 0)
        report.ended = "error report " + std::to_string(status);
    else if (inputEnded)
        report.ended = "end of input";
    else
        report.ended = byBreak ? "Ctrl+Break" : "F10";
}
