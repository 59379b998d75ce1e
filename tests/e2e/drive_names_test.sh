#!/usr/bin/env bash
# Stored drive texts that name a drive badly:
#  - a label that two plugged-in disks carry: the row watches the one /dev/disk/by-label leads
#    to, and the start and the row's words (its tooltip, a screen reader) say which mount point
#    it took and that the label is not unique;
#  - a drive text with a NUL byte, which no path holds: the record cannot be read, and the load
#    rule resets the settings, keeping the file's bytes as monitor.dat.bad.
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh" "$@"
source "$here/disk_ns.sh"

disk_ns_start twin1:16:TWIN twin2:20:TWIN
start_x
start_a11y

# udev links the label to one of the two; its database has the label of both.
disk_label twin1 TWIN
disk_label twin2 TWIN link
plug_disk twin1 /mnt/twin-one
plug_disk twin2 /mnt/twin-two
dir=$(new_dir twins)
write_settings "$dir/monitor.dat" 2="LABEL=TWIN" 6=" 1000000"
start_in_disk_ns "$dir"
win=$(main_window "$VPID") || { echo "FAIL - no main window"; cat "$VERR"; exit 1; }
settled_geometry "$win" >/dev/null
said=$(grep '^vistrel: ' "$VERR")
echo "    said: $said"
check "twin labels: the start names the label and the mount point taken" \
    grep -q 'row 1.*"LABEL=TWIN".*"/mnt/twin-two"' <<<"$said"
check "twin labels: and says the label is not unique, naming the other" \
    grep -q 'not unique.*"/mnt/twin-one"' <<<"$said"
words() { a11y row1.desc 2>/dev/null; }
wait_for 10 eval '[ -n "$(words)" ]'
echo "    row 1's words: $(words)"
check "twin labels: the row's words name the mount point taken and the other" \
    grep -q 'stored as "LABEL=TWIN", watched at "/mnt/twin-two"; the label is not unique: "/mnt/twin-one" has it too' <<<"$(words)"
close_main "$VPID" "$win"
expect "twin labels: exit status" "$STATUS" 0
expect "twin labels: row 1 watched the disk the label leads to" "$(record "$dir/monitor.dat" 2)" \
    "/mnt/twin-two [TWIN]"
expect "twin labels: nothing reset" "$(record "$dir/monitor.dat" 6)" " 1000000"

# Record 3, row 2's drive: "/", a NUL byte, "mnt".
dir=$(new_dir nul)
write_settings "$dir/monitor.dat" 6=" 1000000"
{ printf '\x05\x00/\x00mnt' && head -c 23 /dev/zero; } |
    dd of="$dir/monitor.dat" bs=30 seek=2 conv=notrunc status=none
cp "$dir/monitor.dat" "$E2E_ROOT/stored"
start_vistrel "$dir"
win=$(main_window "$VPID") || { echo "FAIL - no main window"; cat "$VERR"; exit 1; }
settled_geometry "$win" >/dev/null
echo "    said: $(grep '^vistrel: ' "$VERR" | head -1)"
check "a NUL byte in a drive: the start says the settings were reset" \
    grep -q '^vistrel: settings reset to their defaults: .*record 3' "$VERR"
check "a NUL byte in a drive: records 2 to 17 hold the defaults" defaults_written "$dir/monitor.dat"
check "a NUL byte in a drive: the former bytes kept" cmp -s "$E2E_ROOT/stored" "$dir/monitor.dat.bad"
close_main "$VPID" "$win"
expect "a NUL byte in a drive: exit status" "$STATUS" 0
finish
