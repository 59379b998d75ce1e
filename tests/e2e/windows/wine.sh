# The set-up the Windows program's tests share: the program unzipped from its package, the
# helpers that look at it through the Windows API and the X server, a Wine prefix, an X server
# with a window manager, and the functions that start, read and close the program.
#
#     source "$(dirname "$0")/wine.sh" PACKAGE.zip LINUX-VISTREL
# WINEPREFIX names a ready Wine prefix; without it one is made under the test's directory.
# VISTREL_WINE_STOCK_PREFIX=1 leaves the prefix as wineboot makes it (no Arial mapped).
zip=$(readlink -f "${1:?usage: $0 package.zip linux-vistrel}")
shift
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/../lib.sh" "$@"

for tool in wineserver x86_64-w64-mingw32-gcc-posix gcc python3 import; do
    command -v "$tool" >/dev/null || skip "$tool is not installed"
done
# Wine's 64-bit loader itself: Debian's `wine` would first say that the 32-bit one is missing.
wine=/usr/lib/wine/wine64
[ -x "$wine" ] || wine=$(command -v wine) || skip "Wine is not installed"
[ -f "$zip" ] || { echo "FAIL - no package at $zip"; exit 1; }

# --- the program, its helpers and Wine -----------------------------------------------------------
python3 -m zipfile -e "$zip" "$E2E_ROOT/app" || { echo "FAIL - the package does not unzip"; exit 1; }
exe=$(find "$E2E_ROOT/app" -name vistrel.exe | head -1)
[ -n "$exe" ] || { echo "FAIL - the package holds no vistrel.exe"; exit 1; }
x86_64-w64-mingw32-gcc-posix -O2 -o "$E2E_ROOT/api_figures.exe" "$here/api_figures.c" ||
    { echo "FAIL - the API helper does not build"; exit 1; }
x86_64-w64-mingw32-gcc-posix -O2 -o "$E2E_ROOT/exe_resources.exe" "$here/exe_resources.c" \
    -lversion || { echo "FAIL - the resource reader does not build"; exit 1; }
gcc -O2 -o "$E2E_ROOT/bell_watch" "$here/bell_watch.c" -lX11 ||
    skip "the bell watcher does not build (libx11-dev missing?)"

# No offer to install Wine's .NET and browser, which nothing here uses.
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
if [ -z "${WINEPREFIX:-}" ]; then
    export WINEPREFIX="$E2E_ROOT/wineprefix"
fi
# Made once, before any X server: Arial, the window's font, is Liberation Sans here, as on the
# Linux desktop; a Wine prefix has no Arial of its own. A stock prefix is left as wineboot makes
# it. The stamp is written last.
stamp="$WINEPREFIX/vistrel-prefix.stamp"
[ "${VISTREL_WINE_STOCK_PREFIX:-0}" = 1 ] && stamp="$WINEPREFIX/vistrel-stock-prefix.stamp"
if [ ! -f "$stamp" ]; then
    log="$E2E_ROOT/wineboot.log"
    if env -u DISPLAY timeout 300 wineboot -i >"$log" 2>&1 && timeout 120 wineserver -w &&
        { [ "${VISTREL_WINE_STOCK_PREFIX:-0}" = 1 ] ||
            env -u DISPLAY timeout 120 "$wine" reg add 'HKCU\Software\Wine\Fonts\Replacements' \
                /v Arial /t REG_SZ /d 'Liberation Sans' /f >>"$log" 2>&1; } &&
        timeout 120 wineserver -w; then
        touch "$stamp"
    else
        cat "$log"
        echo "FAIL - Wine could not make its prefix in $WINEPREFIX"
        exit 1
    fi
fi

start_x
# Wine draws on this X server; its server for the prefix ends with the test.
trap 'wineserver -k 2>/dev/null; e2e_cleanup' EXIT

"$E2E_ROOT/bell_watch" >"$E2E_ROOT/bells" 2>&1 &
E2E_PIDS+=($!)
wait_for 10 grep -q watching "$E2E_ROOT/bells" || { echo "FAIL - the bell watcher did not start"; exit 1; }
bells() { grep -c '^bell' "$E2E_ROOT/bells"; }

api() { # what the Windows API says now, one line per drive and one for the memory
    (cd "$E2E_ROOT" && timeout 60 "$wine" api_figures.exe 2>/dev/null) | tr -d '\r'
}

# start_windows DIR: the unzipped program in DIR under Wine, with its account of what it shows
# in its stderr. VPID is the Wine process (it becomes vistrel.exe), VERR its stderr. Wine keeps
# the caller's QT_ variables from Windows programs (QT_QPA_PLATFORM=xcb is no use to them) and
# passes WINEQT_ ones on as QT_ ones.
start_windows() {
    local dir=$1 log="$E2E_ROOT/wine.$(basename "$1").$RANDOM"
    VOUT="$log.out"
    VERR="$log.err"
    (cd "$dir" && exec env WINEQT_LOGGING_RULES="vistrel.shown.info=true" \
        WINEQT_FORCE_STDERR_LOGGING=1 "$wine" "$exe") >"$VOUT" 2>"$VERR" &
    VPID=$!
    E2E_PIDS+=("$VPID")
}
shown() { tr -d '\r' <"$VERR" | sed -n 's/^vistrel\.shown: //p'; }
# close_windows: Exit from the menu bar, as close_main, with the time a loaded machine takes
# Wine to end a process; a key press lost while the window was busy is pressed again. Sets
# STATUS, and says what was left where the program did not end.
close_windows() {
    local attempt
    for attempt in 1 2; do
        press "$win" alt+x
        wait_exit "$VPID" 30 && return 0
        [ -n "$(windows_of "$VPID" '^Vistrel$')" ] || break
        [ "$attempt" = 1 ] && echo "    the window is still there 30 s after Alt+X: pressed again"
    done
    if [ -n "$(windows_of "$VPID" '^Vistrel$')" ]; then
        echo "    the window is still there after Alt+X"
    else
        echo "    the window is gone, the process still runs"
    fi
}
last_row() { shown | grep -P "^row $1\t" | tail -1; }
digits() { tr -cd 0-9 <<<"$1"; }
near() { awk -v a="$1" -v b="$2" -v t="$3" 'BEGIN { d = a - b; exit !(d <= t && -d <= t) }'; }
memory_lines() { shown | grep -c '^memory'; }
distinct_memory() { shown | grep '^memory' | sort -u | wc -l; }
# popup_item INDEX COUNT: clicks the INDEX-th (from 0) of COUNT items in the open drop-down list,
# found as the program's shown override-redirect window.
popup_item() {
    local w x y width height
    for w in $(xdotool search --onlyvisible --pid "$VPID" 2>/dev/null); do
        xwininfo -id "$w" 2>/dev/null | grep -q 'Override Redirect State: yes' || continue
        read -r x y width height < <(xwininfo -id "$w" | awk '
            /Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
            /^  Width/ {w=$NF} /^  Height/ {h=$NF} END {print x, y, w, h}')
        [ "$height" -gt 4 ] || continue
        xdotool mousemove $((x + width / 2)) $((y + height * (2 * $1 + 1) / (2 * $2))) \
            sleep 0.3 click 1
        return 0
    done
    return 1
}
