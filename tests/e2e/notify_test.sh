#!/usr/bin/env bash
# The notice of a drive row's alarm and the time left, as a user meets them: a notification
# service of the test's own (notify_server.py) on a session bus of the test's own, tmpfs drives
# in a private mount namespace, the rows read through the accessibility tree.
#  1. A tmpfs filled at a steady 1 MiB/s says "full in about" in its row's description before
#     its alarm starts; the notice of that alarm says it too.
#  2. Filled past the threshold of a ticked row: exactly one Notify, with the drive in its
#     summary, the program's name, icon and desktop entry, urgency normal and "Open"; none for
#     an unticked row past its own. "Open" opens the mount point (a stub xdg-open, which Qt
#     uses to open a folder, records what it was given). Below the threshold again: one
#     CloseNotification of that notice.
#     At the end of the program the notice still shown is withdrawn.
# (notify_no_service_test.sh: no service on the bus, no session bus at all.)
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh" "$@"

for tool in unshare nsenter; do
    command -v "$tool" >/dev/null || skip "$tool is not installed"
done
unshare -m true 2>/dev/null || skip "no private mount namespace here (unshare -m fails)"
unshare -m --propagation private mount -t tmpfs -o size=1m vistrel-e2e "$E2E_ROOT" 2>/dev/null ||
    skip "mounting a tmpfs is not possible here"
/usr/bin/python3 -c 'import dbus, dbus.mainloop.glib; from gi.repository import GLib' 2>/dev/null ||
    skip "python3-dbus or python3-gi is not installed"

start_x
start_a11y

MiB=1048576
# Each short enough for a drive record (28 bytes).
ticked="$E2E_ROOT/t"
unticked="$E2E_ROOT/u"
filling="$E2E_ROOT/f"
mkdir "$ticked" "$unticked" "$filling"

# The file manager: Qt opens a folder through xdg-open where it finds one on the PATH.
mkdir "$E2E_ROOT/bin"
opened="$E2E_ROOT/opened"
printf '#!/bin/sh\nprintf "%%s\\n" "$*" >>"%s"\n' "$opened" >"$E2E_ROOT/bin/xdg-open"
chmod 755 "$E2E_ROOT/bin/xdg-open"
export PATH="$E2E_ROOT/bin:$PATH"

notices="$E2E_ROOT/notices"
: >"$notices"
SERVER=""
start_server() {
    rm -f "$E2E_ROOT/server-ready"
    /usr/bin/python3 "$here/notify_server.py" serve "$notices" "$E2E_ROOT/server-ready" \
        2>"$E2E_ROOT/server.log" &
    SERVER=$!
    E2E_PIDS+=("$SERVER")
    wait_for 10 test -s "$E2E_ROOT/server-ready" ||
        { echo "FAIL - the notification service did not start: $(cat "$E2E_ROOT/server.log")"; exit 1; }
}
# notify_lines SUMMARY: the Notify lines of that summary; close_lines ID likewise.
notify_lines() { awk -F'\t' -v s="$1" '$1 == "Notify" && $6 == s' "$notices"; }
close_lines() { awk -F'\t' -v id="$1" '$1 == "CloseNotification" && $2 == id' "$notices"; }
count() { "$@" | grep -c .; }
in_ns() { nsenter -t "$VPID" -m "$@"; }
tree_ready() { [ -n "$(a11y row4.bar 2>/dev/null)" ]; }

start_server

dir=$(new_dir run)
# Rows 1 and 2 at 2 MiB, row 1 ticked; row 3 at 28 MiB, ticked; row 4 on the root, past its
# threshold of one byte from the start but not ticked, as after a first start. Disks every second.
write_settings "$dir/monitor.dat" 2="$ticked" 3="$unticked" 4="$filling" 5="/" \
    6=" $((2 * MiB))" 7=" $((2 * MiB))" 8=" $((28 * MiB))" 9=" 1" 12=" 1" 13=" 0" 14=" 1" \
    15=" 0" 17=" 1"
start_vistrel "$dir" unshare -m --propagation private sh -c \
    'for d in "$1" "$2"; do mount -t tmpfs -o size=8m vistrel-e2e "$d" || exit 1; done &&
     mount -t tmpfs -o size=256m vistrel-e2e "$3" && exec "$4"' sh "$ticked" "$unticked" "$filling"
win=$(main_window "$VPID") || { echo "FAIL - no main window"; cat "$VERR"; exit 1; }
wait_for 10 tree_ready || { echo "FAIL - the window is not in the accessibility tree"; exit 1; }

echo "# 1. a steady fill tells the time left before its alarm"
# nsenter itself, not through a function, so that the pid is the writer's (nsenter execs it).
nsenter -t "$VPID" -m sh -c \
    'for i in $(seq 40); do head -c 1048576 /dev/zero >>"$1/fill"; sleep 1; done' sh "$filling" &
FILLER=$!
E2E_PIDS+=("$FILLER")
filling_summary="Disk space: $filling above its threshold"
time_told() { a11y row3.desc | grep -q '; full in about [0-9.]* minutes\?$'; }
check "row 3's description says when its drive will be full" wait_for 25 time_told
echo "    $(a11y row3.desc)"
expect "no notice for row 3 yet" "$(count notify_lines "$filling_summary")" 0
used=$(a11y row3.used)
check "below row 3's threshold then ($used)" test "${used//,/}" -le $((28 * MiB))

echo "# 2. one notice for a ticked row past its threshold, none for an unticked one"
in_ns sh -c 'head -c 3145728 /dev/zero >"$1/x" && head -c 3145728 /dev/zero >"$2/x"' sh \
    "$ticked" "$unticked"
ticked_summary="Disk space: $ticked above its threshold"
check "a Notify for the ticked row" wait_for 10 eval '[ "$(count notify_lines "$ticked_summary")" -ge 1 ]'
sleep 3 # three more samples, all in alarm
expect "Notify calls for the ticked row" "$(count notify_lines "$ticked_summary")" 1
expect "Notify calls for the unticked row" "$(count awk -F'\t' '$1 == "Notify" && $6 ~ /\/u /' \
    "$notices")" 0
expect "Notify calls for the root, past its threshold, box clear" \
    "$(count awk -F'\t' '$1 == "Notify" && $6 == "Disk space: / above its threshold"' \
        "$notices")" 0
IFS=$'\t' read -r _ id app replaces icon _ body actions hints timeout \
    <<<"$(notify_lines "$ticked_summary")"
expect "app name" "$app" Vistrel
expect "icon" "$icon" vistrel
expect "replaces" "$replaces" 0
expect "actions" "$actions" "open|Open"
expect "hints" "$hints" "desktop-entry=org.vistrel.Vistrel,urgency=1"
expect "expiry" "$timeout" -1
expect "body: the row's figures in words" "$body" \
    "3.00 MiB in use of 8.00 MiB (37.5 %); 5.00 MiB available to you, 5.00 MiB free"
expect "the row's description says the same" "$(a11y row1.desc)" "$body"

/usr/bin/python3 "$here/notify_server.py" invoke "$id" open
check "Open opens the mount point in the file manager" wait_for 10 test -s "$opened"
expect "what the file manager was given" "$(sed 's|^file://||' "$opened")" "$ticked"

in_ns rm "$ticked/x"
check "one CloseNotification once below the threshold" wait_for 10 eval '[ "$(count close_lines "$id")" -ge 1 ]'
sleep 2
expect "CloseNotification calls" "$(count close_lines "$id")" 1

echo "# 1, continued: the alarm of the filling row"
check "a Notify for the filling row" wait_for 30 eval '[ "$(count notify_lines "$filling_summary")" -ge 1 ]'
IFS=$'\t' read -r _ _ _ _ _ _ body _ <<<"$(notify_lines "$filling_summary" | head -1)"
check "its body says the time left: $body" grep -q '; full in about [0-9.]* minutes\?$' <<<"$body"
kill "$FILLER" 2>/dev/null
wait "$FILLER" 2>/dev/null
IFS=$'\t' read -r _ filling_id _ <<<"$(notify_lines "$filling_summary" | head -1)"
close_main "$VPID" "$win"
expect "exit status" "$STATUS" 0
expect "the notice still shown is withdrawn at the end" "$(count close_lines "$filling_id")" 1
expect "stderr" "$(cat "$VERR")" ""

finish
