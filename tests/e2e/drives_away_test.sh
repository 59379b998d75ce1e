#!/usr/bin/env bash
# Drives stored under a short name of their own (a mount point longer than a record), not there
# when the program starts: a RAM disk stored as MOUNT= and a digest of its mount point, a disk
# stored as LABEL= whose disk is not plugged in (a disk whose label only begins so, plugged in
# all along, is not it). Each keeps its row, which reads n/a, nothing is said or reset, and each
# comes back with its figures when mounted there again; the close stores the same names, as it
# does for a digest whose mount point never came.
# (drive_texts_test.sh: the names made and found again while the drives are there.)
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh" "$@"
source "$here/disk_ns.sh"

disk_ns_start away:24:VISTREL-AWAY backup:16:VISTREL-AWAY-BACKUP
start_x
start_a11y

RAM=/mnt/media/kim/a-ram-disk-of-a-long-name # 42 bytes: longer than a record
DISK=/mnt/media/kim/a-stick-at-a-long-mount-point
# The digest the program makes of a mount point: 64-bit FNV-1a of its bytes, in hex.
digest=$(python3 -c 'import sys
h = 0xcbf29ce484222325
for b in sys.argv[1].encode():
    h = ((h ^ b) * 0x100000001b3) & (2**64 - 1)
print("MOUNT=%016x" % h)' "$RAM")

disk_label backup VISTREL-AWAY-BACKUP link
plug_disk backup /mnt/media/kim/backup

dir=$(new_dir away)
write_settings "$dir/monitor.dat" 2="$digest" 3="LABEL=VISTREL-AWAY" 5="MOUNT=0123456789abcdef" \
    6=" 1000000" 7=" 2000000" 12=" 2" 16=" 250" 17=" 1"
cp "$dir/monitor.dat" "$E2E_ROOT/stored"
start_in_disk_ns "$dir"
win=$(main_window "$VPID") || { echo "FAIL - no main window"; cat "$VERR"; exit 1; }
wait_for 10 eval '[ -n "$(a11y row4.used 2>/dev/null)" ]' ||
    { echo "FAIL - the window is not in the accessibility tree"; exit 1; }
sleep 1.5 # a disk sample or two
echo "    rows at start: $(a11y row1.used row1.total row2.used row3.used row4.used | tr '\n' ' ')"
echo "    drive lists: $(a11y row1.items)"
expect "the RAM disk not mounted: row 1 reads n/a" "$(a11y row1.used)" "n/a"
expect "the disk not plugged in: row 2 reads n/a" "$(a11y row2.used)" "n/a"
expect "a digest never mounted: row 4 reads n/a" "$(a11y row4.used)" "n/a"
check "nothing said at start" test ! -s "$VERR"
check "nothing reset: the file is as it was" cmp -s "$E2E_ROOT/stored" "$dir/monitor.dat"
[ -n "${E2E_SHOTS-}" ] && import -window root "$E2E_SHOTS/drives_away_start.png"

# Both come back where they were: the RAM disk made again, the disk plugged in (udev names it
# first, then the desktop mounts it).
in_ns mkdir -p "$RAM" && in_ns mount -t tmpfs -o size=3m tmpfs "$RAM"
disk_label away VISTREL-AWAY link
plug_disk away "$DISK"
figures_of() { [[ "$(a11y "row$1.total" 2>/dev/null)" =~ ^[0-9,]+$ ]]; }
check "the RAM disk mounted again: row 1 shows figures" wait_for 10 figures_of 1
check "the disk plugged in: row 2 shows figures" wait_for 10 figures_of 2
expect "row 1: the RAM disk's size" "$(a11y row1.total)" "3,145,728"
total=$(in_ns stat -f -c '%b %S' "$DISK" | awk '{print $1 * $2}' | sed ':a;s/\B[0-9]\{3\}\>/,&/;ta')
expect "row 2: the size of the disk of that label, not of the one beside it" "$(a11y row2.total)" \
    "$total"
echo "    rows then: $(a11y row1.used row1.total row2.used row2.total | tr '\n' ' ')"
[ -n "${E2E_SHOTS-}" ] && import -window root "$E2E_SHOTS/drives_away_back.png"
close_main "$VPID" "$win"
expect "exit status" "$STATUS" 0
show_records "$dir/monitor.dat"
expect "row 1 stored as the digest of its mount point" "$(record "$dir/monitor.dat" 2)" "$digest"
expect "row 2 stored as the label" "$(record "$dir/monitor.dat" 3)" "LABEL=VISTREL-AWAY"
expect "row 4: the digest as stored" "$(record "$dir/monitor.dat" 5)" "MOUNT=0123456789abcdef"
expect "the thresholds as stored" "$(record "$dir/monitor.dat" 6)|$(record "$dir/monitor.dat" 7)" \
    " 1000000| 2000000"
[ -s "$VERR" ] && sed 's/^/    said: /' "$VERR"
check "nothing said at the close" test ! -s "$VERR"

# Neither there at the next start, nor at its close: the names stay.
in_ns umount "$RAM" "$DISK"
start_in_disk_ns "$dir"
win=$(main_window "$VPID") || { echo "FAIL - no main window at the second start"; cat "$VERR"; exit 1; }
settled_geometry "$win" >/dev/null
close_main "$VPID" "$win"
expect "second start: the names as stored" \
    "$(record "$dir/monitor.dat" 2)|$(record "$dir/monitor.dat" 3)" "$digest|LABEL=VISTREL-AWAY"
finish
