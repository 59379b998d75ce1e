#!/usr/bin/env bash
# However and whenever the program ends, what the user set is kept, byte for byte:
#  - the Sample Rates window open while the program ends (close box, Exit, SIGTERM, SIGHUP):
#    records 16 and 17 keep the rates that ran, not 0;
#  - SIGTERM while a message box is up (a start error, a Sample Rates read error, a save error
#    at the close): the program ends within a second, with what could be saved saved;
#  - a refused monitor.dat (a pipe, a device, another user's link): the message gives that
#    cause and the remedy that helps, not "a directory you can write to";
#  - the X server gone under the program: the new size and the rate just moved in the open
#    Sample Rates window are stored all the same.
# Each case prints the file's bytes after it ("bytes:") for the comparison with other builds.
source "$(dirname "$0")/lib.sh" "$@"
start_x

# bytes FILE: its size and a digest of its bytes, for the log.
bytes() {
    if [ -e "$1" ]; then
        echo "$(stat -c %s "$1") bytes, md5 $(md5sum <"$1" | cut -c1-8)"
    else
        echo "no file"
    fi
}

rates_of() { echo "$(record "$1" 16)/$(record "$1" 17)"; }
stored_size() { echo "$(record "$1" 10)/$(record "$1" 11)"; }

# open_rates PID WIN: opens Sample Rates from the Setup menu and waits for it; sets RATES.
rates_shown() { [ -n "$(windows_of "$1" '^Sample Rates$')" ]; }
open_rates() {
    open_setup "$1" "$2" && xdotool key Down Return
    wait_for 5 rates_shown "$1" || return 1
    RATES=$(windows_of "$1" '^Sample Rates$' | head -1)
}

# --- Sample Rates open while the program ends ------------------------------------------------------
end_closebox() { wmctrl -i -c "$2"; }
end_exit() { press "$2" alt+x; }
end_sigterm() { kill -TERM "$1"; }
end_sighup() { kill -HUP "$1"; }
for way in closebox exit sigterm sighup; do
    dir=$(new_dir "rates-$way")
    write_settings "$dir/monitor.dat" 16=" 250" 17=" 5"
    start_vistrel "$dir"
    if win=$(main_window "$VPID") && settled_geometry "$win" >/dev/null && open_rates "$VPID" "$win"; then
        sleep 0.3
        "end_$way" "$VPID" "$win"
        wait_exit "$VPID" 10
        echo "    bytes: rates, ended by $way: $(bytes "$dir/monitor.dat"), rates $(rates_of "$dir/monitor.dat")"
        expect "rates, ended by $way: exit status" "$STATUS" 0
        expect "rates, ended by $way: records 16 and 17 as they ran" \
            "$(rates_of "$dir/monitor.dat")" " 250/ 5"
    else
        echo "FAIL - rates, ended by $way: no main window or no Sample Rates"
        E2E_FAILS=$((E2E_FAILS + 1))
    fi
done

# --- SIGTERM while a message box is up -------------------------------------------------------------
# expect_quick_end WHAT: SIGTERM to the program that shows its message box ends it in a second.
expect_quick_end() {
    if ! message_box "$VPID" >/dev/null; then
        echo "FAIL - $1: no message box"
        E2E_FAILS=$((E2E_FAILS + 1))
        return
    fi
    kill -TERM "$VPID"
    ends_within "$VPID" 1000
    echo "    $1: ended $TOOK ms after SIGTERM"
    check "$1: ended within a second" test "$STATUS" != running
    expect "$1: exit status" "$STATUS" 1
}

# A start error.
dir=$(new_dir box-start)
mkfifo "$dir/monitor.dat"
start_vistrel "$dir"
expect_quick_end "box at start"

# A Sample Rates read error: the main window's save ran before the box.
dir=$(new_dir box-rates)
write_settings "$dir/monitor.dat"
start_vistrel "$dir"
if win=$(main_window "$VPID"); then
    settled_geometry "$win" >/dev/null
    xdotool windowsize "$win" 420 390
    read -r _ _ width height < <(settled_geometry "$win")
    printf '\x1d\x00' | dd of="$dir/monitor.dat" bs=1 seek=$((16 * 30)) conv=notrunc status=none
    open_setup "$VPID" "$win" && xdotool key Down Return
    expect_quick_end "box of Sample Rates"
    echo "    bytes: box of Sample Rates: $(bytes "$dir/monitor.dat")"
    expect "box of Sample Rates: the new size is stored" "$(stored_size "$dir/monitor.dat")" \
        " $((height * 15))/ $((width * 15))"
else
    echo "FAIL - box of Sample Rates: no main window"
    E2E_FAILS=$((E2E_FAILS + 1))
fi

# A save error at the close: the file and its directory taken from the user while it runs.
mapfile -t -d ' ' nobody < <(as_nobody_wrapper | tr -d '\n')
if [ ${#nobody[@]} -gt 0 ]; then
    vistrel_for_nobody "${nobody[@]}"
    dir=$(new_dir box-save)
    write_settings "$dir/monitor.dat"
    chown -R "$NOBODY_UID:$NOBODY_GID" "$dir"
    start_vistrel "$dir" "${nobody[@]}"
    if win=$(main_window "$VPID"); then
        settled_geometry "$win" >/dev/null
        chown -R root:root "$dir"
        press "$win" alt+x
        expect_quick_end "box of the save at the close"
    else
        echo "FAIL - box of the save: no main window"
        E2E_FAILS=$((E2E_FAILS + 1))
    fi
else
    echo "    (the save error at the close needs setpriv or runuser: not here)"
fi

# --- refusals name their cause and its remedy ------------------------------------------------------
refuse_pipe() { mkfifo "$1/monitor.dat"; }
refuse_device() { mknod "$1/monitor.dat" c 1 3; }
refuse_foreign_link() {
    echo "another user's file" >"$1/theirs.txt"
    ln -s "$1/theirs.txt" "$1/monitor.dat" && chown -h "$NOBODY_UID:$NOBODY_GID" "$1/monitor.dat"
}
declare -A cause=([pipe]="it is a named pipe" [device]="it is a device"
    [foreign_link]="symbolic link that belongs to another user")
for case in pipe device foreign_link; do
    dir=$(new_dir "refuse-$case")
    "refuse_$case" "$dir" || { echo "    ($case: cannot be made here)"; continue; }
    start_vistrel "$dir"
    if box=$(message_box "$VPID"); then
        echo "    message: $(grep -v '^$' "$VERR" | tr '\n' ' ')"
        check "$case: the message gives the cause" grep -qF "${cause[$case]}" "$VERR"
        check "$case: and the remedy that helps" grep -q "Move it out of the way" "$VERR"
        check "$case: not a directory you can write to" eval '! grep -q "directory you can write to" "$VERR"'
        dismiss_box "$VPID" "$box"
        expect "$case: exit status" "$STATUS" 1
    else
        echo "FAIL - $case: no message box"
        E2E_FAILS=$((E2E_FAILS + 1))
    fi
done

# --- the X server goes away under the program (last: it ends this test's display) -----------------
dir=$(new_dir x-gone)
write_settings "$dir/monitor.dat" 16=" 250" 17=" 5"
start_vistrel "$dir"
if win=$(main_window "$VPID"); then
    settled_geometry "$win" >/dev/null
    xdotool windowsize "$win" 420 390
    read -r _ _ width height < <(settled_geometry "$win")
    # The rate moved by one step of the keys, so the file tells where it came from.
    open_rates "$VPID" "$win" && press "$RATES" Right
    sleep 0.3
    kill -KILL "${E2E_X_PIDS[@]}"
    wait_exit "$VPID" 10
    echo "    bytes: X server gone: $(bytes "$dir/monitor.dat"), size $(stored_size "$dir/monitor.dat"), rates $(rates_of "$dir/monitor.dat")"
    check "X server gone: the program ended" test "$STATUS" != running
    expect "X server gone: the new size is stored" "$(stored_size "$dir/monitor.dat")" \
        " $((height * 15))/ $((width * 15))"
    expect "X server gone: the rates that ran are stored" "$(rates_of "$dir/monitor.dat")" " 251/ 5"
else
    echo "FAIL - X server gone: no main window"
    E2E_FAILS=$((E2E_FAILS + 1))
fi
finish
