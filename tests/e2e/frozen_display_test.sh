#!/usr/bin/env bash
# An end request while the display is frozen (the X server stopped with SIGSTOP): the program
# still ends within a second, with status 0 and the settings saved from what the window last
# showed: its new size, and the rate just moved in the open Sample Rates window. Two ways:
#  - held: the window's thread already waits for the X server (a repaint's round trip) when
#    SIGTERM comes, and never takes it;
#  - idle: SIGHUP comes while the window's thread is idle; it takes it, and its close then waits
#    for the X server.
source "$(dirname "$0")/lib.sh" "$@"
source "$(dirname "$0")/saves.sh"

case $(uname -m) in
x86_64) futex=202 ;;
aarch64) futex=98 ;;
*) skip "the number of futex on $(uname -m) is not known here" ;;
esac

rates_of() { echo "$(record "$1" 16)/$(record "$1" 17)"; }
rates_shown() { [ -n "$(windows_of "$1" '^Sample Rates$')" ]; }

# held_in_x PID: the window's thread waits for a reply of the X server (on a futex of the X
# library, while its reader thread waits on the socket).
held_in_x() {
    local call
    read -r call _ <"/proc/$1/task/$1/syscall" 2>/dev/null && [ "$call" = "$futex" ]
}

start_x
for way in held idle; do
    signal=TERM
    [ "$way" = idle ] && signal=HUP
    dir=$(new_dir "frozen-$way")
    write_settings "$dir/monitor.dat" 6=" 4096" 16=" 250" 17=" 5"
    if ! resized_start "$dir"; then
        fail_case "$way: no main window"
        continue
    fi
    # The rate moved by one step of the keys, so the file tells where it came from.
    open_setup "$PID" "$WIN" && xdotool key Down Return
    if wait_for 5 rates_shown "$PID"; then
        press "$(windows_of "$PID" '^Sample Rates$' | head -1)" Right
    fi
    sleep 0.5
    kill -STOP "${E2E_X_PIDS[0]}"
    # A memory tick repaints soon, and the repaint waits for the X server.
    if [ "$way" = held ]; then
        wait_for 10 held_in_x "$PID" || echo "    ($way: the window's thread never waited for X)"
    fi
    kill "-$signal" "$PID"
    ends_within "$PID" 1000
    kill -CONT "${E2E_X_PIDS[0]}"
    [ "$STATUS" = running ] && wait_exit "$PID" 10
    echo "    $way: SIG$signal, ended ${TOOK} ms after it; bytes: $(bytes "$dir/monitor.dat")"
    expect "$way, display frozen: ended within a second" "$([ "$TOOK" -lt 1000 ] && echo yes)" yes
    expect "$way, display frozen: exit status" "$STATUS" 0
    expect "$way, display frozen: the new size is stored" "$(stored_size "$dir/monitor.dat")" \
        " $((HEIGHT * 15))/ $((WIDTH * 15))"
    expect "$way, display frozen: the rates that ran are stored" "$(rates_of "$dir/monitor.dat")" \
        " 251/ 5"
    expect "$way, display frozen: the rest as it was" "$(record "$dir/monitor.dat" 6)" " 4096"
done
finish
