#!/usr/bin/env bash
# The notification service coming and going under a ticked row's alarm (notify.sh: the service,
# the drives and the rows). A service restarted during the alarm: the alarm is notified again,
# afresh (replaces_id 0: the old id means nothing to the new service), and its end closes that
# new notice only, never another program's notice to which the new service gave the old id.
# Then an alarm already on when the service appears, as at a login whose desktop starts its
# service late: notified once it is there.
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh" "$@"
source "$here/notify.sh"

start_service "$E2E_ROOT/notices.1"
start_rows
summary="Disk space: $ticked above its threshold"
notified() { [ "$(count notify_lines "$summary")" -ge 1 ]; }

in_ns sh -c 'head -c 3145728 /dev/zero >"$1/x"' sh "$ticked"
check "the alarm is notified" wait_for 10 notified
IFS=$'\t' read -r _ first _ <<<"$(notify_lines "$summary")"

echo "# the service restarts"
stop_service
start_service "$E2E_ROOT/notices.2"
other=$(/usr/bin/python3 "$here/notify_server.py" notify "Another program's notice")
check "the ongoing alarm is notified again" wait_for 10 notified
sleep 1
expect "Notify calls to the new service" "$(count notify_lines "$summary")" 1
IFS=$'\t' read -r _ id _ replaces _ <<<"$(notify_lines "$summary")"
expect "replaces: none (the old notice was $first)" "$replaces" 0
in_ns rm "$ticked/x"
check "its notice closed at the end of the alarm" wait_for 10 eval '[ "$(count close_lines "$id")" -ge 1 ]'
sleep 1
expect "the other program's notice (id $other) is left alone" "$(count close_lines "$other")" 0

echo "# the service appears late"
stop_service
# 4 MiB: a climb of 1 MiB above the last notice, which a new alarm at once is told by.
in_ns sh -c 'head -c 4194304 /dev/zero >"$1/x"' sh "$ticked"
in_alarm() { [ "$(a11y row1.used | tr -cd 0-9)" -gt $((2 * MiB)) ]; }
check "the row is in alarm, no service on the bus" wait_for 10 in_alarm
sleep 1
start_service "$E2E_ROOT/notices.3"
check "the ongoing alarm is notified once the service is there" wait_for 10 notified
IFS=$'\t' read -r _ id _ _ _ _ body _ <<<"$(notify_lines "$summary")"
expect "body" "$body" "4.00 MiB in use of 8.00 MiB (50.0 %); 4.00 MiB available to you, 4.00 MiB free"

close_main "$VPID" "$WIN"
expect "exit status" "$STATUS" 0
expect "its notice withdrawn at the end" "$(count close_lines "$id")" 1
expect "stderr" "$(cat "$VERR")" ""

finish
