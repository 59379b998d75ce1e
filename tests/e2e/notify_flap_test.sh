#!/usr/bin/env bash
# A drive row flapping at its threshold, as a user meets it (notify.sh: the service, the drives
# and the rows): 128 KiB put on the ticked row's drive and taken off again every second, just
# across its threshold, turns the row red and back each time, yet pops up one notice, not one
# per crossing (a new one would wait for a quiet minute below the threshold). A real climb
# then, 256 KiB above the most the first notice saw (1 % of the 8 MiB drive is 82 KiB), pops up
# a second.
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh" "$@"
source "$here/notify.sh"

start_service "$E2E_ROOT/notices"
start_rows
KiB=1024
threshold=$((2 * MiB))
summary="Disk space: $ticked above its threshold"

# 64 KiB below the threshold; the flap's 128 KiB takes it 64 KiB above.
in_ns sh -c 'head -c "$2" /dev/zero >"$1/base"' sh "$ticked" $((threshold - 64 * KiB))
nsenter -t "$VPID" -m sh -c \
    'for i in 1 2 3 4 5; do
         head -c 131072 /dev/zero >"$1/flap"; sleep 1; rm "$1/flap"; sleep 1
     done' sh "$ticked" &
FLAPPER=$!
E2E_PIDS+=("$FLAPPER")
# The row as its figures show it, while the drive flaps: a letter per change, a for above.
states=""
while kill -0 "$FLAPPER" 2>/dev/null; do
    used=$(a11y row1.used)
    used=${used//[^0-9]/}
    [ -n "$used" ] || continue
    state=b
    [ "$used" -gt "$threshold" ] && state=a
    [ "${states: -1}" = "$state" ] || states+=$state
    sleep 0.2
done
wait "$FLAPPER"
sleep 1.5 # the last sample of the flap
echo "    the row's figures: $states"
check "the row went above its threshold and back at least four times" \
    eval '[ "$(grep -o ab <<<"$states" | grep -c .)" -ge 4 ]'
expect "Notify calls while it flapped" "$(count notify_lines "$summary")" 1
IFS=$'\t' read -r _ id _ <<<"$(notify_lines "$summary")"
expect "CloseNotification calls: the one notice withdrawn" "$(count close_lines "$id")" 1

in_ns sh -c 'head -c 393216 /dev/zero >"$1/climb"' sh "$ticked"
check "a second Notify for the climb" wait_for 10 eval '[ "$(count notify_lines "$summary")" -ge 2 ]'
sleep 2
expect "Notify calls after the climb" "$(count notify_lines "$summary")" 2
IFS=$'\t' read -r _ _ _ _ _ _ body _ <<<"$(notify_lines "$summary" | tail -1)"
check "its body says the figures of the climb: $body" grep -q '^2.3[12] MiB in use of 8.00 MiB (28.9 %)' <<<"$body"

close_main "$VPID" "$WIN"
expect "exit status" "$STATUS" 0
expect "stderr" "$(cat "$VERR")" ""

finish
