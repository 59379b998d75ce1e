#!/usr/bin/env bash
# A notification service that answers Notify 4 s late, as a busy desktop may (notify.sh: the
# service, the drives and the rows): an alarm that ends before the answer comes leaves no
# notice behind; the notice the late answer names is withdrawn as soon as it comes.
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh" "$@"
source "$here/notify.sh"

start_service "$E2E_ROOT/notices" --late 4
start_rows
summary="Disk space: $ticked above its threshold"

in_ns sh -c 'head -c 3145728 /dev/zero >"$1/x"' sh "$ticked"
check "the alarm is notified" wait_for 10 eval '[ "$(count notify_lines "$summary")" -ge 1 ]'
in_ns rm "$ticked/x"
in_alarm() { [ "$(a11y row1.used | tr -cd 0-9)" -gt $((2 * MiB)) ]; }
check "the alarm ends" wait_for 10 eval '! in_alarm'
IFS=$'\t' read -r _ id _ <<<"$(notify_lines "$summary")"
check "the alarm ended before the answer came" eval '! grep -q "^Answered" "$notices"'
check "the notice of the late answer (id $id) is withdrawn once it comes" \
    wait_for 10 eval '[ "$(count close_lines "$id")" -ge 1 ]'
expect "the answer, then its withdrawal" "$(cut -f1,2 "$notices" | grep -v '^Notify' | tr '\t\n' '  ')" \
    "Answered $id CloseNotification $id "
sleep 1
expect "Notify calls" "$(count notify_lines "$summary")" 1
expect "CloseNotification calls" "$(count close_lines "$id")" 1

close_main "$VPID" "$WIN"
expect "exit status" "$STATUS" 0
expect "stderr" "$(cat "$VERR")" ""
finish
