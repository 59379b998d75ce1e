#!/usr/bin/env bash
# The drive catalog is read again only when the mount table changed or a mount that did not
# answer in time has answered, once per change, however slow or many the mounts (in a private
# mount namespace, none of them watched by a row):
#  - a FUSE mount that answers every request after 100 ms (hung_fuse.py): once the program has
#    looked at it, it is asked nothing more;
#  - 300 tmpfs mounts under /media: once started, the program reads its mount table no more.
# The CPU the program took meanwhile is shown for the record.
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh" "$@"
source "$here/fuse_ns.sh"

fuse_ns_start
start_x

settle=5 span=10
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
read_bytes() { awk '/^rchar:/ {print $2}' "/proc/$1/io"; }

echo "# a mount that answers after 100 ms"
log="$E2E_ROOT/requests"
fuse_mount /media/fast 0.1 "$log"
dir=$(new_dir fast)
write_settings "$dir/monitor.dat" 17=" 1"
start_in_fuse_ns "$dir"
win=$(main_window "$VPID") || { echo "FAIL - no main window"; cat "$VERR"; exit 1; }
check "the program looks at the mount" wait_for 5 eval '[ -s "$log" ]'
sleep "$settle"
before=$(wc -l <"$log") cpu=$(cpu_ticks "$VPID")
sleep "$span"
after=$(wc -l <"$log")
echo "    requests to the mount: $before in the first ${settle} s, $((after - before)) in the" \
    "next $span s; CPU $(($(cpu_ticks "$VPID") - cpu)) ticks"
# Before, every 2 s (each late look set off another); a change of the table looks again, once.
check "at most one request in $span s once it was looked at ($((after - before)))" \
    test "$((after - before))" -le 1
close_main "$VPID" "$win"
expect "exit status" "$STATUS" 0

fuse_unmount_all

echo "# 300 tmpfs mounts under /media"
in_ns sh -c 'for i in $(seq 300); do mkdir /media/t$i && mount -t tmpfs -o size=1m t$i /media/t$i ||
    exit 1; done' || skip "300 tmpfs mounts are not possible here"
dir=$(new_dir many)
write_settings "$dir/monitor.dat" 16=" 0" 17=" 1" # memory samples, which read /proc, stopped
start_in_fuse_ns "$dir"
win=$(main_window "$VPID") || { echo "FAIL - no main window"; cat "$VERR"; exit 1; }
table=$(wc -c <"/proc/$VPID/mountinfo")
sleep "$settle"
before=$(read_bytes "$VPID") cpu=$(cpu_ticks "$VPID")
sleep "$span"
read=$(($(read_bytes "$VPID") - before))
echo "    bytes read in $span s: $read (the mount table is $table bytes);" \
    "CPU $(($(cpu_ticks "$VPID") - cpu)) ticks"
# Before, read again every 2 s; a change of the table reads it again, once.
check "the mount table is read again once at most ($read bytes read, the table is $table)" \
    test "$read" -lt $((table * 3 / 2))
close_main "$VPID" "$win"
expect "exit status" "$STATUS" 0

finish
