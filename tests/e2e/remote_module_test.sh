#!/usr/bin/env bash
# The requests to other machines come from a module that is loaded only for a hosts file that
# names a machine (src/widgets/remote_fetch.h):
#  1. A start without a hosts file maps neither the module nor Qt Network.
#  2. With one, both are loaded and a row on the other machine shows its figures.
#  3. A program whose module is missing says so on stderr, and its local rows still show.
source "$(dirname "$0")/lib.sh" "$@"

need_tools python3
start_x
start_a11y

tree_ready() { [ -n "$(a11y row4.bar 2>/dev/null)" ]; }
used_is() { [ "$(a11y "row$1.used" 2>/dev/null | tr -d ,)" = "$2" ]; }
local_used() { a11y row1.used 2>/dev/null | grep -q '[0-9]'; }
maps_count() { grep -c -e "$2" "/proc/$1/maps" || true; }
start_window() { # DIR
    start_vistrel "$1" env QT_QPA_PLATFORM=xcb
    win=$(main_window "$VPID") || { echo "FAIL - no main window"; cat "$VERR"; exit 1; }
    wait_for 10 tree_ready || { echo "FAIL - the window is not in the accessibility tree"; exit 1; }
}

python3 "$(dirname "$0")/answer_server.py" >"$E2E_ROOT/server.out" 2>&1 &
E2E_PIDS+=("$!")
wait_for 10 grep -qs '^port ' "$E2E_ROOT/server.out" || { echo "FAIL - no answer server"; exit 1; }
port=$(sed -n 's/^port //p' "$E2E_ROOT/server.out")

# --- 1. no hosts file -------------------------------------------------------------------------
dir=$(new_dir local)
write_settings "$dir/monitor.dat"
start_window "$dir"
check "a local row shows" wait_for 10 local_used
expect "no Qt Network mapped" "$(maps_count "$VPID" libQt6Network)" 0
expect "no fetch module mapped" "$(maps_count "$VPID" vistrel-fetch)" 0
close_main "$VPID" "$win"

# --- 2. a machine named -----------------------------------------------------------------------
dir=$(new_dir remote)
printf 'good http://127.0.0.1:%s/metrics\n' "$port" >"$dir/hosts"
write_settings "$dir/monitor.dat" 2="good:/srv/media" 17=" 1"
start_window "$dir"
check "the remote row shows the machine's figures" wait_for 10 used_is 1 3000000000000
check "the fetch module is mapped" test "$(maps_count "$VPID" vistrel-fetch)" -gt 0
check "and Qt Network" test "$(maps_count "$VPID" libQt6Network)" -gt 0
close_main "$VPID" "$win"

# --- 3. the module missing --------------------------------------------------------------------
alone=$(new_dir alone)
cp "$VISTREL" "$alone/vistrel"
VISTREL=$alone/vistrel
dir=$(new_dir missing)
printf 'good http://127.0.0.1:%s/metrics\n' "$port" >"$dir/hosts"
write_settings "$dir/monitor.dat" 3="good:/srv/media"
start_window "$dir"
check "the local row still shows" wait_for 10 local_used
check "stderr says why the machines are not asked" \
    grep -qF 'vistrel: the other machines cannot be asked: no vistrel-fetch' "$VERR"
check "the program still runs" alive "$VPID"
close_main "$VPID" "$win"

finish
