#!/usr/bin/env bash
# A ticked row's alarm where no notification service is on the session bus, then where there
# is no session bus at all: the alarm that starts costs nothing and says nothing (stderr stays
# empty), and the program runs on. (notify_alarms_test.sh: the notices over a service of the
# test's own.)
source "$(dirname "$0")/lib.sh" "$@"

start_x
start_a11y

tree_ready() { [ -n "$(a11y row4.bar 2>/dev/null)" ]; }

echo "# no service on the bus"
dir=$(new_dir noservice)
write_settings "$dir/monitor.dat" 12=" 1" 17=" 1" # row 1 ticked, past its one byte at once
start_vistrel "$dir"
win=$(main_window "$VPID") || { echo "FAIL - no main window"; cat "$VERR"; exit 1; }
wait_for 10 tree_ready || { echo "FAIL - the window is not in the accessibility tree"; exit 1; }
sleep 3
check "the program runs on" alive "$VPID"
expect "stderr" "$(cat "$VERR")" ""
close_main "$VPID" "$win"
expect "exit status" "$STATUS" 0

echo "# no session bus at all"
dir=$(new_dir nobus)
write_settings "$dir/monitor.dat" 12=" 1" 17=" 1" # row 1 ticked, past its one byte at once
start_vistrel "$dir" env -u DBUS_SESSION_BUS_ADDRESS -u QT_LINUX_ACCESSIBILITY_ALWAYS_ON
win=$(main_window "$VPID") || { echo "FAIL - no main window"; cat "$VERR"; exit 1; }
sleep 3
check "the program runs on" alive "$VPID"
expect "stderr" "$(cat "$VERR")" ""
close_main "$VPID" "$win"
expect "exit status" "$STATUS" 0

finish
