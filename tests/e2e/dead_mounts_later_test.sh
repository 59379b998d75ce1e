#!/usr/bin/env bash
# Eight dead mounts mounted while the program runs never blind the rows on drives that answer:
# every row keeps its figures. The catalog lists each dead mount, and a dead mount costs at
# most one thread. (dead_mounts_at_start_test.sh: there when the program starts.)
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh" "$@"
source "$here/fuse_ns.sh"
source "$here/dead_mounts.sh"

fuse_ns_start
start_x
start_a11y

dir=$(new_dir running)
write_settings "$dir/monitor.dat" 17=" 1"
start_in_fuse_ns "$dir"
win=$(main_window "$VPID") || { echo "FAIL - no main window"; cat "$VERR"; exit 1; }
wait_for 10 tree_ready || { echo "FAIL - the window is not in the accessibility tree"; exit 1; }
mount_dead
check "the catalog's looks at them are stuck" wait_for 8 eval '[ "$(stuck_threads "$VPID")" -ge 1 ]'
check "the lists offer every dead mount" wait_for 5 lists_dead_mounts
check "every row on / keeps its figures" rows_stay_true 6 1 2 3 4
threads=$(stuck_threads "$VPID")
check "a dead mount costs one thread at most ($threads for $dead)" test "$threads" -le "$dead"
close_main "$VPID" "$win"
expect "exit status" "$STATUS" 0

finish
