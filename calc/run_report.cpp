#include "calc/run_report.h"

#include <algorithm>

#include "calc/formulas.h"
#include "calc/numeric.h"
#include "calc/section_hydraulics.h"
#include "console/console.h"

using numeric::Ext;
using namespace numeric;

namespace {

ReportValue number(std::string name, Ext value, std::string unit = {}, bool fifteenDigits = false) {
    return {std::move(name), reportNumber(value, fifteenDigits), std::move(unit), false};
}
ReportValue word(std::string name, std::string value) { return {std::move(name), std::move(value), {}, true}; }

std::string lawPrefix(FrictionLaw law) { return law == FrictionLaw::kOnePass ? "one_pass_" : "colebrook_"; }

// A section as the screen showed it at its end, and the other law's
// factors and piping head loss, worked out again by that law.
ReportValues sectionValues(const RunState& r, FrictionLaw law) {
    const bool water = r.fluidIsWater == 1;
    ReportValues v = {
        number("pipe_id_in", r.pipeIdIn, "in"),
        number("total_length_ft", r.totalLengthFt, "ft"),
        number("total_kff", r.totalKff),
        number("total_specific_k", r.totalSpecK),
        number("gpm", r.gpm, "gpm"),
        number("equipment_head_ft", r.equipHeadFt, "ft"),
        number("elevation_change_ft", r.elevChangeFt, "ft"),
        number("roughness_ft", r.roughnessFt, "ft"),
        number("relative_roughness", r.relRoughness),
        word("fluid", water ? "water" : "other"),
    };
    if (water) v.push_back(number("water_temperature_f", r.waterTempF, "F"));
    v.push_back(number("viscosity_cp", r.viscosityCp, "cP"));
    v.push_back(number("density_lb_ft3", r.densityLbFt3, "lb/ft3"));
    v.push_back(number("reynolds_number", r.reynolds));
    v.push_back(word("regime", r.laminar == 1 ? "laminar" : "turbulent"));
    Ext fT;
    asideFromTheRun([&] { fT = formulas::fullyTurbulentFf(r); });
    v.push_back(number("fully_turbulent_ff", fT, {}, true));
    v.push_back(number("friction_factor", r.frictionFactor));
    v.push_back(number("k_piping", r.kPiping));
    v.push_back(number("section_k", r.sectionK));
    v.push_back(number("velocity_ft_s", r.velocityFps, "ft/s"));
    v.push_back(number("piping_head_loss_ft", r.pipingHeadLossFt, "ft"));
    v.push_back(number("section_head_loss_ft", r.sectionHeadLossFt, "ft"));

    const FrictionLaw other = otherFrictionLaw(law);
    RunState s = r;
    Ext otherFT;
    const int fault = computeSectionAside(s, other);
    asideFromTheRun([&] { otherFT = formulas::fullyTurbulentFf(s); });
    const std::string prefix = lawPrefix(other);
    if (fault != 0) {
        for (const char* name : {"fully_turbulent_ff", "friction_factor", "piping_head_loss_ft"})
            v.push_back({prefix + name, "null", std::string(name) == "piping_head_loss_ft" ? "ft" : "", false});
    } else {
        v.push_back(number(prefix + "fully_turbulent_ff", otherFT, {}, true));
        v.push_back(number(prefix + "friction_factor", s.frictionFactor));
        v.push_back(number(prefix + "piping_head_loss_ft", s.pipingHeadLossFt, "ft"));
    }
    return v;
}

ReportValues pumpValues(const RunState& r) {
    ReportValues v = {number("pump_efficiency_typed", r.pumpEffPct)};
    if (r.pumpEffPct == 0) return v;
    Ext pump, motor, hydraulic, shaft;
    asideFromTheRun([&] {
        pump = formulas::efficiencyFraction(r.pumpEffPct, formulas::efficiencyIsPercent(r.pumpEffPct));
        motor = formulas::efficiencyFraction(r.motorEffPct, formulas::efficiencyIsPercent(r.motorEffPct));
        hydraulic = formulas::horsepower(r, exact(1), exact(1));
        shaft = formulas::horsepower(r, pump, exact(1));
    });
    v.push_back(number("motor_efficiency_typed", r.motorEffPct));
    v.push_back(number("pump_efficiency", pump));
    v.push_back(number("motor_efficiency", motor));
    v.push_back(number("hydraulic_power_hp", hydraulic, "hp"));
    v.push_back(number("shaft_power_hp", shaft, "hp"));
    v.push_back(number("motor_input_hp", r.horsepower, "hp"));
    v.push_back(number("load_kw", r.kwLoad, "kW"));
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
    std::stable_sort(points.begin(), points.end(),
                     [](const CurvePoint& a, const CurvePoint& b) { return a.gpm < b.gpm; });
    std::vector<CurvePoint> merged;
    for (const CurvePoint& p : points) {
        if (!merged.empty() && merged.back().gpm == p.gpm) {
            merged.back().design = merged.back().design || p.design;
            merged.back().estimate = merged.back().estimate || p.estimate;
        } else {
            merged.push_back(p);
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
            fault = fault ? fault : asideFromTheRun([&] {
                const Ext ratio = div(ext(p.gpm), ext(design));
                s.gpm = store(ext(section.gpm) * ratio);
                s.equipHeadFt = store(ext(section.equipHeadFt) * sq(ratio));
            });
            s.totalHeadLossFt = run.totalHeadLossFt;
            s.totalElevFt = run.totalElevFt;
            s.firstVelocityFps = run.firstVelocityFps;
            const int own = computeSectionAside(s, law);
            fault = fault ? fault : own;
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
        RunState estimate = c.totalsRecord;
        estimate.approxDynHead = store(formulas::approxDynamicHead(estimate, p.gpm));
        approx = formulas::approxHead(estimate);
    });
    p.fault = fault ? fault : after;
    p.headFt = run.totalHeadLossFt;
    p.psi = psi;
    p.pumpHeadFt = pumpHead;
    p.approxHeadFt = approx;
    p.values = {number("gpm", p.gpm, "gpm")};
    if (p.fault != 0) {
        p.values.push_back({"error", std::to_string(p.fault), {}, false});
        return;
    }
    p.values.push_back(number("head_ft", p.headFt, "ft"));
    p.values.push_back(number("psi", p.psi, "psi"));
    p.values.push_back(number("pump_head_ft", p.pumpHeadFt, "ft"));
    p.values.push_back(number("approx_head_ft", p.approxHeadFt, "ft"));
}

}  // namespace

std::string reportNumber(Ext value, bool fifteenDigits) {
    if (!isfinite(value)) return "null";
    std::string t = fifteenDigits ? formatDouble(value) : formatSingle(value);
    t.erase(t.find_last_not_of(' ') + 1);
    t.erase(0, t.find_first_not_of(' '));
    if (t.rfind(".", 0) == 0) t.insert(0, "0");
    if (t.rfind("-.", 0) == 0) t.insert(1, "0");
    return t;
}

std::vector<CurvePoint> systemCurve(const ReportCalculation& calculation, FrictionLaw law) {
    std::vector<CurvePoint> points = curveFlows(calculation);
    for (CurvePoint& p : points) workOutPoint(p, calculation, law);
    return points;
}

bool collectReport(RunReport& report, RunMoment moment, const RunState& r) {
    switch (moment) {
        case RunMoment::kSectionStarts:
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
        case RunMoment::kTotalsComplete: {
            if (report.calculations.empty()) return false;
            ReportCalculation& c = report.calculations.back();
            if (!c.totalsShown) {
                c.totalsShown = true;
                c.totalsRecord = r;
                c.totals = {number("velocity_head_ft", r.velocityHeadFt, "ft"),
                            number("total_head_loss_ft", r.totalHeadLossFt, "ft"),
                            number("system_psi", r.systemPsi, "psi")};
                c.pump = pumpValues(r);
            } else {
                ReportEstimate e;
                e.gpm = r.newGpm;
                asideFromTheRun([&] { e.approxHeadFt = formulas::approxHead(r); });
                e.values = {number("gpm", r.newGpm, "gpm"), number("approx_head_ft", e.approxHeadFt, "ft"),
                            number("psi", r.approxPsi, "psi")};
                c.estimates.push_back(std::move(e));
            }
            c.curve = systemCurve(c, report.friction);
            return true;
        }
    }
    return false;
}

void endReport(RunReport& report, int status, bool inputEnded) {
    if (status != 0)
        report.ended = "error report " + std::to_string(status);
    else
        report.ended = inputEnded ? "end of input" : "F10 or Ctrl+Break";
}
