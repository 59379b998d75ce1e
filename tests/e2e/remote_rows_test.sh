#!/usr/bin/env bash
# Rows that watch filesystems of another machine, through its node exporter (Debian's, started
# here in namespaces of its own; see remote_exporter.sh), read as a screen reader would:
#  1. A row stored as nas:/srv/media shows the exporter's figures exactly as df counts them on
#     that machine, the lists offer its filesystems as NAME:MOUNT, and a fill shows at the
#     next disk sample.
#  2. A stopped exporter (SIGSTOP) is a dead host: the row reads n/a, "nas: not responding",
#     and the figures come back when it goes on.
#  3. The close stores nas:/srv/media; with the exporter gone, the next start keeps the row,
#     n/a with the cause "nas: connection refused".
source "$(dirname "$0")/lib.sh" "$@"
source "$(dirname "$0")/remote_exporter.sh"

start_x
start_a11y
start_exporter

tree_ready() { [ -n "$(a11y row4.bar 2>/dev/null)" ]; }
# row_is FIELD TEXT: row 1's FIELD reads TEXT.
row_is() { [ "$(a11y "row1.$1" 2>/dev/null | tr -d ,)" = "$2" ]; }
row_has() { a11y "row1.$1" 2>/dev/null | grep -qF -- "$2"; }
exporter_gone() { ! exporter_answers; }
start_window() {
    start_vistrel "$dir"
    win=$(main_window "$VPID") || { echo "FAIL - no main window"; cat "$VERR"; exit 1; }
    wait_for 10 tree_ready || { echo "FAIL - the window is not in the accessibility tree"; exit 1; }
}

dir=$(new_dir remote)
printf 'nas http://127.0.0.1:%s/metrics\n' "$EXPORTER_PORT" >"$dir/hosts"
write_settings "$dir/monitor.dat" 2="nas:/srv/media" 17=" 1"
start_window

# --- 1. the figures, the list and a fill -------------------------------------------------------
in_exporter sh -c 'head -c 1048576 /dev/zero >/srv/media/a'
used=$(exporter_df used /srv/media)
check "row 1 shows the exporter's used bytes ($used)" \
    wait_for 10 row_is used "$used"
expect "row 1's total is the tmpfs's size" "$(a11y row1.total | tr -d ,)" $((10 * MiB))
items=$(a11y row1.items | tr '|' '\n')
expect "the list offers nas:/srv/media" "$(grep -cx 'nas:/srv/media' <<<"$items")" 1
expect "the list offers nas:/srv" "$(grep -cx 'nas:/srv' <<<"$items")" 1
expect "the list offers nothing of the exporter's /proc or /sys" \
    "$(grep -cE '^nas:/(proc|sys|dev|run)(/|$)' <<<"$items")" 0
check "row 1's words are the figures" row_has desc "available to you"

in_exporter sh -c 'head -c 3145728 /dev/zero >/srv/media/b'
used=$(exporter_df used /srv/media)
check "a fill shows at the next sample ($used)" \
    wait_for 5 row_is used "$used"

# --- 2. a dead host and its return ----------------------------------------------------------
kill -STOP "$EXPORTER_PID"
check "a stopped exporter makes the row n/a" wait_for 8 row_is used "n/a"
check "... with 'nas: not responding' in its words" row_has desc "nas: not responding"
kill -CONT "$EXPORTER_PID"
check "the figures come back when it answers" wait_for 8 row_is used "$used"

# --- 3. restart with the host gone --------------------------------------------------------------
close_main "$VPID" "$win"
expect "the close ends the program" "$STATUS" 0
expect "the record holds NAME:MOUNT" "$(record "$dir/monitor.dat" 2)" "nas:/srv/media"
kill "$EXPORTER_PID"
wait_for 5 exporter_gone
start_window
check "the row keeps its drive with the host gone" wait_for 8 row_has desc "nas: connection refused"
expect "its figures read n/a" "$(a11y row1.used)" "n/a"
close_main "$VPID" "$win"
expect "the drive is stored again" "$(record "$dir/monitor.dat" 2)" "nas:/srv/media"
expect "nothing on stderr" "$(cat "$VERR")" ""

finish
