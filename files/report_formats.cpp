/*
 * Turns a run's report into the text of a JSON, CSV or SVG file, with reportText choosing the
 * writer. Each writer appends to one growing string and keeps nothing between calls, so a report
 * can be written again at any stage of the run. JSON and CSV copy the values as the text the
 * report holds. The plot places its points from the numeric fields instead: frameOf fits the axes
 * to the curves, and the resulting Frame turns flow and head into picture coordinates for axes and
 * marks alike.
 */
#include "files/report_formats.h"

#include <cmath>
#include <initializer_list>

namespace {

// Appends the parts in order (one call, however many parts: the page's
// share of these writers stays small).
void put(std::string& out, std::initializer_list<std::string_view> parts) {
    // A part may view a temporary, such as the result of fixed(), which lives until the caller's
    // statement ends. It must not view out itself, whose buffer can move as it grows.
    for (std::string_view p : parts) out += p;
}

// Bytes from 0x80 up pass through, so UTF-8 text stays as it is.
void putJsonString(std::string& out, std::string_view s) {
    out += '"';
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            put(out, {"\\u00"});
            out += "0123456789abcdef"[c >> 4];
            out += "0123456789abcdef"[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    out += '"';
}

// The opening brace goes where the text stands; indent is that of the line holding it, used for
// the closing brace, and the members go two spaces deeper. Units are not written here, only in the
// CSV.
void putJsonObject(std::string& out, const ReportValues& values, std::string_view indent) {
    out += '{';
    for (std::size_t i = 0; i < values.size(); ++i) {
        const ReportValue& v = values[i];
        put(out, {i ? ",\n" : "\n", indent, "  "});
        putJsonString(out, v.name);
        out += ": ";
        // Anything not marked as a word goes in unquoted, so its text must already be valid JSON,
        // such as a number or null.
        if (v.word)
            putJsonString(out, v.value);
        else
            out += v.value;
    }
    if (!values.empty()) put(out, {"\n", indent});
    out += '}';
}

// The values argument is a function that picks the ReportValues out of an item, which lets
// sections, estimates and curve points share this code. An empty list comes out as [] on one line.
template <class List, class Values>
void putJsonArray(std::string& out, const List& list, Values values, std::string_view indent) {
    out += '[';
    const std::string inner = std::string(indent) + "  ";
    bool first = true;
    for (const auto& item : list) {
        put(out, {first ? "\n" : ",\n", inner});
        first = false;
        putJsonObject(out, values(item), inner);
    }
    if (!first) put(out, {"\n", indent});
    out += ']';
}

// Quotes only a field that needs it, doubling the quotes inside: 2" pipe becomes "2"" pipe".
void putCsvField(std::string& out, std::string_view s) {
    if (s.find_first_of(",\"\r\n") == std::string_view::npos) {
        out += s;
        return;
    }
    out += '"';
    for (char c : s) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

// Writes a row for each value, beginning at index from. The kind is not passed through
// putCsvField, so it must hold no comma or quote.
void putCsvRows(std::string& out, std::string_view kind, int calculation, std::string_view section,
                const ReportValues& values, std::size_t from = 0) {
    const std::string n = std::to_string(calculation);
    for (std::size_t i = from; i < values.size(); ++i) {
        const ReportValue& v = values[i];
        put(out, {kind, ",", n, ","});
        putCsvField(out, section);
        out += ',';
        putCsvField(out, v.name);
        out += ',';
        // An unquoted null means no value and leaves the field empty; a word that happens to read
        // "null" is kept.
        putCsvField(out, v.value == "null" && !v.word ? std::string_view() : std::string_view(v.value));
        out += ',';
        putCsvField(out, v.unit);
        out += "\r\n";
    }
}

// ---------------------------------------------------------------- the plot

double powerOfTen(int e) {
    double p = 1;
    for (; e > 0; --e) p *= 10;
    for (; e < 0; ++e) p /= 10;
    return p;
}

// Round steps of 1, 2 or 5 times a power of ten, about `count` of them
// across `span`.
double tickStep(double span, int count) {
    // Written as a negation so that a NaN span, like a zero or negative one, also gets the step 1.
    if (!(span > 0)) return 1;
    const double raw = span / count;
    // The largest power of ten not above the raw step. A span of 730 in 8 parts gives 91.25, so
    // the power is 10; 10, 20 and 50 are too small and the step becomes 100.
    const double power = powerOfTen(static_cast<int>(std::floor(std::log10(raw))));
    for (double m : {1.0, 2.0, 5.0})
        if (m * power >= raw) return m * power;
    return 10 * power;
}

// `v` with `decimals` places (0 to 6), rounded, without printf's floating
// point.
std::string fixed(double v, int decimals = 1) {
    // Works on a whole number of the last place: 12.34 with one decimal is 123, split into 12 and
    // 3. Halves round away from zero.
    const long long scale = static_cast<long long>(powerOfTen(decimals));
    const long long n = std::llround(std::fabs(v) * static_cast<double>(scale));
    std::string out;
    // A value that rounds to zero gets no minus: -0.04 gives 0.0. A tick that should be 0 but is a
    // hair below it through added-up steps is thus labelled 0.
    if (v < 0 && n != 0) out += '-';
    out += std::to_string(n / scale);
    if (decimals > 0) {
        // Adding the scale keeps leading zeros: for 3.05 with two decimals the rest 5 becomes 105,
        // of which "05" is used.
        const std::string fraction = std::to_string(n % scale + scale);  // "1" and the places
        out += '.';
        out.append(fraction, 1, std::string::npos);
    }
    return out;
}

// A tick's label: as few decimals as the step needs.
std::string tickLabel(double v, double step) {
    int decimals = 0;
    // Stops at the first power of ten that makes the step whole: 20 needs no decimals, 0.5 needs
    // one. The tolerance absorbs binary rounding, and the limit of 6 is what fixed() takes.
    while (decimals < 6 && std::fabs(step * powerOfTen(decimals) - std::round(step * powerOfTen(decimals))) > 1e-9)
        ++decimals;
    return fixed(v, decimals);
}

// Eight colours apart on screen and on paper; a ninth calculation takes the
// first again (the legend still names each by its design flow).
std::string colourOf(int n) {
    static constexpr const char* kColours[] = {"#1f4e9c", "#b5442a", "#2c7a3d", "#7a3d8c",
                                               "#8c6d1f", "#0f7f86", "#c2185b", "#555555"};
    // Calculations count from 1; n must not be 0, which would index before the table.
    return kColours[(n - 1) % 8];
}

// The axis ranges and their mapping onto the picture. The plot area is 720 - 80 - 24 = 616 wide
// and 480 - 48 - 64 = 368 high. Each top must lie above its bottom, or the mapping divides by
// zero; frameOf sees to that.
struct Frame {
    static constexpr double kWidth = 720, kHeight = 480, kLeft = 80, kRight = 24, kTop = 48, kBottom = 64;
    static constexpr double kPlotW = kWidth - kLeft - kRight, kPlotH = kHeight - kTop - kBottom;
    // The legend's rows start below the flow axis's title; the picture grows
    // down to hold them all.
    static constexpr double kLegendTop = kHeight + 14, kLegendRow = 18;
    double qTop = 1, qBottom = 0, hTop = 1, hBottom = 0, qStep = 1, hStep = 1;
    double xAt(double q) const { return kLeft + (q - qBottom) / (qTop - qBottom) * kPlotW; }
    // Picture coordinates grow downwards, so the head is measured from the top: hTop lands at 48
    // and hBottom at 416.
    double yAt(double h) const { return kTop + (hTop - h) / (hTop - hBottom) * kPlotH; }
    std::string x(double q) const { return fixed(xAt(q)); }
    std::string y(double h) const { return fixed(yAt(h)); }
};

Frame frameOf(const RunReport& report) {
    // The flow axis takes in 0; a flow below it (a re-estimate typed as -50)
    // widens it to the left. The head axis is the data's range on round
    // ticks, taking in 0 only where the heads span it or come within their
    // own span of it: a run 200 ft down is drawn from -240 to -140, not
    // flattened against a 0 far above it.
    double maxQ = 0, minQ = 0, maxH = -HUGE_VAL, minH = HUGE_VAL;
    // Both curves count towards the head range, so the quick estimate stays inside the axes too.
    // Points marked as faults are left out here as they are in the drawing.
    for (const ReportCalculation& c : report.calculations) {
        for (const CurvePoint& p : c.curve) {
            if (p.fault) continue;
            maxQ = std::fmax(maxQ, double(p.gpm));
            minQ = std::fmin(minQ, double(p.gpm));
            for (double h : {double(p.headFt), double(p.approxHeadFt)}) {
                maxH = std::fmax(maxH, h);
                minH = std::fmin(minH, h);
            }
        }
    }
    // The starting values are still crossed when no point was taken, and infinities must not reach
    // the step calculation.
    if (minH > maxH) minH = maxH = 0;  // nothing drawn
    // Heads from 40 to 100 start at 0, as 40 is within their span of 60; heads from 200 to 240
    // keep their own range.
    if (minH > 0 && minH <= maxH - minH) minH = 0;
    if (maxH < 0 && -maxH <= maxH - minH) maxH = 0;
    Frame f;
    f.qStep = tickStep(maxQ - minQ, 8);
    // With all heads equal there is no span, so their size sets the step, taken as at least 1: a
    // level 50 ft gives a step of 10 and an axis from 50 to 60.
    f.hStep = tickStep(maxH > minH ? maxH - minH : std::fmax(std::fabs(maxH), 1), 6);
    // At least one step above 0, so the axis has width even when no flow is positive. A largest
    // flow of 730 with steps of 100 ends it at 800.
    f.qTop = std::fmax(f.qStep, std::ceil(maxQ / f.qStep) * f.qStep);
    f.qBottom = std::floor(minQ / f.qStep) * f.qStep;
    f.hBottom = std::floor(minH / f.hStep) * f.hStep;
    // The same guarantee for heads: one step above the bottom at the least.
    f.hTop = std::fmax(f.hBottom + f.hStep, std::ceil(maxH / f.hStep) * f.hStep);
    return f;
}

void putAxes(std::string& s, const Frame& f) {
    const std::string left = fixed(Frame::kLeft), right = fixed(Frame::kLeft + Frame::kPlotW), top = fixed(Frame::kTop),
                      bottom = fixed(Frame::kTop + Frame::kPlotH);
    s += "<g stroke=\"#d0d0d0\" stroke-width=\"1\">\n";
    // The extra half step keeps the last line when repeated addition has carried q slightly past
    // qTop. The other tick loops do the same, so lines and labels match.
    for (double q = f.qBottom; q <= f.qTop + f.qStep / 2; q += f.qStep)
        put(s, {"<line x1=\"", f.x(q), "\" y1=\"", top, "\" x2=\"", f.x(q), "\" y2=\"", bottom, "\"/>\n"});
    for (double h = f.hBottom; h <= f.hTop + f.hStep / 2; h += f.hStep)
        put(s, {"<line x1=\"", left, "\" y1=\"", f.y(h), "\" x2=\"", right, "\" y2=\"", f.y(h), "\"/>\n"});
    s += "</g>\n<g fill=\"#000000\">\n";
    const std::string below = fixed(Frame::kTop + Frame::kPlotH + 18), leftOf = fixed(Frame::kLeft - 8);
    for (double q = f.qBottom; q <= f.qTop + f.qStep / 2; q += f.qStep)
        put(s,
            {"<text x=\"", f.x(q), "\" y=\"", below, "\" text-anchor=\"middle\">", tickLabel(q, f.qStep), "</text>\n"});
    // The 4 added to the height moves the text's baseline down, which centres the digits on their
    // grid line.
    for (double h = f.hBottom; h <= f.hTop + f.hStep / 2; h += f.hStep)
        put(s, {"<text x=\"", leftOf, "\" y=\"", fixed(f.yAt(h) + 4), "\" text-anchor=\"end\">", tickLabel(h, f.hStep),
                "</text>\n"});
    const std::string middle = fixed(Frame::kTop + Frame::kPlotH / 2);
    // The head title turns about its own anchor point, so its y appears twice; changing only one
    // would swing it out of place.
    put(s, {"<text x=\"", fixed(Frame::kLeft + Frame::kPlotW / 2), "\" y=\"", fixed(Frame::kHeight - 16),
            "\" text-anchor=\"middle\">Flow (gpm)</text>\n", "<text x=\"20\" y=\"", middle,
            "\" text-anchor=\"middle\" transform=\"rotate(-90 20 ", middle, ")\">Head (ft)</text>\n</g>\n",
            "<rect x=\"", left, "\" y=\"", top, "\" width=\"", fixed(Frame::kPlotW), "\" height=\"",
            fixed(Frame::kPlotH), "\" fill=\"none\" stroke=\"#000000\"/>\n"});
}

// One calculation's curves and marks.
void putCalculation(std::string& s, const Frame& f, const ReportCalculation& c, int n) {
    const std::string colour = colourOf(n), number = std::to_string(n);
    // Both paths grow in one pass over the same points, so they cover the same flows.
    std::string solid, dashed;
    for (const CurvePoint& p : c.curve) {
        // A fault leaves no gap: the next good point continues the line from the last one. The
        // path's M goes to the first good point, wherever it stands in the curve.
        if (p.fault) continue;
        put(solid, {solid.empty() ? "M" : " L", f.x(p.gpm), " ", f.y(p.headFt)});
        put(dashed, {dashed.empty() ? "M" : " L", f.x(p.gpm), " ", f.y(double(p.approxHeadFt))});
    }
    put(s, {"<g fill=\"none\" stroke=\"", colour, "\" stroke-width=\"2\">\n<path d=\"", solid, "\"><title>calculation ",
            number, ": head worked out at each flow</title></path>\n<path d=\"", dashed,
            "\" stroke-dasharray=\"7 5\"><title>calculation ", number, ": quick estimate</title></path>\n</g>\n"});
    // Marks come after the lines because SVG paints in order, and they must lie on top.
    for (const CurvePoint& p : c.curve) {
        if (p.fault || !p.design) continue;
        // The tooltip uses the report's own text, so it reads as in the other formats. It relies
        // on the first two values being the flow and the head; keep that order when adding values.
        put(s, {"<circle cx=\"", f.x(p.gpm), "\" cy=\"", f.y(p.headFt), "\" r=\"5\" fill=\"", colour,
                "\"><title>design point: ", p.values[0].value, " gpm, ", p.values[1].value, " ft</title></circle>\n"});
    }
    for (const ReportEstimate& e : c.estimates) {
        // Half of the 9-wide square is taken off each way to centre it on the point.
        put(s, {"<rect x=\"", fixed(f.xAt(e.gpm) - 4.5), "\" y=\"", fixed(f.yAt(double(e.approxHeadFt)) - 4.5),
                "\" width=\"9\" height=\"9\" fill=\"#ffffff\" stroke=\"", colour,
                "\" stroke-width=\"2\"><title>re-estimate: ", e.values[0].value, " gpm, ", e.values[1].value,
                " ft</title></rect>\n"});
    }
}

// One entry of the legend: a line (dashed or not), a dot or a square at
// `x`, its text after it.
void putKey(std::string& s, double x, double y, std::string_view mark, std::string_view colour, std::string_view text) {
    // The y given is the text's baseline; the mark is centred 4 above it, about the middle of the
    // letters.
    const std::string cy = fixed(y - 4);
    if (mark == "dot") {
        put(s, {"<circle cx=\"", fixed(x + 14), "\" cy=\"", cy, "\" r=\"5\" fill=\"", colour, "\"/>"});
    } else if (mark == "square") {
        // The centre is x + 14, as for the dot and the middle of the 28-long line: 14 - 4.5 = 9.5
        // across, and -4 - 4.5 = -8.5 up.
        put(s, {"<rect x=\"", fixed(x + 9.5), "\" y=\"", fixed(y - 8.5),
                "\" width=\"9\" height=\"9\" fill=\"#ffffff\" stroke=\"", colour, "\" stroke-width=\"2\"/>"});
    } else {
        // Any other mark is a line: thick for swatch, broken for dashed, plain for the rest.
        put(s, {"<line x1=\"", fixed(x), "\" y1=\"", cy, "\" x2=\"", fixed(x + 28), "\" y2=\"", cy, "\" stroke=\"",
                colour, "\" stroke-width=\"", mark == "swatch" ? "4" : "2", "\"",
                mark == "dashed" ? " stroke-dasharray=\"7 5\"" : "", "/>"});
    }
    put(s, {"<text x=\"", fixed(x + 34), "\" y=\"", fixed(y), "\">", text, "</text>\n"});
}

// The legend, below the axes and never over the curves: the kinds of line
// and mark once, in black, then each calculation by its colour and its
// design flow, two to a row. Its texts have room at 12 px in a wide
// sans-serif (about 0.6 em a character, as DejaVu Sans): nothing on their
// row starts before they end.
void putLegend(std::string& s, const RunReport& report) {
    // The columns start at 80 and at 80 + 308 = 388.
    const double left = Frame::kLeft, second = Frame::kLeft + Frame::kPlotW / 2;
    double y = Frame::kLegendTop;
    s += "<g id=\"legend\" font-size=\"12\" fill=\"#000000\">\n";
    putKey(s, left, y, "solid", "#000000", "worked out at each flow");
    putKey(s, second, y, "dashed", "#000000", "quick estimate (scaled by flow squared)");
    y += Frame::kLegendRow;
    putKey(s, left, y, "dot", "#000000", "design point");
    putKey(s, second, y, "square", "#000000", "re-estimate");
    // Two counts: n includes calculations without a curve, so number and colour agree with
    // putCalculation's, while shown counts only those listed and decides the column, leaving no
    // holes.
    int n = 0, shown = 0;
    for (const ReportCalculation& c : report.calculations) {
        ++n;
        if (c.curve.empty()) continue;
        std::string text = "calculation " + std::to_string(n);
        for (const CurvePoint& p : c.curve)
            if (p.design) text += ": design " + p.values[0].value + " gpm";
        // An even count begins a new row, the first included, which takes the list below the two
        // rows of line and mark kinds.
        if (shown % 2 == 0) y += Frame::kLegendRow;
        putKey(s, shown % 2 == 0 ? left : second, y, "swatch", colourOf(n), text);
        ++shown;
    }
    s += "</g>\n";
}

}  // namespace

std::string reportJson(const RunReport& report) {
    // PIPEHEAD_VERSION is joined to its neighbours as the code is compiled, so it must be a string
    // literal, and it is not escaped.
    std::string out = "{\n  \"program\": \"pipehead\",\n  \"version\": \"" PIPEHEAD_VERSION "\",\n  \"friction\": ";
    putJsonString(out, frictionLawName(report.friction));
    out += ",\n  \"ended\": ";
    // The report is also written while the run goes on; null then says that no ending has been
    // recorded.
    if (report.ended.empty())
        out += "null";
    else
        putJsonString(out, report.ended);
    out += ",\n  \"calculations\": [";
    bool first = true;
    const std::string_view in = "      ";
    for (const ReportCalculation& c : report.calculations) {
        put(out, {first ? "\n" : ",\n", "    {\n", in, "\"complete\": ", c.totalsShown ? "true" : "false", ",\n", in,
                  "\"sections\": "});
        first = false;
        // The return type is spelled out as a reference here and below; without it each lambda
        // would return a copy of the values.
        putJsonArray(
            out, c.sections, [](const ReportValues& v) -> const ReportValues& { return v; }, in);
        put(out, {",\n", in, "\"totals\": "});
        // null marks totals not reached yet, unlike an empty object; the pump is treated likewise.
        if (c.totalsShown)
            putJsonObject(out, c.totals, in);
        else
            out += "null";
        put(out, {",\n", in, "\"pump\": "});
        if (c.pumpShown)
            putJsonObject(out, c.pump, in);
        else
            out += "null";
        put(out, {",\n", in, "\"estimates\": "});
        putJsonArray(
            out, c.estimates, [](const ReportEstimate& e) -> const ReportValues& { return e.values; }, in);
        put(out, {",\n", in, "\"curve\": "});
        putJsonArray(
            out, c.curve, [](const CurvePoint& p) -> const ReportValues& { return p.values; }, in);
        put(out, {"\n", "    }"});
    }
    // Without calculations the bracket closes on its own line's end, giving [].
    out += report.calculations.empty() ? "]\n}\n" : "\n  ]\n}\n";
    return out;
}

std::string reportCsv(const RunReport& report) {
    std::string out = "kind,calculation,section,name,value,unit\r\n";
    int n = 0;
    for (const ReportCalculation& c : report.calculations) {
        ++n;
        // Sections are numbered from 1, as are calculations and estimates.
        for (std::size_t i = 0; i < c.sections.size(); ++i)
            putCsvRows(out, "section", n, std::to_string(i + 1), c.sections[i]);
        // A calculation still being entered gives its section rows only; the rest waits for the
        // totals.
        if (!c.totalsShown) continue;
        putCsvRows(out, "totals", n, "", c.totals);
        putCsvRows(out, "pump", n, "", c.pump);
        for (std::size_t i = 0; i < c.estimates.size(); ++i)
            putCsvRows(out, "estimate", n, std::to_string(i + 1), c.estimates[i].values);
        // A curve point is identified by its flow: the first value fills the section column, and
        // the rows start at the second so it is not repeated. Each point must therefore have at
        // least one value.
        for (const CurvePoint& p : c.curve) putCsvRows(out, "curve", n, p.values.front().value, p.values, 1);
    }
    return out;
}

std::string reportSvg(const RunReport& report) {
    const Frame f = frameOf(report);
    const std::string law(frictionLawName(report.friction));
    int curves = 0;
    for (const ReportCalculation& c : report.calculations) curves += c.curve.empty() ? 0 : 1;
    // One row for each two curves, rounded up, and one for the second row of kinds, with 12 left
    // below. Three curves give 494 + 3 * 18 + 12 = 560, the last text standing at 548. Keep this
    // in step with putLegend, or the picture cuts off its rows.
    const std::string height = fixed(Frame::kLegendTop + ((curves + 1) / 2 + 1) * Frame::kLegendRow + 12, 0);
    std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    put(s,
        {"<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"720\" height=\"", height, "\" viewBox=\"0 0 720 ", height,
         "\" font-family=\"sans-serif\" font-size=\"13\">\n<title>System curve: head against flow (pipehead, friction ",
         law, ")</title>\n<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n<text x=\"", fixed(Frame::kLeft),
         "\" y=\"28\" font-size=\"16\" fill=\"#000000\">System curve (friction ", law, ")</text>\n"});
    // The grid is drawn first so that the curves lie over it.
    putAxes(s, f);
    int n = 0;
    for (const ReportCalculation& c : report.calculations) {
        // Counted before the test for a curve, as in putLegend, so a calculation without one still
        // uses up its number and colour.
        ++n;
        if (!c.curve.empty()) putCalculation(s, f, c, n);
    }
    putLegend(s, report);
    s += "</svg>\n";
    return s;
}

std::string reportText(const RunReport& report, ReportKind kind) {
    switch (kind) {
        case ReportKind::kJson: return reportJson(report);
        case ReportKind::kCsv: return reportCsv(report);
        case ReportKind::kSvg: return reportSvg(report);
    }
    // Reached only by a value outside the enumeration; the text is then empty.
    return {};
}
