#!/usr/bin/env bash
# `cmake --install` of a build into an empty prefix gives the program, its
# manual page, the user's guide and its worked run's answers file, and
# nothing else; the installed program runs.
#
#   install_check.sh BUILD_DIR
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" >/dev/null
installed=$(cd "$prefix" && find . -type f | sort)
expected=$(printf '%s\n' ./bin/pipehead ./share/doc/pipehead/guide.md ./share/doc/pipehead/worked-run.txt \
    ./share/man/man1/pipehead.1)
if [ "$installed" != "$expected" ]; then
    echo "installed files differ; got:" >&2
    echo "$installed" >&2
    exit 1
fi
[ -x "$prefix/bin/pipehead" ] || { echo "bin/pipehead is not executable" >&2; exit 1; }
version=$("$prefix/bin/pipehead" --version)
grep -q '^pipehead [0-9]' <<<"$version" || { echo "installed --version printed: $version" >&2; exit 1; }
