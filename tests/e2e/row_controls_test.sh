#!/usr/bin/env bash
# The drive rows as a user meets them on a real X server:
#  - the note shown above a threshold slider while it moves lets clicks through: a click on the
#    beep box under it, 0.2 s and 1.0 s after the move, ticks the box;
#  - two long mount points under one parent read differently in their narrow drive lists (a
#    screenshot of each), their texts losing their middle, not their ends;
#  - a screen reader (pyatspi, through the desktop's bridge) hears each row's drive in its
#    drive list's name, a drive kept under its label while away as the label reads, and a value
#    for each gauge.
source "$(dirname "$0")/lib.sh" "$@"
need_tools import convert compare
need_mount_namespace tmpfs
/usr/bin/python3 -c 'import pyatspi' 2>/dev/null || skip "python3-pyatspi is not installed"
start_x
start_a11y

# covered_at X Y: a shown override-redirect window of the program's (the note) covers the point.
covered_at() {
    local w gx gy gw gh
    for w in $(xwininfo -root -children | awk '/^     0x/ {print $1}'); do
        xwininfo -id "$w" | grep -q 'Override Redirect State: yes' || continue
        xwininfo -id "$w" | grep -q IsViewable || continue
        read -r gx gy gw gh < <(xwininfo -id "$w" | awk '
            /Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
            /^  Width/ {w=$NF} /^  Height/ {h=$NF} END {print x, y, w, h}')
        [ "$gw" -gt 1 ] && [ "$1" -ge "$gx" ] && [ "$1" -lt $((gx + gw)) ] &&
            [ "$2" -ge "$gy" ] && [ "$2" -lt $((gy + gh)) ] && return 0
    done
    return 1
}

# --- clicks under the threshold note -------------------------------------------------------------
dir=$(new_dir note)
write_settings "$dir/monitor.dat"
start_vistrel "$dir"
win=$(main_window "$VPID") || { echo "FAIL - no main window"; cat "$VERR"; exit 1; }
settled_geometry "$win" >/dev/null
wait_for 10 eval '[ -n "$(a11y row1.extents)" ]'
read -r bx by _ _ < <(a11y row1.extents)
# The client area's corner, from row 1's bar at 120, 2160 twips (8, 144 px).
cx=$((bx - 8))
cy=$((by - 144))
xdotool windowactivate --sync "$win"
# drag_and_click ROW DELAY_S: drags the row's slider thumb to the right, then clicks its beep box
# after the delay; the note must cover the box at the click.
drag_and_click() {
    local row=$1 delay=$2 dy=$((($1 - 1) * 64))
    local sy=$((cy + 136 + dy)) box_x=$((cx + 336)) box_y=$((cy + 112 + dy))
    xdotool mousemove $((cx + 13)) "$sy" sleep 0.2 mousedown 1 sleep 0.1 \
        mousemove $((cx + 100)) "$sy" sleep 0.1 mousemove $((cx + 200)) "$sy" sleep 0.1 mouseup 1 \
        sleep "$delay" mousemove "$box_x" "$box_y"
    check "row $row: the note covers the beep box $delay s after the move" covered_at "$box_x" "$box_y"
    xdotool click 1
}
drag_and_click 1 0.2
drag_and_click 2 1.0
xdotool mousemove 0 0
close_main "$VPID" "$win"
expect "row 1: the click 0.2 s after the move ticked the box" "$(record "$dir/monitor.dat" 12)" " 1"
expect "row 2: the click 1.0 s after the move ticked the box" "$(record "$dir/monitor.dat" 13)" " 1"
check "the thresholds moved" test "$(record "$dir/monitor.dat" 6)" != " 1" -a \
    "$(record "$dir/monitor.dat" 7)" != " 1"

# --- long mount points, and what a screen reader hears --------------------------------------------
# In a private mount namespace: two RAM disks a user made under /media.
media=$(
    cat <<'INSIDE'
set -e
mount -t tmpfs -o size=8m tmpfs /media
mkdir -p /media/someuser/DISK_ONE /media/someuser/DISK_TWO
mount -t tmpfs -o size=16m tmpfs /media/someuser/DISK_ONE
mount -t tmpfs -o size=24m tmpfs /media/someuser/DISK_TWO
exec "$@"
INSIDE
)
dir=$(new_dir media)
# Row 3 watches a drive stored under its label, not plugged in now. The record lengths count
# bytes.
LC_ALL=C write_settings "$dir/monitor.dat" 2=/media/someuser/DISK_ONE 3=/media/someuser/DISK_TWO \
    4="$(printf 'LABEL=MY\\x20DISK\\x20\xc3\xbc')"
start_in_namespace "$dir" "$media"
win=$(main_window "$VPID") || { echo "FAIL - no main window"; cat "$VERR"; exit 1; }
settled_geometry "$win" >/dev/null
read_rows() { "$A11Y_PY" "$(dirname "$0")/a11y_rows.py" >"$E2E_ROOT/rows.txt" 2>/dev/null; }
wait_for 10 eval 'read_rows && grep -q "^combo: Drive 4" "$E2E_ROOT/rows.txt"'
sed 's/^/    /' "$E2E_ROOT/rows.txt"
for row in "1: /media/someuser/DISK_ONE" "2: /media/someuser/DISK_TWO" "3: MY DISK ü" "4: /"; do
    check "a screen reader hears drive list $row" grep -qx "combo: Drive $row" "$E2E_ROOT/rows.txt"
done
for gauge in "Percent Total Memory Load" "Percent Physical Memory Used" \
    "Percent Virtual Memory Used" "Drive 1 space" "Drive 2 space" "Drive 4 space"; do
    check "the gauge $gauge has a value" grep -qE "^gauge: $gauge = [0-9]+\.[0-9]$" "$E2E_ROOT/rows.txt"
done
# The drive lists of rows 1 and 2 on the screen, the whole box each.
wait_for 10 eval '[ -n "$(a11y row1.extents)" ]'
read -r bx by _ _ < <(a11y row1.extents)
cx=$((bx - 8))
cy=$((by - 144))
import -window root "$E2E_ROOT/media.png"
convert "$E2E_ROOT/media.png" -crop "81x21+$((cx + 8))+$((cy + 104))" +repage "$E2E_ROOT/list1.png"
convert "$E2E_ROOT/media.png" -crop "81x21+$((cx + 8))+$((cy + 168))" +repage "$E2E_ROOT/list2.png"
differing=$(compare -metric AE "$E2E_ROOT/list1.png" "$E2E_ROOT/list2.png" null: 2>&1)
echo "    the two drive lists differ in $differing pixel(s)"
check "two long mount points read differently" test "${differing%% *}" -gt 0
[ -n "${E2E_SHOTS-}" ] && cp "$E2E_ROOT/media.png" "$E2E_ROOT/list1.png" "$E2E_ROOT/list2.png" "$E2E_SHOTS/"
close_main "$VPID" "$win"
expect "the stored drives stay as they were" \
    "$(record "$dir/monitor.dat" 2)|$(record "$dir/monitor.dat" 3)|$(record "$dir/monitor.dat" 4)" \
    "/media/someuser/DISK_ONE|/media/someuser/DISK_TWO|$(printf 'LABEL=MY\\x20DISK\\x20\xc3\xbc')"
finish
