# Eight dead mounts (FUSE servers that stop answering, hung_fuse.py) that no row watches, in a
# private mount namespace (fuse_ns.sh), and what the rows on drives that answer show beside
# them. Shared by dead_mounts_at_start_test.sh and dead_mounts_later_test.sh; sourced after
# lib.sh and fuse_ns.sh.

dead=8
mount_dead() {
    local i
    for i in $(seq "$dead"); do fuse_mount "/media/dead$i"; done
    echo "mounted $dead FUSE filesystems that do not answer under /media"
}
tree_ready() { [ -n "$(a11y row4.used 2>/dev/null)" ]; }
# rows_show_figures ROW...: every row named has figures, not "n/a"; status 2 where the tree
# could not be read (a loaded machine). One read of the tree for all the rows.
rows_show_figures() {
    local row keys=() got i pair
    for row in "$@"; do keys+=("row$row.used" "row$row.total"); done
    mapfile -t got < <(a11y "${keys[@]}" 2>/dev/null)
    [ "${#got[@]}" -eq "${#keys[@]}" ] && [ -n "$(printf '%s' "${got[@]}")" ] || return 2
    for ((i = 0; i < ${#got[@]}; i += 2)); do
        pair="${got[i]} ${got[i + 1]}"
        [[ "$pair" =~ ^[0-9,]+\ [0-9,]+$ ]] && [ "$pair" != "0 0" ] || return 1
    done
}
# rows_stay_true SECONDS ROW...: the rows show figures at each second of SECONDS that the tree
# could be read at (most of them).
rows_stay_true() {
    local seconds=$1 i seen=0 blind=0 tick
    shift
    for i in $(seq "$seconds"); do
        sleep 1 &
        tick=$!
        rows_show_figures "$@"
        case $? in
        0) seen=$((seen + 1)) ;;
        1) blind=$((blind + 1)) ;;
        esac
        wait "$tick"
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
