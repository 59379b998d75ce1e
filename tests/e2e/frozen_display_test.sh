#!/usr/bin/env bash
# An end request while the display is frozen (the X server stopped with SIGSTOP, the window's
# thread held in a call to it): SIGTERM and SIGHUP still end the program within a second, with
# status 0 and the settings saved from what the window last showed: its new size, and the rate
# just moved in the open Sample Rates window. The X server runs on after.
source "$(dirname "$0")/lib.sh" "$@"
source "$(dirname "$0")/saves.sh"

rates_of() { echo "$(record "$1" 16)/$(record "$1" 17)"; }
rates_shown() { [ -n "$(windows_of "$1" '^Sample Rates$')" ]; }

# ends_within PID MS: the program ends within MS milliseconds; sets STATUS and TOOK (ms).
ends_within() {
    local start now
    start=$(date +%s%N)
    STATUS=running
    while alive "$1"; do
        now=$(date +%s%N)
        TOOK=$(((now - start) / 1000000))
        [ "$TOOK" -lt "$2" ] || return 1
        sleep 0.02
    done
    TOOK=$((($(date +%s%N) - start) / 1000000))
    wait "$1"
    STATUS=$?
}

# held_in_x PID: the window's thread waits in a call to the X server (a futex of the X library,
# or the socket), and has stopped running.
held_in_x() {
    local state ticks
    state=$(sed 's/.*) //' "/proc/$1/task/$1/stat" | cut -d' ' -f1)
    [ "$state" = S ] || return 1
    ticks=$(sed 's/.*) //' "/proc/$1/task/$1/stat" | cut -d' ' -f12)
    sleep 0.3
    [ "$ticks" = "$(sed 's/.*) //' "/proc/$1/task/$1/stat" | cut -d' ' -f12)" ]
}

start_x
for signal in TERM HUP; do
    dir=$(new_dir "frozen-$signal")
    write_settings "$dir/monitor.dat" 6=" 4096" 16=" 250" 17=" 5"
    if ! resized_start "$dir"; then
        fail_case "$signal: no main window"
        continue
    fi
    # The rate moved by one step of the keys, so the file tells where it came from.
    open_setup "$PID" "$WIN" && xdotool key Down Return
    if wait_for 5 rates_shown "$PID"; then
        press "$(windows_of "$PID" '^Sample Rates$' | head -1)" Right
    fi
    sleep 0.3
    kill -STOP "${E2E_X_PIDS[0]}"
    # A memory tick repaints within half a second, and the repaint waits for the X server.
    sleep 1.5
    held_in_x "$PID" || echo "    ($signal: the window's thread still runs)"
    kill "-$signal" "$PID"
    ends_within "$PID" 1000
    kill -CONT "${E2E_X_PIDS[0]}"
    [ "$STATUS" = running ] && wait_exit "$PID" 10
    echo "    $signal: ended ${TOOK} ms after the signal; bytes: $(bytes "$dir/monitor.dat")"
    expect "$signal, display frozen: ended within a second" "$([ "$TOOK" -lt 1000 ] && echo yes)" yes
    expect "$signal, display frozen: exit status" "$STATUS" 0
    expect "$signal, display frozen: the new size is stored" "$(stored_size "$dir/monitor.dat")" \
        " $((HEIGHT * 15))/ $((WIDTH * 15))"
    expect "$signal, display frozen: the rates that ran are stored" "$(rates_of "$dir/monitor.dat")" \
        " 251/ 5"
    expect "$signal, display frozen: the rest as it was" "$(record "$dir/monitor.dat" 6)" " 4096"
done
finish
