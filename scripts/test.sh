#!/usr/bin/env bash
# Builds Vistrel and runs the whole test suite: the normal build (warnings as errors), the
# sanitizer build, and the Windows core under Wine. Widget tests run offscreen; end-to-end
# tests start their own Xvfb and window manager.
set -euo pipefail
src="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$src"
scripts/setup-deps.sh test

jobs=$(nproc)
step() { printf '\n== %s\n' "$*"; }

step "build and test: default"
cmake --preset default >/dev/null
cmake --build --preset default -j "$jobs"
# The end-to-end tests mostly wait for the program, so many run at once; on a machine of a few
# cores fewer, so that their timings hold.
if [ "$jobs" -ge 8 ]; then ctest --preset default; else ctest --preset default -j 16; fi

# A minute of sampling every millisecond and the X server killed 60 times under the program, left
# out of the everyday loop above; run alone so that the other end-to-end tests do not load the
# machine while it times the menu.
step "soak: default"
ctest --preset soak

step "build and test: address and undefined-behaviour sanitizers"
cmake --preset asan >/dev/null
cmake --build --preset asan -j "$jobs"
# The asan preset leaves the soak out: it measures resident size, which the sanitizers'
# quarantine inflates by design.
ctest --preset asan

for extra in scripts/test.d/*.sh; do
    [ -e "$extra" ] || continue
    step "$(basename "$extra" .sh)"
    bash "$extra"
done
