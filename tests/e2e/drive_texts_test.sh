#!/usr/bin/env bash
# Stored drives, in a private mount namespace of loop-mounted ext2 images under a private /mnt:
#  - a stored drive not mounted at start is no bad record: nothing is reset, its row comes back
#    when it is mounted, and the close stores its text unchanged;
#  - a mount point longer than a record is stored as a short stable name of the same drive
#    (LABEL=… or UUID=…, through /dev/disk/by-label and by-uuid, here made for the namespace
#    alone) that the next start resolves to wherever the drive is mounted; where it has no such
#    name, as a digest of its mount point (MOUNT=…) that the next start finds among the mounts
#    then present; a digest that names no mount now is kept as it is, as any drive not there;
#  - a non-UTF-8 mount point reaches the file byte for byte;
#  - a threshold is kept as stored, beyond the drive's size and across a smaller filesystem seen
#    for a while at the watched path.
source "$(dirname "$0")/lib.sh" "$@"

need_tools losetup import convert
need_mount_namespace loop
start_x

UUID_L=5f1c2d6e-8a1b-4c3d-9e0f-123456789abc # labelled
UUID_U=9a8b7c6d-0000-4111-8222-333344445555 # no label
LFC=$(printf '/mnt/l\xfc')
make_image() { # NAME MiB [mkfs options]
    local name=$1 size=$2
    shift 2
    truncate -s "${size}M" "$E2E_ROOT/$name.img"
    mkfs.ext2 -q "$@" "$E2E_ROOT/$name.img"
}
make_image lfc 48
make_image small 16
make_image usb 32
make_image labelled 40 -L VISTREL-E2E -U "$UUID_L"
make_image unlabelled 24 -U "$UUID_U"

# Inside the namespace: a private /mnt with the drives, and a /dev of the namespace's own that
# has the udev links the host may lack (the host's nodes bound into it, nothing of the host's
# changed).
inside=$(
    cat <<'EOF'
set -e
root=$1 lfc=$2 uuid_l=$3 uuid_u=$4
shift 4
mount -t tmpfs tmpfs /mnt
mkdir -p "$lfc" /mnt/usb "/mnt/media/kim/$uuid_l" "/mnt/media/kim/$uuid_u" /mnt/.dev
mount -o loop "$root/lfc.img" "$lfc"
# Mounted later by binding these (a hidden path is no drive of the list).
mkdir -p /mnt/.stage/usb /mnt/.stage/small
mount -o loop "$root/usb.img" /mnt/.stage/usb
mount -o loop "$root/small.img" /mnt/.stage/small
mount -o loop "$root/labelled.img" "/mnt/media/kim/$uuid_l"
mount -o loop "$root/unlabelled.img" "/mnt/media/kim/$uuid_u"
# The loop devices of the two images, before /dev is replaced.
loop_l=$(findmnt -n -o SOURCE "/mnt/media/kim/$uuid_l")
loop_u=$(findmnt -n -o SOURCE "/mnt/media/kim/$uuid_u")
[ -n "$loop_l" ] && [ -n "$loop_u" ]
mount --rbind /dev /mnt/.dev
mount -t tmpfs -o mode=755 tmpfs /dev
for node in null zero full random urandom tty ptmx "${loop_l#/dev/}" "${loop_u#/dev/}"; do
    [ -e "/mnt/.dev/$node" ] && touch "/dev/$node" && mount --bind "/mnt/.dev/$node" "/dev/$node"
done
for tree in pts shm mqueue; do
    [ -d "/mnt/.dev/$tree" ] && mkdir "/dev/$tree" && mount --rbind "/mnt/.dev/$tree" "/dev/$tree"
done
mkdir -p /dev/disk/by-label /dev/disk/by-uuid
ln -s "../../${loop_l#/dev/}" /dev/disk/by-label/VISTREL-E2E
ln -s "../../${loop_l#/dev/}" "/dev/disk/by-uuid/$uuid_l"
ln -s "../../${loop_u#/dev/}" "/dev/disk/by-uuid/$uuid_u"
exec "$@"
EOF
)

dir=$(new_dir drives)
write_settings "$dir/monitor.dat" 2="$LFC" 3="UUID=${UUID_L:0:8}" 4="UUID=${UUID_U:0:8}" \
    5="/mnt/usb [USB]" 6=" 999999999999999" 9=" 15000000" 11=" 7005" 16=" 250" 17=" 1"
cp "$dir/monitor.dat" "$E2E_ROOT/stored"
start_in_namespace "$dir" "$inside" "$E2E_ROOT" "$LFC" "$UUID_L" "$UUID_U"
win=$(main_window "$VPID") || { echo "FAIL - no main window"; cat "$VERR"; exit 1; }
expect "outer size: the stored width applied" "$(settled_geometry "$win" | cut -d' ' -f3)" 467
check "a drive not mounted at start: nothing said, nothing reset" test ! -s "$VERR"
check "the file is as it was" cmp -s "$E2E_ROOT/stored" "$dir/monitor.dat"

# Row 4 comes back when its drive is mounted: its band of the window changes (rows are 64 px
# apart, row 3 at 232 px below the top of the client area).
shot() { import -silent -window "$win" "png:$1"; }
row4_changed() {
    local d
    d=$(convert "$1" "$2" -compose difference -composite -crop "10000x70+0+$((232 + 64 - 6))" \
        +repage -colorspace gray -threshold 15% -format '%[fx:maxima]' info: 2>/dev/null)
    [ "$d" != 0 ]
}
sleep 2.5
shot "$E2E_ROOT/before.png"
in_ns mount --bind /mnt/.stage/usb /mnt/usb
for _ in $(seq 50); do
    sleep 0.2
    shot "$E2E_ROOT/after.png"
    row4_changed "$E2E_ROOT/before.png" "$E2E_ROOT/after.png" && break
done
check "the drive mounted: row 4 comes back" row4_changed "$E2E_ROOT/before.png" "$E2E_ROOT/after.png"

# A smaller filesystem at row 1's path for a few disk samples leaves its threshold alone.
in_ns mount --bind /mnt/.stage/small "$LFC"
sleep 2.5
in_ns umount "$LFC"
sleep 1.5
close_main "$VPID" "$win"
expect "exit status" "$STATUS" 0
echo "    stored drives: $(for r in 2 3 4 5; do record "$dir/monitor.dat" "$r" | od -An -c | tr -s ' ' | tr -d '\n'; echo -n ' |'; done)"
expect "a non-UTF-8 mount point, byte for byte" "$(record "$dir/monitor.dat" 2 | od -An -tx1 | tr -d ' \n')" \
    "$(printf %s "$LFC" | od -An -tx1 | tr -d ' \n')"
expect "a long mount point with a label: stored as the label" "$(record "$dir/monitor.dat" 3)" \
    "LABEL=VISTREL-E2E"
expect "a long mount point without one: stored as a UUID prefix" "$(record "$dir/monitor.dat" 4)" \
    "UUID=${UUID_U:0:23}"
expect "a drive mounted while running: the same drive stored" "$(record "$dir/monitor.dat" 5)" \
    "/mnt/usb"
expect "a threshold beyond the drive: kept" "$(record "$dir/monitor.dat" 6)" " 999999999999999"
expect "a threshold across a smaller filesystem: kept" "$(record "$dir/monitor.dat" 9)" \
    " 15000000"

# The next start finds the drives by those names; a drive that has lost its name is stored as a
# digest of its mount point.
put_record "$dir/monitor.dat" 5 "/mnt/usb [USB]"
start_in_namespace "$dir" "$inside" "$E2E_ROOT" "$LFC" "$UUID_L" "$UUID_U"
win=$(main_window "$VPID") || { echo "FAIL - no main window at the second start"; cat "$VERR"; exit 1; }
settled_geometry "$win" >/dev/null
in_ns rm "/dev/disk/by-uuid/$UUID_U"
close_main "$VPID" "$win"
expect "second start: exit status" "$STATUS" 0
expect "second start: the label found the drive again" "$(record "$dir/monitor.dat" 3)" \
    "LABEL=VISTREL-E2E"
digest=$(record "$dir/monitor.dat" 4)
echo "    no name left: stored $digest"
check "no name left: a digest of the mount point stored" eval '[[ $digest =~ ^MOUNT=[0-9a-f]{16}$ ]]'
expect "a drive still not mounted at the close: its text unchanged" \
    "$(record "$dir/monitor.dat" 5)" "/mnt/usb [USB]"
check "no name left: nothing said" eval '! grep -q . "$VERR"'

# The third start finds the mount point of the digest (the close makes the same digest of the
# path the row shows); a digest of no mount present is kept, and nothing is said
# (drives_away_test.sh: such a drive coming back).
put_record "$dir/monitor.dat" 5 "MOUNT=0123456789abcdef"
start_in_namespace "$dir" "$inside" "$E2E_ROOT" "$LFC" "$UUID_L" "$UUID_U"
win=$(main_window "$VPID") || { echo "FAIL - no main window at the third start"; cat "$VERR"; exit 1; }
settled_geometry "$win" >/dev/null
in_ns rm "/dev/disk/by-uuid/$UUID_U"
close_main "$VPID" "$win"
expect "third start: exit status" "$STATUS" 0
expect "third start: the digest found its mount point" "$(record "$dir/monitor.dat" 4)" "$digest"
expect "third start: a digest of no mount, kept" "$(record "$dir/monitor.dat" 5)" \
    "MOUNT=0123456789abcdef"
check "third start: nothing said" eval '! grep -q . "$VERR"'
finish
