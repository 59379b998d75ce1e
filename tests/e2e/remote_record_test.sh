#!/usr/bin/env bash
# A remote drive whose NAME:MOUNT is too long for a record (the exporter of remote_exporter.sh):
# picked in a row's list, it is stored as NAME:# and ten hex digits of a digest of the mount
# point (FNV-1a, computed here too), and the next start finds it again in the host's answer and
# shows its figures.
source "$(dirname "$0")/lib.sh" "$@"
source "$(dirname "$0")/remote_exporter.sh"

start_x
start_a11y
start_exporter

tree_ready() { [ -n "$(a11y row4.bar 2>/dev/null)" ]; }
used_is() { [ "$(a11y "row$1.used" 2>/dev/null | tr -d ,)" = "$2" ]; }
listed() { a11y row1.items 2>/dev/null | tr '|' '\n' | grep -qx "$long"; }
start_window() {
    start_vistrel "$dir"
    win=$(main_window "$VPID") || { echo "FAIL - no main window"; cat "$VERR"; exit 1; }
    wait_for 10 tree_ready || { echo "FAIL - the window is not in the accessibility tree"; exit 1; }
}
long="nas:/srv/$LONG_MOUNT"
digest=$(python3 -c 'import sys
h = 0xcbf29ce484222325
for b in sys.argv[1].encode():
    h = ((h ^ b) * 0x100000001b3) % (1 << 64)
print("%010x" % (h & (1 << 40) - 1))' "/srv/$LONG_MOUNT")

dir=$(new_dir record)
printf 'nas http://127.0.0.1:%s/metrics\n' "$EXPORTER_PORT" >"$dir/hosts"
write_settings "$dir/monitor.dat" 2="nas:/srv/media" 17=" 1"
start_window
in_exporter sh -c "head -c 2097152 /dev/zero >'/srv/$LONG_MOUNT/f'"
check "the list offers the long mount" wait_for 10 listed
press "$win" Home
xdotool type --delay 20 "$long"
used=$(exporter_df used "/srv/$LONG_MOUNT")
check "the row shows the long mount's figures ($used)" wait_for 5 used_is 1 "$used"
close_main "$VPID" "$win"
expect "the record holds the short form" "$(record "$dir/monitor.dat" 2)" "nas:#$digest"

start_window
check "the next start finds it again" wait_for 10 used_is 1 "$used"
expect "the row names the mount" "$(a11y row1.items | tr '|' '\n' | grep -cx "$long")" 1
close_main "$VPID" "$win"
expect "and stores it the same way" "$(record "$dir/monitor.dat" 2)" "nas:#$digest"
expect "nothing on stderr" "$(cat "$VERR")" ""

finish
