#!/usr/bin/env bash
# The Debian package as a packager checks it, built into build/package-test (not the
# build/package that scripts/package.sh fills): scripts/package.sh without a maintainer stops
# with one line naming DEBFULLNAME and DEBEMAIL; with one, lintian finds no error and no warning;
# hardening-check finds the protections on the packaged program; the package holds the changelog
# in Debian's form and the copyright file granting the MIT licence.
#
# The maintainer is DEBFULLNAME and DEBEMAIL where both are set, else a test signature at
# example.org, a domain kept for examples. Needs lintian and devscripts (hardening-check), which
# `scripts/setup-deps.sh test` installs.
set -uo pipefail
src="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
cd "$src"
out="$src/build/package-test"
fails=0
report() { # DESCRIPTION STATUS [OUTPUT]
    if [ "$2" -eq 0 ]; then
        echo "ok   - $1"
    else
        echo "FAIL - $1"
        [ -n "${3-}" ] && printf '%s\n' "$3" | sed 's/^/    /'
        fails=$((fails + 1))
    fi
}
for tool in lintian hardening-check; do
    command -v "$tool" >/dev/null ||
        { echo "package: $tool is not installed (scripts/setup-deps.sh test)" >&2; exit 1; }
done

said=$(env -u DEBFULLNAME -u DEBEMAIL scripts/package.sh "$out" 2>&1)
status=$?
[ "$status" -ne 0 ] && [ "$(printf '%s\n' "$said" | wc -l)" -eq 1 ] &&
    grep -q DEBFULLNAME <<<"$said" && grep -q DEBEMAIL <<<"$said"
report "without a maintainer: one line naming DEBFULLNAME and DEBEMAIL (status $status)" $? "$said"

if [ -z "${DEBFULLNAME-}" ] || [ -z "${DEBEMAIL-}" ]; then
    export DEBFULLNAME="Vistrel test build" DEBEMAIL="test-build@example.org"
fi
DEBFULLNAME=$DEBFULLNAME DEBEMAIL=$DEBEMAIL scripts/package.sh "$out" >"$out.log" 2>&1
report "scripts/package.sh builds the package" $? "$(tail -n 20 "$out.log")"
deb=$(ls "$out"/vistrel_*.deb 2>/dev/null | head -1)
[ -n "$deb" ] || { echo "FAIL - no package in $out"; exit 1; }

# lintian refuses nothing for running as root but says so; that line is not a finding.
tags=$(lintian --fail-on error,warning --info "$deb" 2>&1)
status=$?
report "lintian: no error, no warning" $status "$tags"
tags=$(grep -v 'running with root privileges' <<<"$tags")
[ -z "$tags" ] || printf 'lintian says:\n%s\n' "$tags" | sed 's/^/    /'

unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb -x "$deb" "$unpacked"
program="$unpacked/usr/bin/vistrel"
# Control flow integrity (CET) cannot be marked on Debian 12: the C library's start files
# (Scrt1.o, crti.o, crtn.o) carry no IBT/SHSTK property, so the linker rightly drops the one
# our objects carry, as for every program on the system. What can be checked is that our own
# code is built with it.
checked=$(hardening-check --nocfprotection "$program" 2>&1)
report "hardening-check: every protection but control flow integrity" $? "$checked"
printf '%s\n' "$checked" | sed 's/^/    /'
grep -q -- '-fcf-protection' build/release/compile_commands.json &&
    grep -q -- '-fstack-clash-protection' build/release/compile_commands.json
report "the release build's own code is built with -fcf-protection and -fstack-clash-protection" $?

doc="$unpacked/usr/share/doc/vistrel"
changelog=$(zcat "$doc/changelog.gz" 2>/dev/null)
version=$(dpkg-deb -f "$deb" Version)
parsed=$(dpkg-parsechangelog -l - -S Version <<<"$changelog" 2>&1)
[ "$parsed" = "$version" ] && grep -q "^ -- $DEBFULLNAME <$DEBEMAIL>  " <<<"$changelog"
report "changelog.gz is a Debian changelog of version $version signed by the maintainer" $? \
    "$parsed"
grep -q '^License: MIT$' "$doc/copyright" 2>/dev/null
report "the copyright file grants License: MIT" $?
[ "$(dpkg-deb -f "$deb" Maintainer)" = "$DEBFULLNAME <$DEBEMAIL>" ]
report "the package's maintainer is DEBFULLNAME <DEBEMAIL>" $?

[ "$fails" -eq 0 ] || { echo "$fails check(s) failed"; exit 1; }
echo "all checks passed"
