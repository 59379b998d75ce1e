#!/usr/bin/env bash
# The time left of a row on another machine (the exporter of remote_exporter.sh): its tmpfs of
# 10 MiB filled by a writer of the test's own at a steady 40 KiB/s, the row's words say
# "full in about" a time within a quarter of the true one (what df says is still available
# there, at the writer's measured rate), said within 25 s of the fill's start.
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh" "$@"
source "$here/remote_exporter.sh"

start_x
start_a11y
start_exporter

tree_ready() { [ -n "$(a11y row4.bar 2>/dev/null)" ]; }
told() { a11y row1.desc 2>/dev/null | grep -q '; full in about [0-9.]* minutes\?$'; }

dir=$(new_dir remote)
printf 'nas http://127.0.0.1:%s/metrics\n' "$EXPORTER_PORT" >"$dir/hosts"
write_settings "$dir/monitor.dat" 2="nas:/srv/media" 6=" $((64 * MiB))" 17=" 1"
start_vistrel "$dir"
win=$(main_window "$VPID") || { echo "FAIL - no main window"; cat "$VERR"; exit 1; }
wait_for 10 tree_ready || { echo "FAIL - the window is not in the accessibility tree"; exit 1; }
check "the row shows the filesystem" wait_for 10 eval '[ "$(a11y row1.used)" = 0 ]'
check "no time left while it stands still" eval '! told'

# 10 KiB every quarter second on a fixed grid of deadlines, so that the pace holds however long
# a write takes; nsenter itself, not through a function, so that the pid is the writer's.
nsenter -t "$EXPORTER_PID" -m -p python3 -c '
import os, time
out = os.open("/srv/media/fill", os.O_WRONLY | os.O_CREAT | os.O_APPEND)
block = bytes(10240)
start = time.monotonic()
n = 0
while True:
    os.write(out, block)
    n += 1
    time.sleep(max(0.0, start + n * 0.25 - time.monotonic()))' &
WRITER=$!
E2E_PIDS+=("$WRITER")
start=$(date +%s%N)
check "the row says when the drive will be full" wait_for 25 told
# Its first estimates stand on the few samples since the fill's start, the first of them at
# most one disk interval into it: 5 samples more, and the start counts for little.
sleep 5
words=$(a11y row1.desc)
now=$(date +%s%N)
available=$(exporter_df avail /srv/media)
used=$(exporter_df used /srv/media)
echo "    after $(((now - start) / 1000000)) ms: $words"
said=$(sed -n 's/.*; full in about \([0-9.]*\) minutes\?$/\1/p' <<<"$words")
# The writer's pace as the filesystem shows it, and the time left at that pace.
truth=$(awk -v a="$available" -v u="$used" -v t=$(((now - start) / 1000000)) \
    'BEGIN { printf "%.2f", a / (u / (t / 1000)) / 60 }')
echo "    $used bytes written, $available available: full in $truth minutes at that pace"
check "said $said minutes, within 25 % of $truth" \
    awk -v s="$said" -v t="$truth" 'BEGIN { exit !(s >= 0.75 * t && s <= 1.25 * t) }'

kill "$WRITER" 2>/dev/null
wait "$WRITER" 2>/dev/null
close_main "$VPID" "$win"
expect "the close ends the program" "$STATUS" 0
expect "nothing on stderr" "$(cat "$VERR")" ""

finish
