#!/usr/bin/env bash
# Keys and the window's size, as a user meets them:
#  - Esc closes neither Sample Rates nor About, and Ctrl+Q ends nothing, from any window;
#  - dragging the border shrinks the window to its narrowest width and as low as the window
#    manager lets it: there is no minimum height, also where a large font grew the window at
#    start so that its last row is whole;
#  - a stored size larger than the screen opens wholly on the screen, caption and close box
#    included, at scales 1, 2 and 3, and the close stores the size as it was.
source "$(dirname "$0")/lib.sh" "$@"

# on_screen "X Y W H": the outer frame lies wholly on the screen.
on_screen() {
    local x y w h
    read -r x y w h <<<"$1"
    [ "$x" -ge 0 ] && [ "$y" -ge 0 ] && [ $((x + w)) -le "$SCREEN_W" ] &&
        [ $((y + h)) -le "$SCREEN_H" ]
}

start_x 1280x1024
start_a11y

# --- Esc and Ctrl+Q --------------------------------------------------------------------------
dir=$(new_dir keys)
write_settings "$dir/monitor.dat"
start_vistrel "$dir"
win=$(main_window "$VPID") || { echo "FAIL - no main window"; cat "$VERR"; exit 1; }
settled_geometry "$win" >/dev/null
open_setup "$VPID" "$win" && xdotool key Down Return
wait_for 5 eval '[ -n "$(windows_of "$VPID" "^Sample Rates$")" ]'
rates=$(windows_of "$VPID" '^Sample Rates$' | head -1)
press "$win" alt+a
wait_for 5 eval '[ -n "$(windows_of "$VPID" "^About Vistrel$")" ]'
about=$(windows_of "$VPID" '^About Vistrel$' | head -1)
check "both dialogs open" test -n "$rates" -a -n "$about"
for w in "$rates" "$about" "$win"; do
    press "$w" Escape
    press "$w" ctrl+q
done
sleep 1
check "the program runs on after Esc and Ctrl+Q" alive "$VPID"
expect "Sample Rates still open" "$(windows_of "$VPID" '^Sample Rates$' | head -1)" "$rates"
expect "About still open" "$(windows_of "$VPID" '^About Vistrel$' | head -1)" "$about"
expect "nothing stored meanwhile" "$(record "$dir/monitor.dat" 16)" " 500"

# --- shrinking by the border -------------------------------------------------------------------
wmctrl -i -c "$about"
wmctrl -i -c "$rates"
wait_for 5 eval '[ -z "$(windows_of "$VPID" "^(About Vistrel|Sample Rates)$")" ]'
read -r x y w h < <(settled_geometry "$win")
echo "    before the drag: ${w}x$h"
# The bottom right corner of the frame, dragged far up and left, as a user would.
xdotool mousemove $((x + w - 2)) $((y + h - 2)) sleep 0.2 mousedown 1 sleep 0.2 \
    mousemove $((x + w - 60)) $((y + h - 80)) sleep 0.2 mousemove $((x + 20)) $((y + 20)) \
    sleep 0.3 mouseup 1
xdotool mousemove 0 0
read -r x2 y2 w2 h2 < <(settled_geometry "$win")
echo "    after the drag: ${w2}x$h2"
client_w=$(xwininfo -id "$win" | awk '/^  Width/ {print $NF}')
client_h=$(xwininfo -id "$win" | awk '/^  Height/ {print $NF}')
# Narrowest: the drive lists whole (1440 twips, 96 px, of the window without its frame).
expect "narrowed to the drive lists' width" "$client_w" 96
check "lowered to the menu bar or less (window $client_h px high)" test "$client_h" -le 40
close_main "$VPID" "$win"
expect "exit status" "$STATUS" 0

# A large desktop font (14 pt, through qt6ct where it is installed): the window grows at start
# to show its last row whole, and still shrinks by its border.
if ls /usr/lib/*/qt6/plugins/platformthemes/libqt6ct.so >/dev/null 2>&1; then
    mkdir -p "$E2E_ROOT/config/qt6ct"
    printf '[Appearance]\nstyle=Fusion\n[Fonts]\ngeneral="Sans Serif,14,-1,5,50,0,0,0,0,0"\n' \
        >"$E2E_ROOT/config/qt6ct/qt6ct.conf"
    dir=$(new_dir large-font)
    write_settings "$dir/monitor.dat"
    start_vistrel "$dir" env QT_QPA_PLATFORMTHEME=qt6ct XDG_CONFIG_HOME="$E2E_ROOT/config"
    win=$(main_window "$VPID") || { echo "FAIL - no main window"; cat "$VERR"; exit 1; }
    read -r x y w h < <(settled_geometry "$win")
    wait_for 10 eval '[ -n "$(a11y row4.extents)" ]'
    read -r _ bar_y _ bar_h < <(a11y row4.extents)
    client_bottom=$(xwininfo -id "$win" |
        awk '/Absolute upper-left Y/ {y=$NF} /^  Height/ {h=$NF} END {print y + h}')
    echo "    a 14 pt font: outer ${w}x$h, row 4's bar ends at $((bar_y + bar_h)), the client at" \
        "$client_bottom"
    check "a 14 pt font: the window grew at start" test "$h" -gt 403
    check "a 14 pt font: row 4's bar is whole" test $((bar_y + bar_h)) -le "$client_bottom"
    xdotool mousemove $((x + w - 2)) $((y + h - 2)) sleep 0.2 mousedown 1 sleep 0.2 \
        mousemove $((x + w - 60)) $((y + h - 80)) sleep 0.2 mousemove $((x + w - 60)) $((y + 60)) \
        sleep 0.3 mouseup 1
    xdotool mousemove 0 0
    read -r _ _ _ h2 < <(settled_geometry "$win")
    check "a 14 pt font: no minimum height ($h -> $h2 px)" test "$h2" -lt $((h / 2))
    close_main "$VPID" "$win"
else
    echo "    (qt6ct is not installed: the large font case is not run)"
fi

# --- a stored size larger than the screen --------------------------------------------------------
# 30000 x 30000 twips: 2000 x 2000 px.
huge() { # NAME [ENV...]
    local name=$1
    shift
    dir=$(new_dir "huge-$name")
    write_settings "$dir/monitor.dat" 10=" 30000" 11=" 30000"
    start_vistrel "$dir" env "$@"
    win=$(main_window "$VPID") || { echo "FAIL - $name: no main window"; cat "$VERR"; return; }
    local geometry
    geometry=$(settled_geometry "$win")
    echo "    $name: outer geometry $geometry on ${SCREEN_W}x$SCREEN_H"
    check "$name: wholly on the screen" on_screen "$geometry"
    close_main "$VPID" "$win"
    expect "$name: the stored size stays" \
        "$(record "$dir/monitor.dat" 10)/$(record "$dir/monitor.dat" 11)" " 30000/ 30000"
}
huge scale-1 QT_SCALE_FACTOR=1
stop_x
start_x 640x480
huge scale-2 QT_SCALE_FACTOR=2
huge scale-3 QT_SCALE_FACTOR=3
finish
