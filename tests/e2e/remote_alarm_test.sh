#!/usr/bin/env bash
# The alarm of a row on another machine (the exporter of remote_exporter.sh, the notification
# service of notify_server.py), as a user meets it: filled past the threshold of a ticked row,
# its figures turn red and one notice names the host and the mount, with the figures in words
# and no Open action (there is nothing here to open); below the threshold again, the notice is
# withdrawn.
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh" "$@"
source "$here/notify_service.sh"
source "$here/remote_exporter.sh"

/usr/bin/python3 -c 'import dbus, dbus.mainloop.glib; from gi.repository import GLib' 2>/dev/null ||
    skip "python3-dbus or python3-gi is not installed"
start_x
start_a11y
start_exporter

start_service "$E2E_ROOT/notices"
notify_lines() { awk -F'\t' -v s="$1" '$1 == "Notify" && $6 == s' "$notices"; }
tree_ready() { [ -n "$(a11y row4.bar 2>/dev/null)" ]; }
used_is() { [ "$(a11y "row$1.used" 2>/dev/null | tr -d ,)" = "$2" ]; }
red() { grep -qP '^vistrel.shown: row 1\tnas:/srv/media\t3,145,728\t10,485,760\tred$' "$VERR"; }
notified() { [ -n "$(notify_lines "$summary")" ]; }

dir=$(new_dir alarm)
printf 'nas http://127.0.0.1:%s/metrics\n' "$EXPORTER_PORT" >"$dir/hosts"
write_settings "$dir/monitor.dat" 2="nas:/srv/media" 6=" $((2 * MiB))" 12=" 1" 17=" 1"
start_vistrel "$dir" env QT_LOGGING_RULES="vistrel.shown.info=true"
win=$(main_window "$VPID") || { echo "FAIL - no main window"; cat "$VERR"; exit 1; }
wait_for 10 tree_ready || { echo "FAIL - the window is not in the accessibility tree"; exit 1; }
check "the row shows the empty filesystem" wait_for 10 used_is 1 0

summary="Disk space: nas:/srv/media above its threshold"
in_exporter sh -c 'head -c 3145728 /dev/zero >/srv/media/x'
check "past the threshold the figures turn red" wait_for 10 red
check "one notice names the host and the mount" wait_for 5 notified
sleep 2 # more samples, all in alarm
expect "Notify calls" "$(notify_lines "$summary" | grep -c .)" 1
field() { notify_lines "$summary" | cut -f"$1"; }
id=$(field 2)
body=$(field 7)
actions=$(field 8)
expect "the body is the row's figures in words" "$body" \
    "3.00 MiB in use of 10.0 MiB (30.0 %); 7.00 MiB available to you, 7.00 MiB free"
expect "no Open action" "$actions" ""

in_exporter rm /srv/media/x
check "below the threshold the notice is withdrawn" \
    wait_for 10 grep -qx "CloseNotification	$id" "$notices"
close_main "$VPID" "$win"
expect "the close ends the program" "$STATUS" 0

finish
