#!/usr/bin/env bash
# Setup > Always on top asks the window manager to keep the window above others
# (_NET_WM_STATE_ABOVE) and the second choice releases it; both keep the window itself (the
# same X window, not a new one), its place and its size.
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
close_main "$VPID" "$win"
expect "exit status" "$STATUS" 0
finish
