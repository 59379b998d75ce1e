#!/usr/bin/env bash
# The Windows program's start-up and own memory under Wine, on Xvfb + openbox: for each package
# given, RUNS starts (after one to warm the caches) of vistrel.exe in a folder of its own, each
# timed from the start of Wine to the window mapped, then left 4 s at rest, when its own memory
# (Private_Dirty of the vistrel.exe process) and the 3D graphics libraries it holds are read.
# Prints one line per start and the medians of each package.
#
#     bench/windows_start.sh [--runs N] PACKAGE.zip...
# A Wine prefix is made in the bench's own folder (WINEPREFIX names another).
set -euo pipefail
runs=5
if [ "${1:-}" = --runs ]; then
    runs=$2
    shift 2
fi
[ $# -ge 1 ] || { echo "usage: $0 [--runs N] PACKAGE.zip..." >&2; exit 2; }
for tool in Xvfb openbox xdotool wineserver python3; do
    command -v "$tool" >/dev/null || { echo "windows_start: $tool is missing" >&2; exit 1; }
done
wine=/usr/lib/wine/wine64
[ -x "$wine" ] || wine=$(command -v wine)

work=$(mktemp -d /tmp/vistrel-winbench.XXXXXX)
pids=()
cleanup() {
    wineserver -k 2>/dev/null || true
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export WINEPREFIX="${WINEPREFIX:-$work/prefix}"
[ -d "$WINEPREFIX" ] || { env -u DISPLAY wineboot -i >/dev/null 2>&1; wineserver -w; }

exec 3<> <(:)
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
read -r -t 10 display <&3 || { echo "windows_start: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$display"
openbox >/dev/null 2>&1 &
pids+=($!)
sleep 1
wineserver -p

median() { sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }
for zip in "$@"; do
    name=$(basename "$zip" .zip)
    dir="$work/$name"
    python3 -m zipfile -e "$zip" "$dir"
    exe=$(find "$dir" -name vistrel.exe | head -1)
    mkdir -p "$dir/run"
    : >"$work/results"
    for i in $(seq 0 "$runs"); do
        started=$(date +%s%N)
        (cd "$dir/run" && exec "$wine" "$exe") >/dev/null 2>&1 &
        pid=$!
        until win=$(xdotool search --onlyvisible --name '^Vistrel$' 2>/dev/null | head -1) &&
            [ -n "$win" ]; do
            sleep 0.005
        done
        mapped=$((($(date +%s%N) - started) / 1000000))
        sleep 4
        process=""
        for p in $(pgrep -f 'vistrel\.exe'); do
            [ "$(cat "/proc/$p/comm" 2>/dev/null)" = vistrel.exe ] && process=$p
        done
        own=$(awk '/^Private_Dirty/ { print $2 }' "/proc/$process/smaps_rollup")
        graphics=$(grep -oiE '[^/]*(d3d9|d3d11|dxgi|opengl32|wined3d|libLLVM|libGLX?)[^/ ]*$' \
            "/proc/$process/maps" | sort -u | tr '\n' ' ' || true)
        xdotool windowactivate --sync "$win" >/dev/null 2>&1
        xdotool key --clearmodifiers alt+x
        wait "$pid" || true
        [ "$i" -eq 0 ] && continue # the warm-up
        printf '%s start %d: mapped in %d ms, Private_Dirty %d kB, 3D libraries: %s\n' \
            "$name" "$i" "$mapped" "$own" "${graphics:-none}"
        echo "$mapped $own" >>"$work/results"
    done
    printf '%s: median %d ms to the window mapped, Private_Dirty %.1f MB (%d starts)\n' "$name" \
        "$(cut -d' ' -f1 "$work/results" | median)" \
        "$(cut -d' ' -f2 "$work/results" | median | awk '{ print $1 / 1000 }')" "$runs"
done
