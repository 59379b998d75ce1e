#!/usr/bin/env bash
# The Windows core: cross-built with mingw-w64 and its tests run under Wine, in a Wine prefix of
# the build tree's own.
set -euo pipefail
src="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
cd "$src"

build="$src/build/windows"
export WINEPREFIX="$build/wineprefix"
export WINEDEBUG=-all
# Wine's Unix file names are in the locale's code page; the tests use names outside ASCII.
export LC_ALL=C.UTF-8
mkdir -p "$build"

fail() {
    printf 'windows: %s\n' "$*" >&2
    exit 1
}

command -v x86_64-w64-mingw32-g++-posix >/dev/null ||
    fail "the mingw-w64 cross compiler is missing (scripts/setup-deps.sh installs it)"
command -v wine >/dev/null || fail "Wine is missing (scripts/setup-deps.sh installs it)"

# Create the prefix once; a later run finds it ready. A Wine that cannot start fails here, with
# its own output, rather than as a wall of failed tests.
if [ ! -f "$WINEPREFIX/system.reg" ]; then
    log="$build/wineboot.log"
    if ! timeout 300 wineboot -i >"$log" 2>&1 || ! timeout 120 wineserver -w; then
        cat "$log" >&2
        fail "Wine could not set up its prefix in $WINEPREFIX"
    fi
fi
# One server for the whole run, and Wine's own background programs started here, with their
# output going nowhere. Started by a test instead, they would inherit its output and keep ctest
# waiting until they end, long after the test.
# A server left from an earlier run in this prefix is waited for rather than ended.
timeout 60 wineserver -p 2>/dev/null ||
    { timeout 120 wineserver -w && timeout 60 wineserver -p; } ||
    fail "the Wine server would not start (one left running? WINEPREFIX=$WINEPREFIX wineserver -k)"
trap 'wineserver -k 2>/dev/null || true' EXIT
timeout 120 wine cmd /c exit 0 </dev/null >/dev/null 2>&1 ||
    fail "Wine cannot run a program in $WINEPREFIX"

cmake --preset windows >/dev/null
cmake --build --preset windows -j "$(nproc)"
ctest --preset windows

# A settings file written by one build reads the same on the other. The settings tests hold a
# case for it that saves a fixed set of settings into the directory named by
# VISTREL_SETTINGS_EXCHANGE when it finds no file there, and otherwise loads the file and
# compares; here each build writes one file and the other build reads it.
linux_tests="$src/build/default/tests/settings_tests"
windows_tests="$build/tests/settings_tests.exe"
has_exchange() { "$@" --gtest_list_tests --gtest_filter='SettingsExchange.*' 2>/dev/null | grep -q .; }
run_exchange() { # dir, then the test program and the way to name dir to it
    local dir="$1" name="$2"
    shift 2
    VISTREL_SETTINGS_EXCHANGE="$name" "$@" --gtest_filter='SettingsExchange.*' >"$dir.log" 2>&1 ||
        { cat "$dir.log" >&2; fail "settings exchange in $dir failed"; }
}
if [ ! -x "$linux_tests" ]; then
    printf 'windows: no Linux settings tests at %s (scripts/test.sh builds them first);\n' \
        "$linux_tests"
    printf '         the exchange of settings files between the builds was not checked\n'
elif ! has_exchange "$linux_tests" || ! has_exchange wine "$windows_tests"; then
    printf 'windows: the settings tests have no SettingsExchange case yet;\n'
    printf '         the exchange of settings files between the builds was not checked\n'
else
    exchange="$build/settings-exchange"
    rm -rf "$exchange"
    mkdir -p "$exchange/from-linux" "$exchange/from-windows"
    run_exchange "$exchange/from-linux" "$exchange/from-linux" "$linux_tests"
    run_exchange "$exchange/from-linux" "$(winepath -w "$exchange/from-linux")" wine "$windows_tests"
    run_exchange "$exchange/from-windows" "$(winepath -w "$exchange/from-windows")" wine "$windows_tests"
    run_exchange "$exchange/from-windows" "$exchange/from-windows" "$linux_tests"
    cmp -s "$exchange/from-linux/monitor.dat" "$exchange/from-windows/monitor.dat" ||
        fail "the two builds wrote different settings files (in $exchange)"
    printf 'windows: settings files written by either build read the same on the other\n'
fi
