#!/usr/bin/env bash
# The drive rows as a user meets them on a real X server:
#  - the note shown above a threshold slider while it moves lets clicks through: a click on the
#    beep box under it, 0.2 s and 1.0 s after the move, ticks the box.
source "$(dirname "$0")/lib.sh" "$@"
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
finish
