#!/usr/bin/env bash
# The lines of the Sample Rates window say the rates that run, also where the sliders cannot
# show them: a stored disk rate below a second (0.001 s runs every millisecond) or of a
# fraction, a memory rate beyond the slider. Whole seconds read as designed, and the close
# stores the rates that ran. Read through the accessibility tree, as a screen reader would.
source "$(dirname "$0")/lib.sh" "$@"
/usr/bin/python3 -c 'import pyatspi' 2>/dev/null || skip "python3-pyatspi is not installed"
start_x
start_a11y

# disk_calls PID: the disk queries (statfs) the program makes in one second, by all its threads;
# fails where strace cannot attach here (timeout's 124 is the end of a trace that ran).
disk_calls() {
    local tasks
    tasks=$(ls "/proc/$1/task" | paste -sd,)
    timeout -s INT 1 strace -qq -f -e trace=statfs -o "$E2E_ROOT/statfs.trace" -p "$tasks" \
        2>/dev/null
    [ $? -eq 124 ] || return 1
    grep -c 'statfs(' "$E2E_ROOT/statfs.trace" || true # 0 counted is an answer too
}

# run MEMORY DISK: starts with records 16 and 17 as given, opens Sample Rates and reads its
# lines and sliders into LINES.
run() {
    dir=$(new_dir "rates$1-$2")
    write_settings "$dir/monitor.dat" 16=" $1" 17=" $2"
    start_vistrel "$dir"
    win=$(main_window "$VPID") || { echo "FAIL - no main window"; cat "$VERR"; exit 1; }
    settled_geometry "$win" >/dev/null
    open_setup "$VPID" "$win" && xdotool key Down Return
    wait_for 5 eval '[ -n "$(windows_of "$VPID" "^Sample Rates$")" ]'
    rates=$(windows_of "$VPID" '^Sample Rates$' | head -1)
    wait_for 10 eval '"$A11Y_PY" "$(dirname "$0")/rate_lines.py" >"$E2E_ROOT/lines" 2>/dev/null'
    mapfile -t LINES <"$E2E_ROOT/lines"
}

# finish_run MEMORY DISK: closes Sample Rates and the main window; the records hold the rates.
finish_run() {
    wmctrl -i -c "$rates"
    wait_for 5 eval '[ -z "$(windows_of "$VPID" "^Sample Rates$")" ]'
    expect "record 16 after the close" "$(record "$dir/monitor.dat" 16)" " $1"
    expect "record 17 after the close" "$(record "$dir/monitor.dat" 17)" " $2"
    close_main "$VPID" "$win"
    expect "exit status" "$STATUS" 0
}

echo "# a disk rate of a millisecond, a memory rate beyond the slider"
run 5000 0.001
expect "the memory line" "${LINES[0]-}" "line: 1 memory sample every  5000 milliseconds"
expect "the disk line" "${LINES[1]-}" "line: 1 Disk sample every  0.001 second(s)"
expect "the memory slider at its end" "${LINES[2]-}" \
    "slider: Memory sample interval, milliseconds = 3000"
if calls=$(disk_calls "$VPID"); then
    check "the rows are sampled far more often than once a second ($calls queries in 1 s)" \
        test "$calls" -ge 100
else
    echo "    (strace cannot attach here: the rate that runs is not measured)"
fi
finish_run 5000 0.001

echo "# a disk rate of a second and a half, then whole seconds"
run 500 1.5
expect "the disk line" "${LINES[1]-}" "line: 1 Disk sample every  1.5 second(s)"
if calls=$(disk_calls "$VPID"); then
    # A sample or none in that second, and what the drive watch looks at.
    check "the rows are sampled about every 1.5 s ($calls queries in 1 s)" test "$calls" -le 20
else
    echo "    (strace cannot attach here: the rate that runs is not measured)"
fi
finish_run 500 1.5

echo "# whole seconds, as designed"
run 500 3
expect "the memory line" "${LINES[0]-}" "line: 1 memory sample every  500 milliseconds"
expect "the disk line" "${LINES[1]-}" "line: 1 Disk sample every  3 second(s)"
expect "the disk slider" "${LINES[3]-}" "slider: Disk sample interval, seconds = 3"
finish_run 500 3

finish
