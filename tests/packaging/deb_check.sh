#!/usr/bin/env bash
# The Debian package as built by scripts/package: its files, its control
# fields, the program unpacked from it running, and its manual page.
#
#   deb_check.sh PACKAGE.deb
set -euo pipefail
deb=$1
fail() {
    echo "$deb: $*" >&2
    exit 1
}

case "$(basename "$deb")" in
    pipehead_*_"$(dpkg --print-architecture)".deb) ;;
    *) fail "not named pipehead_<version>_<arch>.deb" ;;
esac

files=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $NF}' | sort)
expected=$(printf '%s\n' ./usr/bin/pipehead ./usr/share/doc/pipehead/guide.md ./usr/share/doc/pipehead/worked-run.txt \
    ./usr/share/man/man1/pipehead.1.gz)
[ "$files" = "$expected" ] ||
    fail "holds other files than the program, its manual page, the guide and its answers file: $files"

for field in Package Version Architecture Maintainer Description Depends; do
    [ -n "$(dpkg-deb -f "$deb" "$field")" ] || fail "no $field field"
done
[ "$(dpkg-deb -f "$deb" Package)" = pipehead ] || fail "the package is not named pipehead"
# The dependencies are worked out from the binary: the C library, and the
# C++ runtime, which a distribution's build links as a shared library.
for library in libc6 libstdc++6; do
    dpkg-deb -f "$deb" Depends | grep -q "$library (>= " ||
        fail "Depends lacks $library: $(dpkg-deb -f "$deb" Depends)"
done

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg -x "$deb" "$root"
version=$("$root/usr/bin/pipehead" --version) || fail "the installed program failed: $version"
[ "$(head -1 <<<"$version")" = "pipehead $(dpkg-deb -f "$deb" Version)" ] ||
    fail "the installed program says '$version', the package $(dpkg-deb -f "$deb" Version)"
# The manual page is compressed, as Debian has it, and renders as the
# source does.
gzip -dc "$root/usr/share/man/man1/pipehead.1.gz" >"$root/pipehead.1" || fail "the manual page is no gzip file"
"$(dirname "$0")/manual_page_check.sh" "$root/pipehead.1" || fail "its manual page does not render cleanly"
echo "package: $(basename "$deb") ($(du -k "$deb" | cut -f1) KiB; depends on $(dpkg-deb -f "$deb" Depends))"
