# Shared by the end-to-end tests of the notices (notify_*_test.sh but notify_no_service_test.sh):
# a notification service of the test's own (notify_server.py) on a session bus of the test's
# own, tmpfs drives in a private mount namespace, a stub file manager,
# the rows read through the accessibility tree. Sourced after lib.sh; skips where the machine
# lacks what it needs, then starts X and the accessibility bus; each test starts the service
# (start_service) when it wants it.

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

# The file manager: Qt opens a folder through xdg-open where it finds one on the PATH.
mkdir "$E2E_ROOT/bin"
opened="$E2E_ROOT/opened"
printf '#!/bin/sh\nprintf "%%s\\n" "$*" >>"%s"\n' "$opened" >"$E2E_ROOT/bin/xdg-open"
chmod 755 "$E2E_ROOT/bin/xdg-open"
export PATH="$E2E_ROOT/bin:$PATH"

source "$here/notify_service.sh"

# notify_lines SUMMARY: the Notify lines of that summary; close_lines ID likewise.
notify_lines() { awk -F'\t' -v s="$1" '$1 == "Notify" && $6 == s' "$notices"; }
close_lines() { awk -F'\t' -v id="$1" '$1 == "CloseNotification" && $2 == id' "$notices"; }
count() { "$@" | grep -c .; }
in_ns() { nsenter -t "$VPID" -m "$@"; }
tree_ready() { [ -n "$(a11y row4.bar 2>/dev/null)" ]; }

# start_in_ns DIR SIZE:MOUNT...: the program with the settings in DIR, in a mount namespace of
# its own with a tmpfs of SIZE on each MOUNT; sets WIN once its rows are in the tree.
start_in_ns() {
    local dir=$1
    shift
    start_vistrel "$dir" unshare -m --propagation private sh -c \
        'while [ $# -gt 1 ]; do
             mount -t tmpfs -o "size=${1%%:*}" vistrel-e2e "${1#*:}" || exit 1
             shift
         done
         exec "$1"' sh "$@"
    WIN=$(main_window "$VPID") || { echo "FAIL - no main window"; cat "$VERR"; exit 1; }
    wait_for 10 tree_ready || { echo "FAIL - the window is not in the accessibility tree"; exit 1; }
}

# The rows of both tests: rows 1 and 2 at 2 MiB on tmpfs drives of 8 MiB, row 1 ticked; row 3
# at 28 MiB on one of 256 MiB, ticked; row 4 on the root, past its threshold of one byte from
# the start but not ticked, as after a first start. Disks every second. Each path is short
# enough for a drive record (28 bytes).
ticked="$E2E_ROOT/t"
unticked="$E2E_ROOT/u"
filling="$E2E_ROOT/f"
mkdir "$ticked" "$unticked" "$filling"
start_rows() {
    local dir
    dir=$(new_dir run)
    write_settings "$dir/monitor.dat" 2="$ticked" 3="$unticked" 4="$filling" 5="/" \
        6=" $((2 * MiB))" 7=" $((2 * MiB))" 8=" $((28 * MiB))" 9=" 1" 12=" 1" 13=" 0" 14=" 1" \
        15=" 0" 17=" 1"
    start_in_ns "$dir" 8m:"$ticked" 8m:"$unticked" 256m:"$filling"
}
