#!/usr/bin/env bash
# A FUSE mount that answers every request after 100 ms (hung_fuse.py): once the program has
# looked at it, it is asked nothing more (catalog_reads.sh).
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh" "$@"
source "$here/fuse_ns.sh"
source "$here/catalog_reads.sh"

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

finish
