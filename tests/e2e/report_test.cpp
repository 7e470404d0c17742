// --report FILE: the run as data, checked against the screens of the same
// run (the --record snapshots) value for value; the system curve at the
// design flow and against a replay with every flow scaled; what a report
// file that cannot be had, or a failed write, does. The JSON and SVG are
// parsed by real parsers in tests/packaging/report_check.sh.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/headless_run.h"
#include "tests/e2e/pty_session.h"
#include "tests/worked_dialogues.h"

namespace {

const std::string kF10(xterm::kF10);

// The worked two-section run with its pumping power and re-estimates at 150
// and 50 gpm, ended by F10 at "New gpm".
const std::string kRun = " " + std::string(kWorkedFirstSection) + "y\r" + std::string(kWorkedSecondSection) +
                         std::string(kWorkedPumping) + "y\r150\ry\r50\r" + kF10 + "n\r";

struct Row {
    std::string kind, calculation, section, name, value, unit;
};

// RFC 4180 as the report writes it: fields quoted only when they must be.
std::vector<Row> csvRows(const std::string& text, std::string& header) {
    std::vector<Row> rows;
    std::istringstream in(text);
    std::string line;
    bool first = true;
    while (std::getline(in, line)) {
        EXPECT_FALSE(line.empty() || line.back() != '\r') << "CRLF line ends";
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (first) {
            header = line;
            first = false;
            continue;
        }
        std::vector<std::string> f;
        std::string cur;
        bool quoted = false;
        for (std::size_t i = 0; i < line.size(); ++i) {
            const char c = line[i];
            if (quoted) {
                if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
                    cur += '"';
                    ++i;
                } else if (c == '"') {
                    quoted = false;
                } else {
                    cur += c;
                }
            } else if (c == '"') {
                quoted = true;
            } else if (c == ',') {
                f.push_back(cur);
                cur.clear();
            } else {
                cur += c;
            }
        }
        f.push_back(cur);
        EXPECT_EQ(f.size(), 6u) << line;
        if (f.size() == 6) rows.push_back({f[0], f[1], f[2], f[3], f[4], f[5]});
    }
    return rows;
}

// The snapshots of a record: caption, then the 25 lines.
struct Snapshot {
    std::string caption;
    std::vector<std::string> lines;
};
std::vector<Snapshot> snapshots(const std::string& record) {
    std::vector<Snapshot> all;
    std::istringstream in(record);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("== ", 0) == 0)
            all.push_back({line.substr(3), {}});
        else if (!all.empty())
            all.back().lines.push_back(line);
    }
    return all;
}

// A number as the screen shows it, as the report gives it: no sign blank,
// a zero before a leading point.
std::string asReported(std::string shown) {
    shown.erase(0, shown.find_first_not_of(' '));
    shown.erase(shown.find_last_not_of(' ') + 1);
    if (shown.rfind(".", 0) == 0) shown.insert(0, "0");
    if (shown.rfind("-.", 0) == 0) shown.insert(1, "0");
    return shown;
}

// Every "label value" the screen shows, by the report's name.
const std::map<std::string, std::string> kSectionLabels = {
    {"Total pipe length=", "total_length_ft"},
    {"Total K/ff=", "total_kff"},
    {"Total specific K =", "total_specific_k"},
    {"Pipe roughness coeff e=", "roughness_ft"},
    {"Viscosity, cPoise=", "viscosity_cp"},
    {"Weight Density, lb/ft3=", "density_lb_ft3"},
    {"Reynolds Number=", "reynolds_number"},
    {"Fully turbulent ff=", "fully_turbulent_ff"},
    {"Pipe friction factor=", "friction_factor"},
    {"K piping=", "k_piping"},
    {"Section K=", "section_k"},
    {"Velocity (ft/sec)=", "velocity_ft_s"},
    {"Piping head loss (ft)=", "piping_head_loss_ft"},
    {"Section Head Loss (ft)= ", "section_head_loss_ft"},
};

std::map<std::string, std::string> shownValues(const Snapshot& s, const std::map<std::string, std::string>& labels,
                                               int fromRow = 1, int toRow = 25) {
    std::map<std::string, std::string> values;
    for (int row = fromRow; row <= toRow && row <= static_cast<int>(s.lines.size()); ++row) {
        const std::string& l = s.lines[static_cast<std::size_t>(row - 1)];
        for (const std::string& half :
             {l.substr(0, std::min<std::size_t>(l.size(), 39)), l.size() > 39 ? l.substr(39) : std::string()}) {
            for (const auto& [label, name] : labels)
                if (half.rfind(label, 0) == 0) values[name] = asReported(half.substr(label.size()));
        }
    }
    return values;
}

std::map<std::string, std::string> reported(const std::vector<Row>& rows, const std::string& kind,
                                            const std::string& section) {
    std::map<std::string, std::string> values;
    for (const Row& r : rows)
        if (r.kind == kind && r.calculation == "1" && r.section == section) values[r.name] = r.value;
    return values;
}

TEST(Report, EveryValueTheScreenShowsWithTheScreensDigits) {
    ScratchDir dir;
    const std::string record = dir.file("run.txt"), csv = dir.file("run.csv");
    const ProgramRun run = runHeadless(kRun, {"--record", record, "--report", csv});
    ASSERT_EQ(run.status, 0) << run.err;
    std::string header;
    const std::vector<Row> rows = csvRows(readFile(csv), header);
    EXPECT_EQ(header, "kind,calculation,section,name,value,unit");
    const std::vector<Snapshot> snaps = snapshots(readFile(record));
    ASSERT_EQ(snaps.size(), 6u);  // 2 sections, the totals, 2 re-estimates, the end
    for (int section = 1; section <= 2; ++section) {
        const auto shown = shownValues(snaps[static_cast<std::size_t>(section - 1)], kSectionLabels);
        const auto got = reported(rows, "section", std::to_string(section));
        // Section 2 keeps the pipe type and the temperature: no roughness,
        // viscosity or density on its screen.
        ASSERT_EQ(shown.size(), kSectionLabels.size() - (section == 2 ? 3 : 0)) << "section " << section;
        for (const auto& [name, value] : shown) EXPECT_EQ(got.at(name), value) << "section " << section << " " << name;
        EXPECT_EQ(got.at("regime"), "turbulent");
        EXPECT_EQ(got.at("gpm"), "100");
    }
    // Section 2's screen also shows the totals, then the pump.
    const auto totals = shownValues(snaps[2],
                                    {{"Velocity head (ft)=", "velocity_head_ft"},
                                     {"Total head loss (ft)=", "total_head_loss_ft"},
                                     {"System delta (psi)=", "system_psi"}},
                                    13, 15);
    EXPECT_EQ(totals, reported(rows, "totals", ""));
    const auto pump = shownValues(snaps[2], {{"Horsepower=", "motor_input_hp"}, {"Kw load=", "load_kw"}}, 19, 20);
    const auto gotPump = reported(rows, "pump", "");
    for (const auto& [name, value] : pump) EXPECT_EQ(gotPump.at(name), value) << name;
    EXPECT_EQ(gotPump.at("pump_efficiency_typed"), "0.8");
    EXPECT_EQ(gotPump.at("motor_efficiency_typed"), "0.9");
    // 1.870183 hp into the motor, 0.9 of it at the pump's shaft, 0.8 of
    // that into the water.
    EXPECT_EQ(gotPump.at("motor_input_hp"), "1.870183");
    EXPECT_EQ(gotPump.at("shaft_power_hp"), "1.683164");
    EXPECT_EQ(gotPump.at("hydraulic_power_hp"), "1.346532");
    for (int e = 1; e <= 2; ++e) {
        const auto shown =
            shownValues(snaps[static_cast<std::size_t>(2 + e)],
                        {{"Approx head loss=", "approx_head_ft"}, {"System delta (psi)=", "psi"}}, 22, 23);
        const auto got = reported(rows, "estimate", std::to_string(e));
        for (const auto& [name, value] : shown) EXPECT_EQ(got.at(name), value) << "estimate " << e << " " << name;
        EXPECT_EQ(got.at("gpm"), e == 1 ? "150" : "50");
    }
}

// The curve: the flows, the design point equal to the screen's totals, and
// the point at 150 gpm equal to the run replayed at 1.5 times every flow
// (section 2 keeps the same gpm) and 2.25 times its 10 ft of equipment head.
TEST(Report, TheSystemCurveIsTheRunWorkedOutAgainAtEachFlow) {
    ScratchDir dir;
    const std::string csv = dir.file("run.csv");
    const ProgramRun run = runHeadless(kRun, {"--report", csv});
    ASSERT_EQ(run.status, 0) << run.err;
    std::string header;
    const std::vector<Row> rows = csvRows(readFile(csv), header);
    std::map<std::string, std::map<std::string, std::string>> curve;
    std::vector<std::string> flows;
    for (const Row& r : rows) {
        if (r.kind != "curve") continue;
        if (curve.find(r.section) == curve.end()) flows.push_back(r.section);
        curve[r.section][r.name] = r.value;
    }
    const std::vector<std::string> want = {"0",     "9.375",   "18.75",  "28.125",  "37.5",  "46.875", "50",
                                           "56.25", "65.625",  "75",     "84.375",  "93.75", "100",    "103.125",
                                           "112.5", "121.875", "131.25", "140.625", "150"};
    EXPECT_EQ(flows, want);
    const auto totals = reported(rows, "totals", "");
    EXPECT_EQ(curve["100"]["head_ft"], totals.at("total_head_loss_ft"));
    EXPECT_EQ(curve["100"]["psi"], totals.at("system_psi"));
    EXPECT_EQ(curve["100"]["approx_head_ft"], totals.at("total_head_loss_ft"));
    EXPECT_EQ(curve["0"]["head_ft"], "25") << "the elevation changes alone";
    EXPECT_EQ(curve["150"]["approx_head_ft"], reported(rows, "estimate", "1").at("approx_head_ft"));
    EXPECT_EQ(curve["50"]["approx_head_ft"], reported(rows, "estimate", "2").at("approx_head_ft"));

    const std::string scaled =
        " 2.067\r100\r\r\r\r150\r\r\rs\ry\r60\ry\r4.026\r250\r\r68\r\r0.5\r\ry\r22.5\r25\ry\ry\r" +
        std::string(kWorkedPumping) + kF10 + "n\r";
    const ProgramRun replay = runHeadless(scaled);
    ASSERT_EQ(replay.status, 0) << replay.err;
    auto shownAt = [&](const std::string& label) {
        const std::size_t at = replay.out.find(label);
        EXPECT_NE(at, std::string::npos) << label;
        const std::size_t end = replay.out.find('\n', at);
        return asReported(replay.out.substr(at + label.size(), end - at - label.size()));
    };
    EXPECT_EQ(curve["150"]["head_ft"], shownAt("Total head loss (ft)="));
    EXPECT_EQ(curve["150"]["psi"], shownAt("System delta (psi)="));
    const double pumpHead = std::stod(shownAt("Total head loss (ft)=")) + std::stod(shownAt("Velocity head (ft)="));
    EXPECT_NEAR(std::stod(curve["150"]["pump_head_ft"]), pumpHead, 1e-4);
}

// The other law's factors in every section: with colebrook in use, the
// one-pass ones are those the default run shows.
TEST(Report, EachSectionGivesTheOtherLaw) {
    ScratchDir dir;
    const std::string plain = dir.file("plain.csv"), exact = dir.file("exact.csv");
    ASSERT_EQ(runHeadless(kRun, {"--report", plain}).status, 0);
    ASSERT_EQ(runHeadless(kRun, {"--friction", "colebrook", "--report", exact}).status, 0);
    std::string header;
    const auto onePass = csvRows(readFile(plain), header), colebrook = csvRows(readFile(exact), header);
    for (const char* s : {"1", "2"}) {
        const auto a = reported(onePass, "section", s), b = reported(colebrook, "section", s);
        EXPECT_EQ(b.at("one_pass_friction_factor"), a.at("friction_factor"));
        EXPECT_EQ(b.at("one_pass_fully_turbulent_ff"), a.at("fully_turbulent_ff"));
        EXPECT_EQ(b.at("one_pass_piping_head_loss_ft"), a.at("piping_head_loss_ft"));
        EXPECT_EQ(a.at("colebrook_friction_factor"), b.at("friction_factor"));
        EXPECT_EQ(a.at("colebrook_piping_head_loss_ft"), b.at("piping_head_loss_ft"));
        EXPECT_EQ(b.count("colebrook_friction_factor"), 0u);
    }
}

// A file is written at each moment: a run that ends in the middle of its
// second section has the first one, and says how it ended.
TEST(Report, IsWrittenAtEachMomentAndSaysHowTheRunEnded) {
    ScratchDir dir;
    const std::string json = dir.file("run.json");
    const ProgramRun run = runHeadless(" " + std::string(kWorkedFirstSection) + "y\r4.026\r", {"--report", json});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string text = readFile(json);
    EXPECT_NE(text.find("\"ended\": \"end of input\""), std::string::npos) << text;
    EXPECT_NE(text.find("\"complete\": false"), std::string::npos) << text;
    EXPECT_NE(text.find("\"pipe_id_in\": 2.067"), std::string::npos) << text;
    EXPECT_EQ(text.find("4.026"), std::string::npos) << "a section is there once complete";
    const ProgramRun error = runHeadless(" 0\r100\r\r\r\r100\r\r\rs\r", {"--report", json});
    EXPECT_EQ(error.status, 11);
    EXPECT_NE(readFile(json).find("\"ended\": \"error report 11\""), std::string::npos);
    // The two keys that end a run are told apart, as the record does not.
    const std::string started = " " + std::string(kWorkedFirstSection) + "y\r";
    for (const auto& [keys, ended] : {std::pair{started + kF10 + "4.026\r", "F10"},
                                      std::pair{started + "4.0" + std::string(xterm::kCtrlBreak), "Ctrl+Break"}}) {
        ASSERT_EQ(runHeadless(keys, {"--report", json}).status, 0);
        EXPECT_NE(readFile(json).find("\"ended\": \"" + std::string(ended) + "\""), std::string::npos) << ended;
    }
}

// The totals are on the screen before the pumping questions: a run ended
// there (F10 at "Pump efficiency", or a motor efficiency of 0, error 11)
// has a complete calculation with its totals and curve, and no pump.
TEST(Report, TheTotalsShownBeforeThePumpAreComplete) {
    ScratchDir dir;
    const std::string csv = dir.file("run.csv");
    const std::string section = " " + std::string(kWorkedFirstSection) + "n\r";
    for (const std::string& end : {kF10 + "\r", std::string("0.8\r0\r")}) {
        const ProgramRun run = runHeadless(section + end, {"--report", csv});
        ASSERT_NE(run.out.find("System delta (psi)="), std::string::npos) << run.out;
        std::string header;
        const std::vector<Row> rows = csvRows(readFile(csv), header);
        const auto totals = reported(rows, "totals", "");
        EXPECT_EQ(totals.size(), 3u) << "status " << run.status;
        EXPECT_EQ(totals.count("total_head_loss_ft"), 1u);
        EXPECT_EQ(reported(rows, "pump", "").size(), 0u);
        std::size_t curve = 0;
        for (const Row& r : rows) curve += r.kind == "curve" && r.name == "head_ft";
        EXPECT_EQ(curve, 18u) << "0 to 1.5 times the flow in 16 steps, and the design flow";
    }
    const std::string json = dir.file("run.json");
    ASSERT_EQ(runHeadless(section + kF10 + "\r", {"--report", json}).status, 0);
    const std::string text = readFile(json);
    EXPECT_NE(text.find("\"complete\": true"), std::string::npos) << text;
    EXPECT_NE(text.find("\"pump\": null"), std::string::npos) << text;
}

struct BadReport {
    const char* name;
    std::vector<std::string> args;  // "@" stands for the scratch folder
    const char* says;
};

class BadReports : public ::testing::TestWithParam<BadReport> {};

TEST_P(BadReports, AreRefusedWithStatus2BeforeAnythingIsDrawn) {
    ScratchDir dir;
    const std::string folder = dir.file("");
    ::mkfifo((folder + "fifo.json").c_str(), 0600);
    writeFile(folder + "run.txt", "");
    writeFile(folder + "ans.json", "");
    writeFile(folder + "kept.svg", "kept\n");
    ::mkdir((folder + "dir.svg").c_str(), 0700);
    ::symlink("/dev/null", (folder + "null.csv").c_str());
    std::vector<std::string> args;
    for (std::string a : GetParam().args) {
        if (a.find('@') != std::string::npos) a.replace(a.find('@'), 1, folder);
        args.push_back(a);
    }
    const ProgramRun run = runHeadless(" " + std::string(kWorkedFirstSection), args);
    EXPECT_EQ(run.status, 2) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find(GetParam().says), std::string::npos) << run.err;
    EXPECT_EQ(readFile(folder + "kept.svg"), "kept\n") << "a refused run leaves the files as they were";
}

INSTANTIATE_TEST_SUITE_P(
    Files, BadReports,
    ::testing::Values(BadReport{"UnknownEnding", {"--report", "@run.txt"}, "must end in .json, .csv or .svg"},
                      BadReport{"Dash", {"--report", "-"}, "not standard output"},
                      BadReport{"Device", {"--report", "@null.csv"}, "not an ordinary file"},
                      BadReport{"Fifo", {"--report", "@fifo.json"}, "not an ordinary file"},
                      BadReport{"Directory", {"--report", "@dir.svg"}, "not an ordinary file"},
                      BadReport{"NoFolder", {"--report", "@none/run.json"}, "cannot write"},
                      BadReport{"Twice", {"--report", "@a.json", "--report", "@./a.json"}, "given twice"},
                      BadReport{"AlsoTheRecord", {"--record", "@r.csv", "--report", "@r.csv"}, "--record"},
                      BadReport{"AlsoTheAnswers", {"--answers", "@ans.json", "--report", "@ans.json"}, "--answers"},
                      BadReport{
                          "AlsoTheSavedAnswers", {"--save-answers", "@s.svg", "--report", "@s.svg"}, "--save-answers"},
                      BadReport{"AlsoTheSavedAnswersThatExist",
                                {"--save-answers", "@kept.svg", "--report", "@kept.svg"},
                                "--save-answers"}),
    [](const auto& info) { return std::string(info.param.name); });

// A write that fails (past the file-size limit here) lets the run go on;
// the end tells it and the status is 3. The file is never left in part.
TEST(Report, AFailedWriteEndsWithStatus3AndAMessage) {
    ScratchDir dir;
    const std::string json = dir.file("run.json");
    Launch launch;
    launch.input = kRun;
    launch.args = {"--report", json};
    launch.fileSizeLimit = 2000;
    const ProgramRun run = runHeadless(launch);
    EXPECT_EQ(run.status, 3);
    EXPECT_NE(run.err.find("cannot write the report '" + json + "'"), std::string::npos) << run.err;
    EXPECT_NE(run.out.find("Approx head loss"), std::string::npos) << "the run went on";
    struct stat st {};
    EXPECT_TRUE(::stat(json.c_str(), &st) != 0 || st.st_size <= 2000);
    EXPECT_EQ(::access((dir.file("") + ".run.json.XXXXXX").c_str(), F_OK), -1);
}

}  // namespace

namespace {

// The number after `attribute="` in `element`.
double attributeOf(const std::string& element, const std::string& attribute) {
    const std::size_t at = element.find(" " + attribute + "=\"");
    return at == std::string::npos ? -1e9 : std::stod(element.substr(at + attribute.size() + 3));
}

// Every curve and mark of a plot lies inside its axes, also where a flow is
// negative (a re-estimate typed as -50 gpm, or a design flow below 0) or
// every head is (a run 200 ft down); and the head axis is the heads' own
// range, so that the curves fill a good part of its height, not a flat line
// under a 0 far above them.
TEST(Report, ThePlotKeepsEveryFlowAndHeadInsideItsAxes) {
    struct Case {
        const char* design;
        const char* elevation;
        const char* estimate;
    };
    ScratchDir dir;
    const std::string svg = dir.file("run.svg");
    for (const Case& c :
         {Case{"100", "", "-50"}, Case{"-100", "", "-50"}, Case{"100", "-200", "120"}, Case{"-100", "-200", "-50"}}) {
        const std::string keys = std::string(" 2.067\r100\r\r\r\r") + c.design + "\r\r" + c.elevation +
                                 "\rs\ry\r60\rn\r\r" + "y\r" + c.estimate + "\r";
        const std::string name = std::string(c.design) + " gpm, " + c.elevation + " ft, re-estimate " + c.estimate;
        ASSERT_EQ(runHeadless(keys, {"--report", svg}).status, 0) << name;
        const std::string text = readFile(svg);
        const std::size_t frameAt = text.rfind("<rect", text.find("fill=\"none\" stroke=\"#000000\""));
        ASSERT_NE(frameAt, std::string::npos) << text;
        const std::string frame = text.substr(frameAt, text.find('>', frameAt) - frameAt);
        const double left = attributeOf(frame, "x"), right = left + attributeOf(frame, "width");
        const double top = attributeOf(frame, "y"), bottom = top + attributeOf(frame, "height");
        int seen = 0;
        double highest = bottom, lowest = top;
        for (std::size_t at = text.find("<path d=\"M"); at != std::string::npos;
             at = text.find("<path d=\"M", at + 1)) {
            std::istringstream d(text.substr(at + 10, text.find('"', at + 10) - at - 10));
            double x = 0, y = 0;
            char lineTo = 0;
            while (d >> x >> y) {
                EXPECT_GE(x, left) << name;
                EXPECT_LE(x, right) << name;
                EXPECT_GE(y, top) << name;
                EXPECT_LE(y, bottom) << name;
                highest = std::min(highest, y);
                lowest = std::max(lowest, y);
                ++seen;
                d >> lineTo;  // the "L" before the next point
            }
        }
        EXPECT_GE(seen, 2 * 18) << "both curves' points";
        EXPECT_GE(lowest - highest, 0.5 * (bottom - top)) << name << ": the curves fill half the head axis at least";
        for (const char* mark : {"<circle cx=\"", "<rect x=\""}) {
            for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + 1)) {
                const std::size_t end = text.find('>', at);
                const std::string element = text.substr(at, end - at);
                if (text.compare(end + 1, 7, "<title>") != 0) continue;  // the legend's marks have no title
                const bool circle = mark[1] == 'c';
                const double x = attributeOf(element, circle ? "cx" : "x") + (circle ? 0 : 4.5);
                const double y = attributeOf(element, circle ? "cy" : "y") + (circle ? 0 : 4.5);
                EXPECT_GE(x, left) << element;
                EXPECT_LE(x, right) << element;
                EXPECT_GE(y, top) << element;
                EXPECT_LE(y, bottom) << element;
            }
        }
    }
}

}  // namespace
