#!/usr/bin/env bash
# Records that name no drive: /proc and /sys (filesystems of no size), a FIFO and a plain file.
# Each row keeps its text and reads "n/a" for both figures, not "0 of 0", and says that the
# drive cannot be read; the window stays usable and saves the texts as they were.
source "$(dirname "$0")/lib.sh" "$@"

start_x
start_a11y

spot=$(mktemp -d /tmp/vnd.XXXXXX) # short enough for a record
mkfifo "$spot/fifo"
echo text >"$spot/file"
trap 'rm -rf "$spot"; e2e_cleanup' EXIT

dir=$(new_dir records)
write_settings "$dir/monitor.dat" 2="/proc" 3="/sys" 4="$spot/fifo" 5="$spot/file" 17=" 1"
start_vistrel "$dir"
win=$(main_window "$VPID") || { echo "FAIL - no main window"; cat "$VERR"; exit 1; }
wait_for 10 eval '[ -n "$(a11y row4.used 2>/dev/null)" ]' ||
    { echo "FAIL - the window is not in the accessibility tree"; exit 1; }
sleep 1.5 # a disk sample after the start's refresh
names=(/proc /sys "a FIFO" "a plain file")
for row in 1 2 3 4; do
    mapfile -t got < <(a11y "row$row.used" "row$row.total" "row$row.desc")
    expect "row $row on ${names[$((row - 1))]}: used and total" "${got[0]} ${got[1]}" "n/a n/a"
    expect "row $row says why" "${got[2]}" "The drive cannot be read now"
done
close_main "$VPID" "$win"
expect "exit status" "$STATUS" 0
expect "row 1's text is kept" "$(record "$dir/monitor.dat" 2)" "/proc"
expect "row 3's text is kept" "$(record "$dir/monitor.dat" 4)" "$spot/fifo"

finish
