#!/usr/bin/env bash
# Eight dead mounts there when the program starts, row 2 on one of them, never blind the rows
# on drives that answer: they show their figures. The catalog lists each dead mount by its
# mount point, and a dead mount costs at most one thread, a row's or the catalog's.
# (dead_mounts_later_test.sh: mounted while the program runs.)
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh" "$@"
source "$here/fuse_ns.sh"
source "$here/dead_mounts.sh"

fuse_ns_start
start_x
start_a11y

mount_dead
dir=$(new_dir start)
write_settings "$dir/monitor.dat" 3="/media/dead3" 17=" 1"
start_in_fuse_ns "$dir"
win=$(main_window "$VPID") || { echo "FAIL - no main window"; cat "$VERR"; exit 1; }
wait_for 10 tree_ready || { echo "FAIL - the window is not in the accessibility tree"; exit 1; }
check "rows 1, 3 and 4 on / show their figures" wait_for 5 rows_show_figures 1 3 4
check "and keep them" rows_stay_true 5 1 3 4
expect "row 2 on a dead mount" "$(a11y row2.used)" "n/a"
check "the lists offer every dead mount by its mount point" lists_dead_mounts
threads=$(stuck_threads "$VPID")
echo "    $threads threads wait on the dead mounts"
check "a dead mount costs one thread at most ($threads for $dead)" test "$threads" -le "$dead"
close_main "$VPID" "$win"
expect "exit status" "$STATUS" 0

finish
