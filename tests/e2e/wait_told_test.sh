#!/usr/bin/env bash
# A program closed while another one's save in the same directory takes 6 s (strace holds its
# fsync): its window leaves the screen at once, though its save waits; after a second or two
# the wait is told where a user without a terminal looks (a message box where the session bus
# has no notification service, a desktop notification where it has one), and stderr says it as
# before. Once the other save is done the program saves its own settings and ends, the notice
# withdrawn. (waiting_saves_test.sh: what the waiting saves store, and an end asked meanwhile.)
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh" "$@"
source "$here/notify_service.sh"
source "$here/saves.sh"
need_strace
/usr/bin/python3 -c 'import dbus, dbus.mainloop.glib; from gi.repository import GLib' 2>/dev/null ||
    skip "python3-dbus or python3-gi is not installed"
start_x
start_a11y

now_ms() { echo $(($(date +%s%N) / 1000000)); }
viewable() { xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; }
dialogs() { /usr/bin/python3 "$here/a11y_dialogs.py" 2>/dev/null; }
wait_notices() { awk -F'\t' '$1 == "Notify" && $6 == "Waiting for another program'"'"'s save"' "$notices"; }

# waiting_close NAME: a slow save, then the close of a second program, which must wait; sets
# CLOSED (ms) and GONE (how long its window stayed viewable, ms).
waiting_close() {
    dir=$(new_dir "wait-$1")
    write_settings "$dir/monitor.dat" 6=" 4096" 16=" 250"
    SIZE_W=400 SIZE_H=380 resized_start "$dir" $(slowed 6000000) ||
        { fail_case "$1: no main window"; finish; }
    slow_tracer=$VPID slow_win=$WIN
    SIZE_W=440 SIZE_H=400 resized_start "$dir" || { fail_case "$1: no second window"; finish; }
    press "$slow_win" alt+x
    wait_for 10 eval '[ "$(temps "$dir")" -ge 1 ]'
    press "$WIN" alt+x
    CLOSED=$(now_ms)
    wait_for 5 eval '! viewable "$WIN"'
    GONE=$(($(now_ms) - CLOSED))
    echo "    $1: the window left the screen $GONE ms after Alt+X"
    check "$1: the window leaves the screen within 500 ms" test "$GONE" -lt 500
    check "$1: the program waits meanwhile" alive "$PID"
}

# saved_after NAME: the other save ends, then this one: exit 0, its own settings stored.
saved_after() {
    wait_exit "$PID" 15
    local status=$STATUS
    wait_exit "$slow_tracer" 15
    STATUS=$status
    expect_saved "$1" "$dir/monitor.dat"
    expect "$1: stderr says once that it waits" "$(grep -c 'waiting for it' "$VERR")" 1
}

echo "# no notification service: a message box"
waiting_close box
if check "box: a message box while it waits" wait_for 5 eval '[ -n "$(dialogs)" ]'; then
    told=$(($(now_ms) - CLOSED))
    echo "    box: up $told ms after Alt+X: $(dialogs)"
    check "box: not before a second" test "$told" -ge 1000
    check "box: it says why the program waits" grep -q "Waiting for another program's save" <<<"$(dialogs)"
    check "box: it names the file" grep -qF "\"$dir/monitor.dat\"" <<<"$(dialogs)"
fi
saved_after box

echo "# a notification service: a notice"
start_service "$E2E_ROOT/notices"
waiting_close notice
if check "notice: a notice while it waits" wait_for 5 eval '[ -n "$(wait_notices)" ]'; then
    told=$(($(now_ms) - CLOSED))
    IFS=$'\t' read -r _ id _ _ _ _ body _ <<<"$(wait_notices)"
    echo "    notice: $told ms after Alt+X: $body"
    check "notice: not before a second" test "$told" -ge 1000
    check "notice: it names the file" grep -qF "\"$dir/monitor.dat\"" <<<"$body"
    expect "notice: no message box" "$(dialogs)" ""
fi
saved_after notice
expect "notice: withdrawn once the save is done" \
    "$(awk -F'\t' -v id="${id-none}" '$1 == "CloseNotification" && $2 == id' "$notices" | wc -l)" 1
finish
