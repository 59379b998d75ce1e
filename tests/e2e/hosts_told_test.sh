#!/usr/bin/env bash
# A hosts file the program refuses, as a user started from the menu meets it (no terminal): a
# password others may read, and a bad line. What keeps the machines from being asked is told
# where the user looks, once: a desktop notification where the session has a notification
# service, else a message box. Either way stderr says it as before.
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh" "$@"
source "$here/notify_service.sh"
/usr/bin/python3 -c 'import dbus, dbus.mainloop.glib; from gi.repository import GLib' 2>/dev/null ||
    skip "python3-dbus or python3-gi is not installed"
start_x
start_a11y

dialogs() { /usr/bin/python3 "$here/a11y_dialogs.py" 2>/dev/null; }
box_up() { [ -n "$(dialogs)" ]; }
summary="Other machines' drives: a problem with the hosts file"
refused_start() {
    dir=$(new_dir "hosts-$1")
    printf 'nas https://admin:s3cret@127.0.0.1:9/metrics\nbad name! http://127.0.0.1:9/\n' \
        >"$dir/hosts"
    chmod 644 "$dir/hosts"
    start_vistrel "$dir"
    win=$(main_window "$VPID") || { echo "FAIL - $1: no main window"; cat "$VERR"; exit 1; }
    expect "$1: stderr, as before" "$(grep -c -e '^vistrel: "hosts", line 2: ' \
        -e '^vistrel: hosts file "hosts" holds a password and others may read it: .*chmod 600' \
        "$VERR")" 2
}
# says TEXT: what the user is shown names the file, the line and the remedy, never the password
says() {
    check "$2: the bad line" grep -qF '"hosts", line 2:' <<<"$1"
    check "$2: the remedy" grep -qF 'chmod 600 "hosts"' <<<"$1"
    check "$2: no password" eval '! grep -q s3cret <<<"$1"'
}

echo "# no notification service: a message box"
refused_start box
if check "a message box" wait_for 10 box_up; then
    text=$(dialogs)
    echo "    box: $text"
    check "it says what it is about" grep -qF "$summary" <<<"$text"
    says "$text" box
    press "$(message_box "$VPID")" Return
    check "dismissed: the program runs on" wait_for 5 eval '! box_up && alive $VPID'
fi
close_main "$VPID" "$win"
expect "closed: exit status" "$STATUS" 0

echo "# a notification service: a notice"
start_service "$E2E_ROOT/notices"
refused_start notice
hosts_notices() { awk -F'\t' -v s="$summary" '$1 == "Notify" && $6 == s' "$notices"; }
check "a notice" wait_for 10 eval '[ -n "$(hosts_notices)" ]'
sleep 1
expect "one notice" "$(hosts_notices | wc -l)" 1
IFS=$'\t' read -r _ _ _ _ _ _ body _ <<<"$(hosts_notices)"
echo "    notice: $body"
says "$body" notice
check "no message box beside it" eval '! box_up'
close_main "$VPID" "$win"
expect "closed: exit status" "$STATUS" 0
finish
