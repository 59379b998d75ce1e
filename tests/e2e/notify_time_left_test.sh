#!/usr/bin/env bash
# The time left, as a user meets it: a tmpfs filled at a steady 1 MiB/s says "full in about" in
# its row's description before its alarm starts, and no notice has been shown by then. Its
# threshold lowered then, with the fill still running, the notice of the alarm that starts says
# the time left too; at the end of the program that notice, still shown, is withdrawn.
# (notify.sh: the service, the drives and the rows; notify_alarms_test.sh: the notices.)
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh" "$@"
source "$here/notify.sh"

start_service "$E2E_ROOT/notices"
start_rows

# nsenter itself, not through a function, so that the pid is the writer's (nsenter execs it).
nsenter -t "$VPID" -m sh -c \
    'for i in $(seq 40); do head -c 1048576 /dev/zero >>"$1/fill"; sleep 1; done' sh "$filling" &
FILLER=$!
E2E_PIDS+=("$FILLER")
time_told() { a11y row3.desc | grep -q '; full in about [0-9.]* minutes\?$'; }
check "row 3's description says when its drive will be full" wait_for 25 time_told
echo "    $(a11y row3.desc)"
used=$(a11y row3.used)
check "below row 3's threshold then ($used)" test "${used//,/}" -le $((28 * MiB))
expect "no notice for row 3 yet" \
    "$(count notify_lines "Disk space: $filling above its threshold")" 0
expect "no notice at all" "$(count awk -F'\t' '$1 == "Notify"' "$notices")" 0

# An alarm that starts while the estimate still holds: row 3's threshold slider down to its
# least (a click on it, then Home), the fill still running. The client area's corner is 8, 144 px
# from row 1's bar; row 3's slider is at 100, 264 in it.
wait_for 10 eval '[ -n "$(a11y row1.extents)" ]'
read -r bx by _ _ < <(a11y row1.extents)
xdotool windowactivate --sync "$WIN" mousemove $((bx - 8 + 100)) $((by - 144 + 264)) click 1 \
    key Home
filling_summary="Disk space: $filling above its threshold"
check "a Notify for row 3" wait_for 10 eval '[ "$(count notify_lines "$filling_summary")" -ge 1 ]'
IFS=$'\t' read -r _ filling_id _ _ _ _ body _ <<<"$(notify_lines "$filling_summary" | head -1)"
check "its body says the time left: $body" grep -q '; full in about [0-9.]* minutes\?$' <<<"$body"
kill "$FILLER" 2>/dev/null
wait "$FILLER" 2>/dev/null
close_main "$VPID" "$WIN"
expect "exit status" "$STATUS" 0
expect "the notice still shown is withdrawn at the end" "$(count close_lines "$filling_id")" 1
expect "stderr" "$(cat "$VERR")" ""

finish
