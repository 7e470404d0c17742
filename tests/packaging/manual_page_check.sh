#!/usr/bin/env bash
# The manual page renders without a single warning from groff (every
# warning category on): an unknown macro, a bad escape or a line that
# cannot be set fails here, not at a user's `man pipehead`.
#
#   manual_page_check.sh PAGE
set -euo pipefail
page=$1
warnings=$(groff -man -ww -z "$page" 2>&1) || { echo "groff failed on $page: $warnings" >&2; exit 1; }
if [ -n "$warnings" ]; then
    echo "groff warns about $page:" >&2
    echo "$warnings" >&2
    exit 1
fi
# Rendered for a terminal, the page has its sections.
text=$(groff -man -Tutf8 -P-cbou "$page" 2>/dev/null)
for section in NAME SYNOPSIS DESCRIPTION KEYS "SCRIPTED USE" ENVIRONMENT "EXIT STATUS" NOTES BUGS; do
    grep -qx "$section" <<<"$text" || { echo "$page has no section $section" >&2; exit 1; }
done
