#!/usr/bin/env bash
# The notice of a drive row's alarm, as a user meets it (notify.sh: the service, the drives and
# the rows). Filled past the threshold of a ticked row at once: exactly one Notify, with the
# drive in its summary, the program's name, icon and desktop entry, urgency normal and "Open";
# none for an unticked row past its own. "Open" opens the mount point (a stub xdg-open, which Qt
# uses to open a folder, records what it was given), when the service says it was clicked; the
# same signal sent by another program on the bus, or by the service for an id not ours, opens
# nothing. Below the threshold again: one CloseNotification of that notice.
# (notify_time_left_test.sh: the time left of a steady fill; notify_no_service_test.sh: no
# service on the bus, no session bus at all.)
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh" "$@"
source "$here/notify.sh"

start_service "$E2E_ROOT/notices"
start_rows

in_ns sh -c 'head -c 3145728 /dev/zero >"$1/x" && head -c 3145728 /dev/zero >"$2/x"' sh \
    "$ticked" "$unticked"
ticked_summary="Disk space: $ticked above its threshold"
check "a Notify for the ticked row" wait_for 10 eval '[ "$(count notify_lines "$ticked_summary")" -ge 1 ]'
sleep 3 # three more samples, all in alarm
expect "Notify calls for the ticked row" "$(count notify_lines "$ticked_summary")" 1
expect "Notify calls for the unticked row" "$(count awk -F'\t' '$1 == "Notify" && $6 ~ /\/u /' \
    "$notices")" 0
expect "Notify calls for the root, past its threshold, box clear" \
    "$(count awk -F'\t' '$1 == "Notify" && $6 == "Disk space: / above its threshold"' \
        "$notices")" 0
IFS=$'\t' read -r _ id app replaces icon _ body actions hints timeout \
    <<<"$(notify_lines "$ticked_summary")"
expect "app name" "$app" Vistrel
expect "icon" "$icon" vistrel
expect "replaces" "$replaces" 0
expect "actions" "$actions" "open|Open"
expect "hints" "$hints" "desktop-entry=org.vistrel.Vistrel,urgency=1"
expect "expiry" "$timeout" -1
expect "body: the row's figures in words" "$body" \
    "3.00 MiB in use of 8.00 MiB (37.5 %); 5.00 MiB available to you, 5.00 MiB free"
expect "the row's description says the same" "$(a11y row1.desc)" "$body"

# Sent in this order, the service's own click last: what they opened is in the file by the
# time the click's folder is.
/usr/bin/python3 "$here/notify_server.py" forge "$id" open
/usr/bin/python3 "$here/notify_server.py" invoke $((id + 1)) open
/usr/bin/python3 "$here/notify_server.py" invoke "$id" open
check "Open opens the mount point in the file manager" wait_for 10 test -s "$opened"
sleep 1
expect "what the file manager was given, once: not for another program's signal" \
    "$(sed 's|^file://||' "$opened")" "$ticked"

in_ns rm "$ticked/x"
check "one CloseNotification once below the threshold" wait_for 10 eval '[ "$(count close_lines "$id")" -ge 1 ]'
sleep 2
expect "CloseNotification calls" "$(count close_lines "$id")" 1

close_main "$VPID" "$WIN"
expect "exit status" "$STATUS" 0
expect "stderr" "$(cat "$VERR")" ""

finish
