#!/usr/bin/env bash
# The README, the manual page and --help name the same exit statuses and
# the same options, so that none of them falls behind when one changes.
#
#   documents_agree_check.sh README MANUAL_PAGE BINARY
set -euo pipefail
readme=$1
page=$2
binary=$3

help=$("$binary" --help)
manual=$(groff -man -Tutf8 -P-cbou "$page" 2>/dev/null)

# One status (a number, or 128+n) per line, sorted.
statuses() { grep -oE '\b(128\+n|[0-9]+)\b' | sort -u; }

# README: the first column of the exit status table.
readme_statuses=$(sed -n '/^## Exit status/,/^## /p' "$readme" | grep -E '^\| *[0-9]' | cut -d'|' -f2 | statuses)
# Manual page: the tags of its EXIT STATUS list, set at the first indent.
manual_statuses=$(sed -n '/^EXIT STATUS$/,/^[A-Z]/p' <<<"$manual" | grep -E '^ {7}[0-9]' |
    sed -E 's/^ {7}//; s/ {2,}.*//' | statuses)
# --help: the paragraph that starts "Exit status".
help_statuses=$(sed -n '/^Exit status/,/^$/p' <<<"$help" | sed 's/^Exit status//' | statuses)

fail=0
compare() {
    local what=$1 a_name=$2 a=$3 b_name=$4 b=$5
    if [ "$a" != "$b" ]; then
        echo "the $what differ: $a_name has $(echo $a), $b_name has $(echo $b)" >&2
        fail=1
    fi
}
[ -n "$readme_statuses" ] || { echo "no exit status table in $readme" >&2; exit 1; }
compare "exit statuses" README "$readme_statuses" "the manual page" "$manual_statuses"
compare "exit statuses" README "$readme_statuses" "--help" "$help_statuses"

# Options: those of the usage line, in the manual page's synopsis and in the README.
options() { grep -oE '(^|[ [|])--?[a-z][a-z-]*' | grep -oE -- '--?[a-z][a-z-]*' | sort -u; }
help_options=$(sed -n '/^Usage:/,/^$/p' <<<"$help" | options)
manual_options=$(sed -n '/^SYNOPSIS$/,/^[A-Z]/p' <<<"$manual" | options)
[ -n "$help_options" ] || { echo "no usage line in --help" >&2; exit 1; }
compare "options" "--help" "$help_options" "the manual page's synopsis" "$manual_options"
for option in $help_options; do
    grep -qe "$option" "$readme" || { echo "the README does not name $option" >&2; fail=1; }
done
exit $fail
