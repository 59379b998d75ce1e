#!/usr/bin/env bash
# The time left follows a real writer on a tmpfs of 72 MiB, disks every half second. 40 MiB
# deleted (a clean-up), then a steady fill of 0.5 MiB files at about 5 MiB/s: its row says
# "full in less than a minute" within seconds of the fill's start, the clean-up before it
# counting for nothing. Once the writer's writes fail short of the last byte (the 0.25 MiB left too little
# for a file, the partial one deleted, as careful writers do), the row says no time left.
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh" "$@"
source "$here/notify.sh"

drive="$E2E_ROOT/d"
failed="$E2E_ROOT/failed"
mkdir "$drive"
dir=$(new_dir run)
write_settings "$dir/monitor.dat" 2="$drive" 6=" $((128 * MiB))" 17=" 0.5"
start_in_ns "$dir" 72m:"$drive"
told() { a11y row1.desc | grep -q '; full in '; }

in_ns sh -c 'head -c 262144 /dev/zero >"$1/log" && head -c 41943040 /dev/zero >"$1/old"' sh "$drive"
sleep 3
check "no time left while the drive stands still" eval '! told'
in_ns rm "$drive/old"
start=$(date +%s%N)
# nsenter itself, not through a function, so that the pid is the writer's (nsenter execs it).
nsenter -t "$VPID" -m sh -c \
    'i=0
     while :; do
         i=$((i + 1))
         if head -c 524288 /dev/zero >"$1/part" 2>/dev/null; then
             mv "$1/part" "$1/f$i"
         else
             rm -f "$1/part"
             [ -e "$2" ] || date +%s%N >"$2"
         fi
         sleep 0.1
     done' sh "$drive" "$failed" &
WRITER=$!
E2E_PIDS+=("$WRITER")
soon() { a11y row1.desc | grep -q '; full in less than a minute$'; }
check "said within 15 s of the fill's start" wait_for 15 soon
echo "    after $((($(date +%s%N) - start) / 1000000)) ms: $(a11y row1.desc)"

check "the writer's writes fail" wait_for 40 test -s "$failed"
check "no time left within 3 s of the first failed write" wait_for 3 eval '! told'
echo "    after $((($(date +%s%N) - $(cat "$failed")) / 1000000)) ms: $(a11y row1.desc)"
said=0
for _ in $(seq 12); do
    told && said=$((said + 1))
    sleep 0.25
done
expect "samples that said a time left in the 3 s after" "$said" 0
check "0.25 MiB still available" eval 'a11y row1.desc | grep -q "; 256.0 KiB available to you"'

kill "$WRITER" 2>/dev/null
wait "$WRITER" 2>/dev/null
close_main "$VPID" "$WIN"
expect "exit status" "$STATUS" 0
expect "stderr" "$(cat "$VERR")" ""

finish
