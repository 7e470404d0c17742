#!/usr/bin/env bash
# The user's guide shows what the program does: its screens, tables and
# worked numbers are made again from the program built and compared.
#
#   guide_check.sh GUIDE BINARY FRICTION_TABLE_SCRIPT
#
# What the guide marks (HTML comments, not shown when it is rendered):
#   <!-- answers file: NAME -->   the fenced block after it is the answers
#                                 file NAME, written into a scratch directory;
#                                 NAME is shipped next to the guide and must
#                                 hold the block byte for byte
#   <!-- the output of: CMD -->   CMD run by sh there (pipehead is BINARY),
#                                 with status 0; the block after it must be
#                                 lines that follow each other in its output
#                                 (the date and time of a caption aside)
#   <!-- error table: NAME -->    each row of the table after it: the answers
#                                 of its first column put into NAME (the
#                                 first replaces the first line that asks its
#                                 question, the others follow it), replayed;
#                                 the screen must end in the row's report and
#                                 the status be the error's number
#   <!-- friction table: ... -->  the table after it is what the friction
#                                 table script prints
# and every "*Worked run:*" sum: it must come out as the number after its
# "=" to the digits shown, and that number must be on a screen shown; a
# "*Worked out:*" sum (a figure worked from the screens, not on one) must
# come out the same way.
set -euo pipefail
guide=$(realpath "$1")
guide_dir=$(dirname "$guide")
binary=$(realpath "$2")
friction_table=$(realpath "$3")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin"
ln -s "$binary" "$work/bin/pipehead"
export PATH="$work/bin:$PATH"
fail=0
complain() {
    echo "docs/guide.md: $*" >&2
    fail=1
}

# The fenced block that follows the first line holding the text $1, without
# its fences and without the indent of its fences (a block in a list item).
block_after() {
    mark=$1 awk '
        !found && index($0, ENVIRON["mark"]) { found = 1; next }
        found == 1 && /^ *```/ { found = 2; indent = index($0, "`") - 1; next }
        found == 2 && /^ *```/ { exit }
        found == 2 { print substr($0, indent + 1) }' "$guide"
}
# The dates of the record's captions do not repeat.
undated() { sed -E 's/[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} [+-][0-9]{4}/DATE/'; }
# True when the lines of file $1 follow each other somewhere in file $2.
contains_lines() {
    awk 'NR == FNR { want[++n] = $0; next }
         { line[++m] = $0 }
         END {
             for (s = 0; s + n <= m; s++) {
                 for (i = 1; i <= n && line[s + i] == want[i]; i++) {}
                 if (i > n) exit 0
             }
             exit 1
         }' "$1" "$2"
}

# Answers files.
while read -r name; do
    block_after "<!-- answers file: $name -->" >"$work/$name"
    cmp -s "$work/$name" "$guide_dir/$name" ||
        complain "the answers file $name next to the guide is not the guide's block"
done < <(grep -oE '<!-- answers file: [^ ]+ -->' "$guide" | sed -E 's/<!-- answers file: ([^ ]+) -->/\1/')

# Outputs shown.
shown=0
while IFS= read -r command; do
    shown=$((shown + 1))
    block_after "<!-- the output of: $command -->" | undated >"$work/want"
    status=0
    (cd "$work" && sh -c "$command" >"$work/out" 2>"$work/err") || status=$?
    undated <"$work/out" >"$work/got"
    if [ "$status" -ne 0 ] || [ -s "$work/err" ]; then
        complain "'$command' ended with status $status: $(cat "$work/err")"
    elif ! contains_lines "$work/want" "$work/got"; then
        complain "the output shown for '$command' is not the program's; it prints:"
        cat "$work/out" >&2
    fi
    # The worked numbers are checked against these screens.
    cat "$work/out" >>"$work/screens"
done < <(grep -oE '<!-- the output of: .* -->' "$guide" | sed -E 's/<!-- the output of: (.*) -->/\1/')
[ "$shown" -gt 0 ] || complain "no output shown"

# The error table.
table=$(awk '/<!-- error table: / { found = 1; next } found && /^\|/ { print; next } found && /^$/ && seen { exit } found { seen = 1 }' "$guide")
name=$(grep -oE '<!-- error table: [^ ]+ -->' "$guide" | sed -E 's/.*: ([^ ]+) -->/\1/')
rows=0
while IFS= read -r row; do
    change=$(cut -d'|' -f2 <<<"$row")
    report=$(cut -d'|' -f3 <<<"$row" | grep -oE '`[^`]+`' | tr -d '`' || true)
    [[ "$report" == Error* ]] || continue
    rows=$((rows + 1))
    grep -oE '`[^`]+`' <<<"$change" | tr -d '`' >"$work/change"
    first=$(head -n 1 "$work/change")
    question=${first%%\?*}
    # The answers file with the first line of that question replaced by the
    # change.
    awk -v q="$question?" -v change="$work/change" '
        !done && index($0, q) == 1 {
            while ((getline l < change) > 0) print l
            done = 1; next
        }
        { print }
        END { if (!done) exit 1 }' "$work/$name" >"$work/changed.txt" ||
        { complain "the error table's '$first' asks no question of $name"; continue; }
    status=0
    (cd "$work" && pipehead --answers changed.txt </dev/null >"$work/out" 2>"$work/err") || status=$?
    number=$(awk '{ print $2 }' <<<"$report")
    if [ "$status" -ne "$number" ] || ! grep -q "^$report" "$work/out"; then
        complain "'$(tr '\n' ' ' <"$work/change")' gives status $status and $(grep -o 'Error.*' "$work/out" || echo 'no report'), not $report"
    fi
done <<<"$table"
[ "$rows" -gt 0 ] || complain "no error table"

# The worked numbers: sums written with the screen's signs (and ln for the
# natural logarithm), computed by awk. A result comes out when it is within
# a millionth of the sum or half a unit of its last digit shown.
tr '\n' ' ' <"$guide" | sed -E 's/ +/ /g' | grep -oE '\*Worked (run|out):\* [^=]*= [0-9.E+-]*[0-9]' |
    sed -E 's/^\*Worked (run|out):\* /\1 /' >"$work/sums" || true
grep -q '^run ' "$work/sums" || complain "no worked numbers"
while read -r kind sum; do
    result=${sum##*= }
    expression=$(sed -E 's/ = [^=]*$//; s/×/*/g; s/÷/\//g; s/−/-/g; s/²/^2/g; s/³/^3/g; s/⁴/^4/g; s/ln ([0-9.]+)/log(\1)/g' <<<"$sum")
    LC_ALL=C awk -v shown="$result" "BEGIN {
        v = $expression; r = shown + 0; d = v - r; if (d < 0) d = -d; if (r < 0) r = -r
        mantissa = shown; exponent = 0
        if (match(shown, /E[+-]?[0-9]+\$/)) { exponent = substr(shown, RSTART + 1) + 0; mantissa = substr(shown, 1, RSTART - 1) }
        places = index(mantissa, \".\") ? length(mantissa) - index(mantissa, \".\") : 0
        half_unit = 0.5 * 10 ^ (exponent - places)
        exit !(d <= 1e-6 * r || d <= half_unit)
    }" || complain "'$sum' does not come out"
    [ "$kind" = out ] || grep -qF -- "$result" "$work/screens" || complain "$result is on no screen of the worked run"
done <"$work/sums"

# The friction table.
awk '/<!-- friction table: / { found = 1; next } found && /^\|/ { print; next } found { exit }' "$guide" >"$work/want"
"$friction_table" "$binary" >"$work/got"
if ! cmp -s "$work/want" "$work/got"; then
    complain "the friction table is not what $friction_table prints:"
    diff "$work/want" "$work/got" >&2 || true
fi
exit $fail
