#!/usr/bin/env bash
# The desktop session, through a session manager of its own (XSMP, tests/e2e/session_manager.c,
# built here against libSM and libICE):
#  - a checkpoint (the session saves itself and goes on) stores the window's settings and the
#    program runs on;
#  - the end of the session (a save with shutdown, then Die) closes the window the ordinary way:
#    the size the user gave it last is stored and the exit status is 0.
source "$(dirname "$0")/lib.sh" "$@"

cc=$(command -v cc || command -v gcc) || skip "no C compiler to build the session manager"
flags=$(pkg-config --cflags --libs sm ice 2>/dev/null) || flags="-lSM -lICE"
manager="$E2E_ROOT/session_manager"
# shellcheck disable=SC2086 # the flags are words
"$cc" -std=c99 -O1 -o "$manager" "$(dirname "$0")/session_manager.c" $flags \
    >"$E2E_ROOT/cc.log" 2>&1 ||
    skip "the session manager does not build (Debian libsm-dev, libice-dev): $(head -3 "$E2E_ROOT/cc.log")"
start_x

smlog="$E2E_ROOT/session.log"
logged() { grep -c "^$1" "$smlog" 2>/dev/null; }
fail_with_log() {
    echo "FAIL - $1"
    sed 's/^/    session manager: /' "$smlog"
    E2E_FAILS=$((E2E_FAILS + 1))
    finish
}

"$manager" "$smlog" &
SMPID=$!
E2E_PIDS+=("$SMPID")
wait_for 10 grep -qs '^listening ' "$smlog" || fail_with_log "the session manager does not listen"
ids=$(sed -n 's/^listening //p' "$smlog")

dir=$(new_dir session)
write_settings "$dir/monitor.dat"
start_vistrel "$dir" env SESSION_MANAGER="$ids"
WIN=$(main_window "$VPID") || fail_with_log "no main window"
# The new client's first save (local only) asks nothing of the program.
wait_for 10 eval '[ "$(logged save-done)" -ge 1 ]' || fail_with_log "the program did not join the session"
echo "    $(grep '^registered' "$smlog")"
settled_geometry "$WIN" >/dev/null
stored_size() { echo "$(record "$dir/monitor.dat" 10)/$(record "$dir/monitor.dat" 11)"; }

# --- a checkpoint ------------------------------------------------------------------------------
xdotool windowsize "$WIN" 420 390
read -r _ _ width height < <(settled_geometry "$WIN")
kill -USR1 "$SMPID"
wait_for 10 eval '[ "$(logged save-done)" -ge 2 ]' || fail_with_log "no answer to the checkpoint"
sleep 0.5
check "checkpoint: the program runs on" alive "$VPID"
expect "checkpoint: the size is stored" "$(stored_size)" " $((height * 15))/ $((width * 15))"

# --- the end of the session --------------------------------------------------------------------
xdotool windowsize "$WIN" 460 430
read -r _ _ width height < <(settled_geometry "$WIN")
kill -USR2 "$SMPID"
wait_exit "$VPID" 15
expect "end: exit status" "$STATUS" 0
expect "end: the last size is stored" "$(stored_size)" " $((height * 15))/ $((width * 15))"
wait_exit "$SMPID" 10
expect "end: the session manager saw save, Die and the client leave" \
    "$STATUS $(grep -c -E '^(shutdown|die|close-connection|connection-lost)' "$smlog")" "0 3"
grep -q '^error' "$smlog" && fail_with_log "the session manager met an error"
finish
