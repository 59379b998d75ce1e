#!/usr/bin/env bash
# 300 tmpfs mounts under /media: once started, the program reads its mount table no more
# (catalog_reads.sh).
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh" "$@"
source "$here/fuse_ns.sh"
source "$here/catalog_reads.sh"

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
