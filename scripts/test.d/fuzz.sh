#!/usr/bin/env bash
# Fuzzes the settings load for a bounded time (FUZZ_SECONDS, 60 by default), starting from a few
# settings files made here. Exits non-zero when an input crashes, hangs or trips a sanitizer;
# such inputs are kept in build/fuzz/artifacts/ to be replayed with the target.
set -euo pipefail
src="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
cd "$src"

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target settings_load_fuzz

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir "$work/corpus" "$work/tmp"
artifacts="$src/build/fuzz/artifacts"
mkdir -p "$artifacts"

# The settings records as the end-to-end tests write them.
source "$src/tests/e2e/settings.sh"
settings() { # the 16 texts of records 2 to 17
    head -c 30 /dev/zero
    for text in "$@"; do one_record "$text"; done
}
settings "${DEFAULT_TEXTS[@]}" >"$work/corpus/defaults"
settings "/home [Home]" / /media/usb / " 123456789" " 5000000000000" "abc" " 1" " 6315.5" \
    "1E+10" " 0.5" " 1" " 2" " 0" " 250" " 0.5" >"$work/corpus/changed"

TMPDIR="$work/tmp" build/fuzz/fuzz/settings_load_fuzz -max_total_time="${FUZZ_SECONDS:-60}" \
    -max_len=1024 -timeout=10 -print_final_stats=1 -artifact_prefix="$artifacts/" "$work/corpus"
