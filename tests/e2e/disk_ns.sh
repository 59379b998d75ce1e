# Disks that come and go, in a private mount namespace held open by a process of the test's
# own: loop-mounted ext2 images kept at hidden stages under a private /mnt, a /dev of the
# namespace's own (the host's nodes bound into it) whose /dev/disk/by-label the test fills, and
# a private /run whose udev database (/run/udev/data) the test fills, as udev would on a
# desktop. Nothing outside the namespace is changed. Sourced after lib.sh:
#   disk_ns_start NAME:MIB[:LABEL]...  the images, each staged at /mnt/.stage/NAME; skips where
#                                      root, loop mounts or a private namespace are missing
#   in_ns CMD...                       runs CMD in the namespace
#   disk_label NAME LABEL [link]       the udev database gives disk NAME that label; with "link",
#                                      /dev/disk/by-label/LABEL leads to it too
#   plug_disk NAME DIR                 mounts disk NAME at DIR (made where missing)
#   start_in_disk_ns DIR               start_vistrel in the namespace, DIR its current directory
DISK_NS_HOLDER=""
in_ns() { nsenter -t "$DISK_NS_HOLDER" -m "$@"; }

disk_ns_cleanup() {
    if [ -n "$DISK_NS_HOLDER" ]; then
        kill -9 "$DISK_NS_HOLDER" 2>/dev/null
        wait "$DISK_NS_HOLDER" 2>/dev/null
    fi
    DISK_NS_HOLDER=""
}
# The namespace ends with the last of the holder and the program, and the loop devices with
# its mounts.
trap 'disk_ns_cleanup; e2e_cleanup' EXIT

disk_ns_start() {
    [ "$(id -u)" -eq 0 ] || skip "loop mounts need root"
    need_tools unshare nsenter mkfs.ext2 findmnt mountpoint
    need_mount_namespace loop
    local disk name size label guard=()
    setpriv --pdeathsig KILL true 2>/dev/null && guard=(setpriv --pdeathsig KILL)
    "${guard[@]}" unshare -m --propagation private sleep 600 &
    DISK_NS_HOLDER=$!
    wait_for 5 eval '[ "$(readlink /proc/$DISK_NS_HOLDER/ns/mnt)" != "$(readlink /proc/self/ns/mnt)" ]' ||
        skip "the private mount namespace did not come up"
    in_ns mount -t tmpfs tmpfs /mnt || skip "a tmpfs cannot be mounted here"
    for disk; do
        IFS=: read -r name size label <<<"$disk"
        truncate -s "${size}M" "$E2E_ROOT/$name.img"
        mkfs.ext2 -q ${label:+-L "$label"} "$E2E_ROOT/$name.img"
        in_ns mkdir -p "/mnt/.stage/$name"
        in_ns mount -o loop "$E2E_ROOT/$name.img" "/mnt/.stage/$name" ||
            skip "the image $name cannot be loop-mounted here"
    done
    in_ns sh -ec '
        mkdir -p /mnt/.dev /mnt/.run
        mount --rbind /dev /mnt/.dev
        mount --rbind /run /mnt/.run
        mount -t tmpfs -o mode=755 tmpfs /dev
        for node in /mnt/.dev/*; do
            name=${node#/mnt/.dev/}
            if [ -c "$node" ] || [ -b "$node" ]; then
                touch "/dev/$name" && mount --bind "$node" "/dev/$name"
            fi
        done
        for tree in pts shm mqueue; do
            [ -d "/mnt/.dev/$tree" ] && mkdir "/dev/$tree" && mount --rbind "/mnt/.dev/$tree" "/dev/$tree"
        done
        mkdir -p /dev/disk/by-label /dev/disk/by-uuid
        mount -t tmpfs -o mode=755 tmpfs /run
        mkdir -p /run/udev/data
    ' || skip "a private /dev and /run cannot be made here"
}

# The loop device of a staged disk ("loop3") and its device number ("7:3").
disk_device() { in_ns findmnt -n -o SOURCE "/mnt/.stage/$1" | sed 's|^/dev/||'; }
disk_number() { in_ns mountpoint -d "/mnt/.stage/$1"; }

disk_label() {
    local name=$1 label=$2
    echo "E:ID_FS_LABEL=$label" "E:ID_FS_LABEL_ENC=$label" | tr ' ' '\n' |
        in_ns sh -c "cat >/run/udev/data/b$(disk_number "$name")"
    [ "${3-}" = link ] && in_ns ln -sfn "../../$(disk_device "$name")" "/dev/disk/by-label/$label"
    return 0
}

plug_disk() {
    in_ns mkdir -p "$2" && in_ns mount --bind "/mnt/.stage/$1" "$2"
}

start_in_disk_ns() {
    start_vistrel "$1" nsenter -t "$DISK_NS_HOLDER" -m --wd="$1"
}
