#!/usr/bin/env bash
# Eight dead mounts (FUSE servers that stop answering, hung_fuse.py) that no row watches, in a
# private mount namespace, never blind the rows on drives that answer: every row shows its
# figures, there at start and mounted while the program runs. The catalog lists each dead mount
# by its mount point, and a dead mount costs at most one thread, a row's or the catalog's.
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh" "$@"
source "$here/fuse_ns.sh"

fuse_ns_start
start_x
start_a11y

dead=8
mount_dead() {
    local i
    for i in $(seq "$dead"); do fuse_mount "/media/dead$i"; done
    echo "mounted $dead FUSE filesystems that do not answer under /media"
}
tree_ready() { [ -n "$(a11y row4.used 2>/dev/null)" ]; }
# rows_show_figures ROW...: every row named has figures, not "n/a"; status 2 where the tree
# could not be read (a loaded machine).
rows_show_figures() {
    local row got
    for row in "$@"; do
        got=$(a11y "row$row.used" "row$row.total" 2>/dev/null | tr '\n' ' ')
        [ -n "${got// /}" ] || return 2
        [[ "$got" =~ ^[0-9,]+\ [0-9,]+\ $ ]] && [ "$got" != "0 0 " ] || return 1
    done
}
# rows_stay_true SECONDS ROW...: the rows show figures at each second of SECONDS that the tree
# could be read at (most of them).
rows_stay_true() {
    local seconds=$1 i seen=0 blind=0
    shift
    for i in $(seq "$seconds"); do
        rows_show_figures "$@"
        case $? in
        0) seen=$((seen + 1)) ;;
        1) blind=$((blind + 1)) ;;
        esac
        sleep 1
    done
    echo "    rows $* showed figures in $seen of $seconds samples, n/a in $blind"
    [ "$blind" -eq 0 ] && [ $((seen * 2)) -ge "$seconds" ]
}
lists_dead_mounts() {
    local items i
    items=$(a11y row1.items | tr '|' '\n')
    for i in $(seq "$dead"); do
        grep -qx "/media/dead$i" <<<"$items" || return 1
    done
}

echo "# dead mounts there at start; row 2 on one of them"
mount_dead
dir=$(new_dir start)
write_settings "$dir/monitor.dat" 3="/media/dead3" 17=" 1"
start_in_fuse_ns "$dir"
main_window "$VPID" >/dev/null || { echo "FAIL - no main window"; cat "$VERR"; exit 1; }
wait_for 10 tree_ready || { echo "FAIL - the window is not in the accessibility tree"; exit 1; }
check "rows 1, 3 and 4 on / show their figures" wait_for 5 rows_show_figures 1 3 4
check "and keep them" rows_stay_true 5 1 3 4
expect "row 2 on a dead mount" "$(a11y row2.used)" "n/a"
check "the lists offer every dead mount by its mount point" lists_dead_mounts
threads=$(stuck_threads "$VPID")
echo "    $threads threads wait on the dead mounts"
check "a dead mount costs one thread at most ($threads for $dead)" test "$threads" -le "$dead"
win=$(main_window "$VPID")
close_main "$VPID" "$win"
expect "exit status" "$STATUS" 0
fuse_ns_cleanup

echo "# dead mounts mounted while the program runs"
fuse_ns_start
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
