#!/usr/bin/env bash
# However the program ends, what the user set is saved:
#  - SIGTERM, SIGINT and SIGHUP close the window the ordinary way: the size the user gave it is
#    stored and the exit status is 0;
#  - an error that ends the program (a record made unreadable while it runs, met when Sample
#    Rates opens) still runs the main window's save;
#  - closing Sample Rates without moving a slider stores the rates that run, also one its slider
#    cannot show (a disk rate of a thousandth of a second).
source "$(dirname "$0")/lib.sh" "$@"
start_x

# resized_start DIR: starts the program, gives its window another size, and sets WIN, WIDTH and
# HEIGHT (outer, px).
resized_start() {
    start_vistrel "$1"
    WIN=$(main_window "$VPID") || return 1
    settled_geometry "$WIN" >/dev/null
    xdotool windowsize "$WIN" 420 390
    read -r _ _ WIDTH HEIGHT < <(settled_geometry "$WIN")
}

stored_size() { echo "$(record "$1" 10)/$(record "$1" 11)"; }

# --- the signals of a shutdown, a Ctrl+C and a closed terminal ------------------------------------
for signal in TERM INT HUP; do
    dir=$(new_dir "signal-$signal")
    write_settings "$dir/monitor.dat"
    if ! resized_start "$dir"; then
        echo "FAIL - SIG$signal: no main window"
        E2E_FAILS=$((E2E_FAILS + 1))
        continue
    fi
    kill -s "$signal" "$VPID"
    wait_exit "$VPID" 10
    expect "SIG$signal: exit status" "$STATUS" 0
    expect "SIG$signal: the new size is stored" "$(stored_size "$dir/monitor.dat")" \
        " $((HEIGHT * 15))/ $((WIDTH * 15))"
done
echo "    (the end of the desktop session: session_end_test.sh)"

# --- an error that ends the program ------------------------------------------------------------------
dir=$(new_dir error-ends)
write_settings "$dir/monitor.dat"
if resized_start "$dir"; then
    printf '\x1d\x00' | dd of="$dir/monitor.dat" bs=1 seek=$((16 * 30)) conv=notrunc status=none
    open_setup "$VPID" "$WIN" && xdotool key Down Return
    if box=$(message_box "$VPID"); then
        echo "    message: $(grep '^vistrel: ' "$VERR" | head -1)"
        dismiss_box "$VPID" "$box"
        expect "error: exit status" "$STATUS" 1
    else
        echo "FAIL - error: no message box"
        E2E_FAILS=$((E2E_FAILS + 1))
    fi
    expect "error: the new size is stored all the same" "$(stored_size "$dir/monitor.dat")" \
        " $((HEIGHT * 15))/ $((WIDTH * 15))"
    expect "error: record 17 as it was" "$(record_bytes "$dir/monitor.dat" 17 | cut -c1-4)" 1d00
else
    echo "FAIL - error: no main window"
    E2E_FAILS=$((E2E_FAILS + 1))
fi

# --- Sample Rates closed without a move ----------------------------------------------------------
dir=$(new_dir rates-unmoved)
write_settings "$dir/monitor.dat" 16=" 99999" 17=" 0.001"
start_vistrel "$dir"
if win=$(main_window "$VPID"); then
    settled_geometry "$win" >/dev/null
    open_setup "$VPID" "$win" && xdotool key Down Return
    if wait_for 5 eval '[ -n "$(windows_of "$VPID" "^Sample Rates$")" ]'; then
        rates=$(windows_of "$VPID" '^Sample Rates$' | head -1)
        sleep 0.5
        wmctrl -i -c "$rates"
        wait_for 5 eval '[ -z "$(windows_of "$VPID" "^Sample Rates$")" ]'
    else
        echo "FAIL - rates: Sample Rates did not open"
        E2E_FAILS=$((E2E_FAILS + 1))
    fi
    expect "rates: records 16 and 17 still what runs" \
        "$(record "$dir/monitor.dat" 16)/$(record "$dir/monitor.dat" 17)" " 99999/ 0.001"
    close_main "$VPID" "$win"
    expect "rates: exit status" "$STATUS" 0
else
    echo "FAIL - rates: no main window"
    E2E_FAILS=$((E2E_FAILS + 1))
fi
finish
