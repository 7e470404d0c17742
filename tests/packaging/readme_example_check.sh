#!/usr/bin/env bash
# The README's examples of scripted use work as written: every code block
# that pipes into build/release/pipehead is run by sh from a directory where
# that path is the program just built, and must end with status 0, print
# something and nothing on standard error.
#
#   readme_example_check.sh README BINARY
set -euo pipefail
readme=$1
binary=$(realpath "$2")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/build/release"
ln -s "$binary" "$work/build/release/pipehead"

# Indented code blocks, each written to a file of its own.
awk -v dir="$work" '
    /^    / { block = block substr($0, 5) "\n"; next }
    /^$/ && block != "" { block = block "\n"; next }
    { flush() }
    END { flush() }
    function flush() {
        if (block ~ /build\/release\/pipehead/ && block ~ /\|/) {
            sub(/\n+$/, "\n", block)
            printf "%s", block > (dir "/example" ++n ".sh")
        }
        block = ""
    }' "$readme"

shopt -s nullglob
examples=("$work"/example*.sh)
[ ${#examples[@]} -gt 0 ] || { echo "no example piping into build/release/pipehead in $readme" >&2; exit 1; }
for example in "${examples[@]}"; do
    status=0
    (cd "$work" && sh "$example" >"$work/out" 2>"$work/err") || status=$?
    if [ "$status" -ne 0 ] || [ ! -s "$work/out" ] || [ -s "$work/err" ]; then
        echo "this README example fails (status $status):" >&2
        cat "$example" >&2
        echo "--- its standard error:" >&2
        cat "$work/err" >&2
        exit 1
    fi
done
