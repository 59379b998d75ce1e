#!/usr/bin/env bash
# Setup > Always on top asks the window manager to keep the window above others
# (_NET_WM_STATE_ABOVE) and the second choice releases it; both keep the window itself (the
# same X window, not a new one), its place and its size. About, opened from the window while it
# is above the others, opens above it; its close box closes it again.
source "$(dirname "$0")/lib.sh" "$@"
start_x

dir=$(new_dir on-top)
start_vistrel "$dir"
win=$(main_window "$VPID") || { echo "FAIL - no main window"; cat "$VERR"; exit 1; }
before=$(settled_geometry "$win")
echo "    outer geometry at start: $before"

above() { xprop -id "$win" _NET_WM_STATE 2>/dev/null | grep -q _NET_WM_STATE_ABOVE; }
below() { ! above; }
check "an ordinary window at start" below
for step in "set:above" "cleared:below"; do
    # Alt+S opens Setup with its first item, Always on top, selected.
    check "Alt+S opens Setup" open_setup "$VPID" "$win"
    xdotool key Return
    check "Always on top ${step%%:*} _NET_WM_STATE_ABOVE" wait_for 5 "${step#*:}"
    expect "outer geometry after the toggle" "$(settled_geometry "$win")" "$before"
    expect "the main window is still the same X window" \
        "$(windows_of "$VPID" '^Vistrel$' | grep -c "^$win\$") of $(windows_of "$VPID" '^Vistrel$' | wc -l)" \
        "1 of 1"
done

check "Alt+S opens Setup" open_setup "$VPID" "$win"
xdotool key Return
check "Always on top set again" wait_for 5 above
press "$win" alt+a
about_window() { windows_of "$VPID" '^About Vistrel$' | head -1; }
check "Alt+A opens About" wait_for 5 eval '[ -n "$(about_window)" ]'
about=$(about_window)
# _NET_CLIENT_LIST_STACKING lists the managed windows from the bottom to the top.
on_top_of_main() {
    xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*# //; s/, /\n/g' |
        awk -v m="$(printf 0x%x "$win")" -v a="$(printf 0x%x "$about")" '
            $1 == m {mi = NR} $1 == a {ai = NR} END {exit !(ai > mi && mi > 0)}'
}
check "About stacked above the always-on-top main window" wait_for 5 on_top_of_main
wmctrl -i -c "$about"
check "its close box closes About" wait_for 5 eval '[ -z "$(about_window)" ]'
close_main "$VPID" "$win"
expect "exit status" "$STATUS" 0
finish
