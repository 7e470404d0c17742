#!/usr/bin/env bash
# The guide's worked run as a report: its answers file (the block after
# "<!-- answers file: worked-run.txt -->" in the guide) replayed as the
# guide's batch use does, pipehead --answers worked-run.txt --report FILE
# < /dev/null, into a .json, a .csv and an .svg. The JSON is read by
# Python's json parser, the CSV by its csv reader, the SVG by its XML
# parser, and each is checked for what the report promises; the JSON and the
# SVG must be docs/worked-run.json and docs/worked-run.svg byte for byte
# (PIPEHEAD_WRITE_DOCS=1 writes them there instead).
#
#   report_check.sh GUIDE BINARY DOCS_DIR
set -euo pipefail
guide=$(realpath "$1")
binary=$(realpath "$2")
docs=$(realpath "$3")
command -v python3 >/dev/null || { echo "python3 is needed (apt-get install python3)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
awk '/<!-- answers file: worked-run.txt -->/ { f = 1; next }
     f && /^```/ { n++; if (n == 2) exit; next }
     f && n == 1' "$guide" >worked-run.txt
[ -s worked-run.txt ] || { echo "no worked-run.txt block in $guide" >&2; exit 1; }

"$binary" --answers worked-run.txt --report run.json --report run.csv --report run.svg </dev/null >screen.txt
# Three calculations: the worked run at 150, 90 and 200 gpm (re-estimated at
# 4/5 of each), each "New gpm" after the first answered n.
for q in 150 90 200; do
    [ "$q" = 150 ] || echo "New gpm (y,n)? n"
    sed -e "/^# pipehead/d" -e "s/^Gpm thru pipe? 150\$/Gpm thru pipe? $q/" -e "s/^gpm? 120\$/gpm? $((q * 4 / 5))/" worked-run.txt
done >three.txt
"$binary" --answers three.txt --report three.svg </dev/null >/dev/null

python3 - <<'PY'
import csv, json, sys
import xml.etree.ElementTree as ET

def fail(message):
    print("report_check: " + message, file=sys.stderr)
    sys.exit(1)

report = json.load(open("run.json"))
for key in ("program", "version", "friction", "ended", "calculations"):
    if key not in report:
        fail("the JSON has no " + key)
if report["friction"] != "one-pass" or report["ended"] != "end of input":
    fail("friction or ended: %r %r" % (report["friction"], report["ended"]))
if len(report["calculations"]) != 1:
    fail("one calculation expected")
c = report["calculations"][0]
if not c["complete"] or len(c["sections"]) != 2:
    fail("a complete calculation of two sections expected")
for s in c["sections"]:
    for name in ("pipe_id_in", "reynolds_number", "friction_factor", "velocity_ft_s", "section_head_loss_ft",
                 "colebrook_friction_factor", "colebrook_piping_head_loss_ft"):
        if not isinstance(s.get(name), (int, float)):
            fail("section value %s is not a number: %r" % (name, s.get(name)))
    for name in s:
        if name != name.lower():
            fail("a name in upper case: " + name)
screen = open("screen.txt").read()
for name, label in (("total_head_loss_ft", "Total head loss (ft)="), ("velocity_head_ft", "Velocity head (ft)=")):
    shown = screen.split(label)[1].split()[0]
    if float(shown) != c["totals"][name]:
        fail("%s %r, the screen shows %s" % (name, c["totals"][name], shown))
design = [p for p in c["curve"] if p["gpm"] == c["sections"][-1]["gpm"]]
if len(design) != 1 or design[0]["head_ft"] != c["totals"]["total_head_loss_ft"]:
    fail("the curve at the design flow is not the total head loss: %r" % design)
flows = [p["gpm"] for p in c["curve"]]
if flows != sorted(flows) or flows[0] != 0 or flows[-1] != 1.5 * c["sections"][-1]["gpm"]:
    fail("the curve's flows: %r" % flows)
if [e["gpm"] for e in c["estimates"]] != [120]:
    fail("the re-estimate at 120 gpm")
pump = c["pump"]
# 75 % typed as 75, 0.9 as 0.9: shaft = hydraulic / 0.75, motor input = shaft / 0.9.
if pump["pump_efficiency"] != 0.75 or pump["motor_efficiency"] != 0.9:
    fail("the efficiencies as used: %r" % pump)
for a, b, ratio in (("shaft_power_hp", "hydraulic_power_hp", 0.75), ("motor_input_hp", "shaft_power_hp", 0.9)):
    if abs(pump[a] * ratio - pump[b]) > 1e-6 * pump[b]:
        fail("%s %r against %s %r" % (a, pump[a], b, pump[b]))

rows = list(csv.reader(open("run.csv", newline="")))
if rows[0] != ["kind", "calculation", "section", "name", "value", "unit"]:
    fail("the CSV header: %r" % rows[0])
kinds = set(r[0] for r in rows[1:])
if kinds != {"section", "totals", "pump", "estimate", "curve"}:
    fail("the CSV's kinds: %r" % kinds)
if any(len(r) != 6 for r in rows):
    fail("a CSV row without six fields")
csv_points = sorted(set(float(r[2]) for r in rows if r[0] == "curve"))
if csv_points != flows:
    fail("the CSV's curve flows differ from the JSON's")

svg = ET.parse("run.svg").getroot()
ns = "{http://www.w3.org/2000/svg}"
if svg.tag != ns + "svg":
    fail("the SVG's root is " + svg.tag)
everything = list(svg.iter())
if any(e.tag in (ns + "script", ns + "image", ns + "a", ns + "foreignObject") for e in everything):
    fail("the SVG holds a script, an image or a link")
if any(k.endswith("href") for e in everything for k in e.attrib):
    fail("the SVG refers to something outside it")
texts = [e.text for e in everything if e.tag == ns + "text"]
for t in ("Flow (gpm)", "Head (ft)"):
    if t not in texts:
        fail("no axis title " + t)
paths = [e for e in everything if e.tag == ns + "path"]
if not any("stroke-dasharray" in p.attrib for p in paths) or not any("stroke-dasharray" not in p.attrib for p in paths):
    fail("a solid and a dashed curve expected")
if not any(e.tag == ns + "circle" for e in everything):
    fail("no design point")
if not any(e.tag == ns + "rect" and "re-estimate" in "".join(e.itertext()) for e in everything):
    fail("no re-estimate marked")
# The legend legible and off the data, here and in a run of three
# calculations (three.svg): a text at 0.6 em a character (DejaVu Sans, the
# widest common sans-serif) neither runs into a mark on its row nor out of
# the picture, and nothing of the legend is inside the axes' frame.
def check_legend(svg, calculations):
    width, height = float(svg.get("width")), float(svg.get("height"))
    frame = [e for e in svg if e.tag == ns + "rect" and e.get("fill") == "none"][0]
    frame_bottom = float(frame.get("y")) + float(frame.get("height"))
    legends = [g for g in svg.iter(ns + "g") if g.get("id") == "legend"]
    if len(legends) != 1:
        fail("one legend expected, %d found" % len(legends))
    g = legends[0]
    size = float(g.get("font-size"))
    names = [t.text.split(":")[0] for t in g.iter(ns + "text") if t.text.startswith("calculation ")]
    if names != ["calculation %d" % (i + 1) for i in range(calculations)]:
        fail("the legend names the calculations %r" % names)
    marks = [m for m in g if m.tag in (ns + "rect", ns + "circle", ns + "line")]
    for m in marks:
        top = {"rect": "y", "circle": "cy", "line": "y1"}[m.tag[len(ns):]]
        if float(m.get(top)) - 5 <= frame_bottom:
            fail("a mark of the legend inside the axes, at y %s" % m.get(top))
    for t in g.iter(ns + "text"):
        x, y = float(t.get("x")), float(t.get("y"))
        right = x + 0.6 * size * len(t.text)
        if right > width or y > height or y - size <= frame_bottom:
            fail("the legend's %r is not below the axes and inside the picture" % t.text)
        for m in marks:
            if m.tag == ns + "line":
                left, middle = float(m.get("x1")), float(m.get("y1"))
            elif m.tag == ns + "rect":
                left, middle = float(m.get("x")), float(m.get("y")) + 4.5
            else:
                left, middle = float(m.get("cx")) - float(m.get("r")), float(m.get("cy"))
            if x < left < right and abs(middle - (y - 4)) < 8:
                fail("the legend's %r runs into a mark at x %.0f" % (t.text, left))

check_legend(svg, 1)
check_legend(ET.parse("three.svg").getroot(), 3)
PY

if [ "${PIPEHEAD_WRITE_DOCS:-}" = 1 ]; then
    cp run.json "$docs/worked-run.json"
    cp run.svg "$docs/worked-run.svg"
    exit 0
fi
fail=0
for f in json svg; do
    if ! cmp -s "run.$f" "$docs/worked-run.$f"; then
        echo "docs/worked-run.$f is not the guide's worked run's report (PIPEHEAD_WRITE_DOCS=1 $0 ... writes it):" >&2
        diff "$docs/worked-run.$f" "run.$f" | head -20 >&2 || true
        fail=1
    fi
done
exit $fail
