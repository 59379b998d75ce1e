#!/usr/bin/env bash
# A session bus that does not answer at start (its daemon stopped, as a hung desktop leaves it):
# the window shows within two seconds all the same, with its figures; once the bus answers
# again, the window joins the accessibility tree and a ticked row's alarm brings its notice.
# (notify.sh: the notification service, the drives and the rows.)
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh" "$@"
source "$here/notify.sh"

dir=$(new_dir run)
write_settings "$dir/monitor.dat" 2="$ticked" 3="$unticked" 4="$filling" 5="/" \
    6=" $((2 * MiB))" 7=" $((2 * MiB))" 8=" $((28 * MiB))" 9=" 1" 12=" 1" 13=" 0" 14=" 1" \
    15=" 0" 17=" 1"

start_service "$E2E_ROOT/notices"
kill -STOP "$SESSION_BUS_PID"
started=$(date +%s%N)
start_vistrel "$dir" unshare -m --propagation private sh -c \
    'mount -t tmpfs -o size=8m vistrel-e2e "$1" && exec "$2"' sh "$ticked"
WIN=$(main_window "$VPID" 60)
shown_ms=$((($(date +%s%N) - started) / 1000000))
[ -n "$WIN" ] || { kill -CONT "$SESSION_BUS_PID"; echo "FAIL - no main window"; cat "$VERR"; exit 1; }
check "the window shows within 2 s of the start with the bus stopped (${shown_ms} ms)" \
    test "$shown_ms" -le 2000
sleep 1
kill -CONT "$SESSION_BUS_PID"

check "the window joins the accessibility tree once the bus answers" wait_for 10 tree_ready
expect "row 1 in the tree: its drive's size" "$(a11y row1.total)" "8,388,608"

in_ns sh -c 'head -c 3145728 /dev/zero >"$1/x"' sh "$ticked"
ticked_summary="Disk space: $ticked above its threshold"
check "the alarm's notice comes once the bus answers" \
    wait_for 10 eval '[ "$(count notify_lines "$ticked_summary")" -ge 1 ]'

close_main "$VPID" "$WIN"
expect "exit status" "$STATUS" 0
expect "stderr" "$(cat "$VERR")" ""

finish
