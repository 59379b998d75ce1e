#!/usr/bin/env bash
# A settings file the load cannot use, as a user started from the menu meets it (no terminal):
# the reset is told where the user looks, once, with the path of the copy of the former bytes.
# Where the session bus has a notification service: one desktop notification and no message
# box. Where it has none: one message box, which leaves the program running when dismissed and
# does not hold up the end when the window closes under it. Either way stderr says it as before.
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh" "$@"
source "$here/notify_service.sh"
/usr/bin/python3 -c 'import dbus, dbus.mainloop.glib; from gi.repository import GLib' 2>/dev/null ||
    skip "python3-dbus or python3-gi is not installed"
start_x
start_a11y

dialogs() { /usr/bin/python3 "$here/a11y_dialogs.py" 2>/dev/null; }
box_up() { [ -n "$(dialogs)" ]; }
bad_start() {
    dir=$(new_dir "reset-$1")
    head -c 600 /dev/urandom >"$dir/monitor.dat"
    start_vistrel "$dir"
    win=$(main_window "$VPID") || { echo "FAIL - $1: no main window"; cat "$VERR"; exit 1; }
    expect "$1: stderr, as before" "$(grep -c -e '^vistrel: settings reset to their defaults: ' \
        -e "^vistrel: the settings file's former bytes are kept in \"$dir/monitor.dat.bad\"$" \
        "$VERR")" 2
}

echo "# no notification service: a message box"
bad_start nobox
if check "a message box" wait_for 10 box_up; then
    text=$(dialogs)
    echo "    box: $text"
    check "it says the settings were reset" grep -q 'Settings reset to their defaults' <<<"$text"
    check "it names the copy kept" grep -qF "\"$dir/monitor.dat.bad\"" <<<"$text"
    sleep 1
    expect "one box" "$(windows_of "$VPID" '^Vistrel$' | while read -r w; do window_type "$w"; done |
        grep -c DIALOG)" 1
    press "$(message_box "$VPID")" Return
    check "dismissed: the box is gone" wait_for 5 eval '! box_up'
    check "dismissed: the program runs on" alive "$VPID"
fi
close_main "$VPID" "$win"
expect "closed: exit status" "$STATUS" 0

echo "# a box still up when the window closes"
bad_start boxup
check "a message box" wait_for 10 box_up
close_main "$VPID" "$win"
expect "closed under the box: exit status" "$STATUS" 0

echo "# a notification service: a notice"
start_service "$E2E_ROOT/notices"
bad_start notice
reset_notices() { awk -F'\t' '$1 == "Notify" && $6 == "Settings reset to their defaults"' "$notices"; }
check "a notice" wait_for 10 eval '[ -n "$(reset_notices)" ]'
sleep 1
expect "one notice" "$(reset_notices | wc -l)" 1
IFS=$'\t' read -r _ _ app _ icon _ body _ <<<"$(reset_notices)"
echo "    notice: $body"
expect "app name, icon" "$app $icon" "Vistrel vistrel"
check "the notice names the copy kept" grep -qF "\"$dir/monitor.dat.bad\"" <<<"$body"
expect "no message box" "$(dialogs)" ""
close_main "$VPID" "$win"
expect "closed: exit status" "$STATUS" 0

finish
