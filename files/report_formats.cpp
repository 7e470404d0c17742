#include "files/report_formats.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

std::string jsonString(std::string_view s) {
    std::string out = "\"";
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char e[8];
            std::snprintf(e, sizeof e, "\\u%04x", c);
            out += e;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

std::string jsonObject(const ReportValues& values, std::string_view indent) {
    std::string out = "{";
    bool first = true;
    for (const ReportValue& v : values) {
        out += first ? "\n" : ",\n";
        first = false;
        out += std::string(indent) + "  " + jsonString(v.name) + ": " + (v.word ? jsonString(v.value) : v.value);
    }
    return out + (values.empty() ? "}" : "\n" + std::string(indent) + "}");
}

template <class List, class Values>
std::string jsonArray(const List& list, Values values, std::string_view indent) {
    if (list.empty()) return "[]";
    std::string out = "[";
    bool first = true;
    for (const auto& item : list) {
        out += first ? "\n" : ",\n";
        first = false;
        out += std::string(indent) + "  " + jsonObject(values(item), std::string(indent) + "  ");
    }
    return out + "\n" + std::string(indent) + "]";
}

std::string csvField(std::string_view s) {
    if (s.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(s);
    std::string out = "\"";
    for (char c : s) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

void csvRows(std::string& out, std::string_view kind, int calculation, std::string_view section,
             const ReportValues& values) {
    for (const ReportValue& v : values) {
        out += csvField(kind) + "," + std::to_string(calculation) + "," + csvField(section) + "," + csvField(v.name) +
               "," + csvField(v.value == "null" && !v.word ? "" : v.value) + "," + csvField(v.unit) + "\r\n";
    }
}

// ---------------------------------------------------------------- the plot

// Round steps of 1, 2 or 5 times a power of ten, about `count` of them
// across [0, top].
double tickStep(double top, int count) {
    if (!(top > 0)) return 1;
    const double raw = top / count;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (double m : {1.0, 2.0, 5.0, 10.0})
        if (m * power >= raw) return m * power;
    return 10 * power;
}

std::string fixed(double v, int decimals = 1) {
    char t[40];
    std::snprintf(t, sizeof t, "%.*f", decimals, v);
    return t;
}

// A tick's label: as few decimals as the step needs.
std::string tickLabel(double v, double step) {
    int decimals = 0;
    while (decimals < 6 &&
           std::fabs(step * std::pow(10.0, decimals) - std::round(step * std::pow(10.0, decimals))) > 1e-9)
        ++decimals;
    return fixed(v, decimals);
}

constexpr const char* kColours[] = {"#1f4e9c", "#b5442a", "#2c7a3d", "#7a3d8c", "#8c6d1f"};

}  // namespace

std::string reportJson(const RunReport& report) {
    std::string out = "{\n  \"program\": \"pipehead\",\n  \"version\": \"" PIPEHEAD_VERSION "\",\n";
    out += "  \"friction\": " + jsonString(frictionLawName(report.friction)) + ",\n";
    out += "  \"ended\": " + (report.ended.empty() ? std::string("null") : jsonString(report.ended)) + ",\n";
    out += "  \"calculations\": [";
    bool first = true;
    for (const ReportCalculation& c : report.calculations) {
        out += first ? "\n" : ",\n";
        first = false;
        const std::string in = "      ";
        out += "    {\n";
        out += in + "\"complete\": " + (c.totalsShown ? "true" : "false") + ",\n";
        out += in + "\"sections\": " +
               jsonArray(
                   c.sections, [](const ReportValues& v) { return v; }, in) +
               ",\n";
        out += in + "\"totals\": " + (c.totalsShown ? jsonObject(c.totals, in) : "null") + ",\n";
        out += in + "\"pump\": " + (c.totalsShown ? jsonObject(c.pump, in) : "null") + ",\n";
        out += in + "\"estimates\": " +
               jsonArray(
                   c.estimates, [](const ReportEstimate& e) { return e.values; }, in) +
               ",\n";
        out += in + "\"curve\": " +
               jsonArray(
                   c.curve, [](const CurvePoint& p) { return p.values; }, in) +
               "\n";
        out += "    }";
    }
    out += report.calculations.empty() ? "]\n}\n" : "\n  ]\n}\n";
    return out;
}

std::string reportCsv(const RunReport& report) {
    std::string out = "kind,calculation,section,name,value,unit\r\n";
    int n = 0;
    for (const ReportCalculation& c : report.calculations) {
        ++n;
        for (std::size_t i = 0; i < c.sections.size(); ++i)
            csvRows(out, "section", n, std::to_string(i + 1), c.sections[i]);
        if (!c.totalsShown) continue;
        csvRows(out, "totals", n, "", c.totals);
        csvRows(out, "pump", n, "", c.pump);
        for (std::size_t i = 0; i < c.estimates.size(); ++i)
            csvRows(out, "estimate", n, std::to_string(i + 1), c.estimates[i].values);
        for (const CurvePoint& p : c.curve) {
            ReportValues rest(p.values.begin() + 1, p.values.end());  // the gpm stands in `section`
            csvRows(out, "curve", n, p.values.front().value, rest);
        }
    }
    return out;
}

std::string reportSvg(const RunReport& report) {
    constexpr double kWidth = 720, kHeight = 480, kLeft = 80, kRight = 24, kTop = 48, kBottom = 64;
    const double plotW = kWidth - kLeft - kRight, plotH = kHeight - kTop - kBottom;
    double maxQ = 0, maxH = 0, minH = 0;
    for (const ReportCalculation& c : report.calculations) {
        for (const CurvePoint& p : c.curve) {
            if (p.fault) continue;
            maxQ = std::max(maxQ, double(p.gpm));
            for (double h : {double(p.headFt), double(p.approxHeadFt)}) {
                maxH = std::max(maxH, h);
                minH = std::min(minH, h);
            }
        }
    }
    const double qStep = tickStep(maxQ, 8), hStep = tickStep(maxH - minH, 6);
    const double qTop = std::max(qStep, std::ceil(maxQ / qStep) * qStep);
    const double hTop = std::max(hStep, std::ceil(maxH / hStep) * hStep);
    const double hBottom = std::floor(minH / hStep) * hStep;
    auto x = [&](double q) { return kLeft + q / qTop * plotW; };
    auto y = [&](double h) { return kTop + (hTop - h) / (hTop - hBottom) * plotH; };

    std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    s += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + fixed(kWidth, 0) + "\" height=\"" + fixed(kHeight, 0) +
         "\" viewBox=\"0 0 " + fixed(kWidth, 0) + " " + fixed(kHeight, 0) +
         "\" font-family=\"sans-serif\" font-size=\"13\">\n";
    s += "<title>System curve: head against flow (pipehead, friction " + std::string(frictionLawName(report.friction)) +
         ")</title>\n";
    s += "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
    s += "<text x=\"" + fixed(kLeft) + "\" y=\"28\" font-size=\"16\" fill=\"#000000\">System curve (friction " +
         std::string(frictionLawName(report.friction)) + ")</text>\n";
    // Grid and ticks.
    s += "<g stroke=\"#d0d0d0\" stroke-width=\"1\">\n";
    for (double q = 0; q <= qTop + qStep / 2; q += qStep)
        s += "<line x1=\"" + fixed(x(q)) + "\" y1=\"" + fixed(kTop) + "\" x2=\"" + fixed(x(q)) + "\" y2=\"" +
             fixed(kTop + plotH) + "\"/>\n";
    for (double h = hBottom; h <= hTop + hStep / 2; h += hStep)
        s += "<line x1=\"" + fixed(kLeft) + "\" y1=\"" + fixed(y(h)) + "\" x2=\"" + fixed(kLeft + plotW) + "\" y2=\"" +
             fixed(y(h)) + "\"/>\n";
    s += "</g>\n<g fill=\"#000000\">\n";
    for (double q = 0; q <= qTop + qStep / 2; q += qStep)
        s += "<text x=\"" + fixed(x(q)) + "\" y=\"" + fixed(kTop + plotH + 18) + "\" text-anchor=\"middle\">" +
             tickLabel(q, qStep) + "</text>\n";
    for (double h = hBottom; h <= hTop + hStep / 2; h += hStep)
        s += "<text x=\"" + fixed(kLeft - 8) + "\" y=\"" + fixed(y(h) + 4) + "\" text-anchor=\"end\">" +
             tickLabel(h, hStep) + "</text>\n";
    s += "<text x=\"" + fixed(kLeft + plotW / 2) + "\" y=\"" + fixed(kHeight - 16) +
         "\" text-anchor=\"middle\">Flow (gpm)</text>\n";
    s += "<text x=\"20\" y=\"" + fixed(kTop + plotH / 2) + "\" text-anchor=\"middle\" transform=\"rotate(-90 20 " +
         fixed(kTop + plotH / 2) + ")\">Head (ft)</text>\n</g>\n";
    s += "<rect x=\"" + fixed(kLeft) + "\" y=\"" + fixed(kTop) + "\" width=\"" + fixed(plotW) + "\" height=\"" +
         fixed(plotH) + "\" fill=\"none\" stroke=\"#000000\"/>\n";

    int n = 0;
    double legendY = kTop + 16;
    for (const ReportCalculation& c : report.calculations) {
        ++n;
        if (c.curve.empty()) continue;
        const std::string colour = kColours[(n - 1) % 5];
        std::string solid, dashed;
        for (const CurvePoint& p : c.curve) {
            if (p.fault) continue;
            solid += (solid.empty() ? "M" : " L") + fixed(x(p.gpm)) + " " + fixed(y(p.headFt));
            dashed += (dashed.empty() ? "M" : " L") + fixed(x(p.gpm)) + " " + fixed(y(double(p.approxHeadFt)));
        }
        s += "<g fill=\"none\" stroke=\"" + colour + "\" stroke-width=\"2\">\n";
        s += "<path d=\"" + solid + "\"><title>calculation " + std::to_string(n) +
             ": head worked out at each flow</title></path>\n";
        s += "<path d=\"" + dashed + "\" stroke-dasharray=\"7 5\"><title>calculation " + std::to_string(n) +
             ": quick estimate</title></path>\n</g>\n";
        for (const CurvePoint& p : c.curve) {
            if (p.fault || !p.design) continue;
            s += "<circle cx=\"" + fixed(x(p.gpm)) + "\" cy=\"" + fixed(y(p.headFt)) + "\" r=\"5\" fill=\"" + colour +
                 "\"><title>design point: " + p.values[0].value + " gpm, " + p.values[1].value +
                 " ft</title></circle>\n";
        }
        for (const ReportEstimate& e : c.estimates) {
            s += "<rect x=\"" + fixed(x(e.gpm) - 4.5) + "\" y=\"" + fixed(y(double(e.approxHeadFt)) - 4.5) +
                 "\" width=\"9\" height=\"9\" fill=\"#ffffff\" stroke=\"" + colour +
                 "\" stroke-width=\"2\"><title>re-estimate: " + e.values[0].value + " gpm, " + e.values[1].value +
                 " ft</title></rect>\n";
        }
        const std::string lx = fixed(kLeft + 12), lx2 = fixed(kLeft + 40), tx = fixed(kLeft + 46);
        s += "<g font-size=\"12\" fill=\"#000000\">\n";
        s += "<line x1=\"" + lx + "\" y1=\"" + fixed(legendY) + "\" x2=\"" + lx2 + "\" y2=\"" + fixed(legendY) +
             "\" stroke=\"" + colour + "\" stroke-width=\"2\"/><text x=\"" + tx + "\" y=\"" + fixed(legendY + 4) +
             "\">calculation " + std::to_string(n) + ": worked out at each flow</text>\n";
        legendY += 16;
        s += "<line x1=\"" + lx + "\" y1=\"" + fixed(legendY) + "\" x2=\"" + lx2 + "\" y2=\"" + fixed(legendY) +
             "\" stroke=\"" + colour + "\" stroke-width=\"2\" stroke-dasharray=\"7 5\"/><text x=\"" + tx + "\" y=\"" +
             fixed(legendY + 4) + "\">quick estimate (friction and equipment by flow squared)</text>\n";
        legendY += 16;
        s += "<circle cx=\"" + fixed(kLeft + 26) + "\" cy=\"" + fixed(legendY) + "\" r=\"5\" fill=\"" + colour +
             "\"/><text x=\"" + tx + "\" y=\"" + fixed(legendY + 4) + "\">design point</text>\n<rect x=\"" +
             fixed(kLeft + 120) + "\" y=\"" + fixed(legendY - 4.5) +
             "\" width=\"9\" height=\"9\" fill=\"#ffffff\" stroke=\"" + colour + "\" stroke-width=\"2\"/><text x=\"" +
             fixed(kLeft + 134) + "\" y=\"" + fixed(legendY + 4) + "\">re-estimate</text>\n</g>\n";
        legendY += 22;
    }
    s += "</svg>\n";
    return s;
}

std::string reportText(const RunReport& report, ReportKind kind) {
    switch (kind) {
        case ReportKind::kJson: return reportJson(report);
        case ReportKind::kCsv: return reportCsv(report);
        case ReportKind::kSvg: return reportSvg(report);
    }
    return {};
}
