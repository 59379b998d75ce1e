#!/usr/bin/env bash
# The alert where no sound can be played, and where the sound setup is broken: a row above its
# threshold with its beep box ticked rings at every disk sample, and stderr stays free of the
# sound libraries' complaints, whatever the setup:
#  - no sound server in the session (and no sound card on most test machines);
#  - PULSE_SERVER naming a socket that nothing listens on;
#  - a stale pulse/native socket left in the runtime directory by a server that crashed;
#  - PULSE_SERVER naming a network server that refuses (on the loopback address), so that the
#    sound library is asked and fails.
source "$(dirname "$0")/lib.sh" "$@"
start_x

# alert NAME [ENV...]: three disk samples with their alerts, then the close; checks stderr.
alert() {
    local name=$1
    shift
    dir=$(new_dir "alert-$name")
    # Row 1 watches the root with a threshold of 1 byte and its beep box ticked; a disk sample
    # a second.
    write_settings "$dir/monitor.dat" 12=" 1" 17=" 1"
    start_vistrel "$dir" env "$@"
    win=$(main_window "$VPID") || { echo "FAIL - $name: no main window"; cat "$VERR"; return; }
    sleep 3.5
    close_main "$VPID" "$win"
    expect "$name: exit status" "$STATUS" 0
    echo "    $name: stderr: $(wc -l <"$VERR") line(s)"
    check "$name: no ALSA lines on stderr" test -z "$(grep -i 'alsa' "$VERR")"
    check "$name: nothing from the sound libraries on stderr" \
        test -z "$(grep -v -e '^vistrel: ' -e '^QStandardPaths: ' "$VERR")"
}

alert no-server
alert dead-pulse-server PULSE_SERVER="unix:$E2E_ROOT/no-such-socket"
mkdir -p "$XDG_RUNTIME_DIR/pulse"
python3 -c 'import socket, sys; socket.socket(socket.AF_UNIX).bind(sys.argv[1])' \
    "$XDG_RUNTIME_DIR/pulse/native"
check "a stale socket is in place" test -S "$XDG_RUNTIME_DIR/pulse/native"
alert stale-socket
rm -f "$XDG_RUNTIME_DIR/pulse/native"
alert refusing-network-server PULSE_SERVER=tcp:127.0.0.1:1
finish
