# FUSE servers of the tests' own (hung_fuse.py: dead, or slow by a set delay) in a private mount
# namespace with a tmpfs of its own at /media, so that nothing outside sees the mounts. Sourced
# after lib.sh:
#   fuse_ns_start           skips where root, /dev/fuse, FUSE or unshare are missing; sets HOLDER
#   in_ns CMD...            runs CMD in the namespace
#   fuse_mount DIR [DELAY [LOG]]   a dead (no DELAY) or slow FUSE mount at DIR, in the namespace
#   fuse_unmount_all        ends the servers and takes their mounts off
#   fuse_ns_cleanup         that, and the namespace
#   start_in_fuse_ns DIR    start_vistrel in the namespace, DIR its current directory
#   stuck_threads PID       how many of the program's threads wait for an answer from FUSE
# However the test ends, the servers are killed first (which lets every waiting caller go) and
# the mounts are taken off, so that nothing is left hanging.
FUSE_HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
HOLDER=""
FUSE_SERVERS=()
FUSE_MOUNTS=()

fuse_unmount_all() {
    local pid dir
    for pid in "${FUSE_SERVERS[@]}"; do
        kill -9 "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
    done
    if [ -n "$HOLDER" ]; then
        for dir in "${FUSE_MOUNTS[@]}"; do
            timeout -s KILL 5 nsenter -t "$HOLDER" -m umount -l "$dir" 2>/dev/null
        done
    fi
    FUSE_SERVERS=() FUSE_MOUNTS=()
}
fuse_ns_cleanup() {
    fuse_unmount_all
    if [ -n "$HOLDER" ]; then
        kill -9 "$HOLDER" 2>/dev/null
        wait "$HOLDER" 2>/dev/null
    fi
    HOLDER=""
}
trap 'fuse_ns_cleanup; e2e_cleanup' EXIT

fuse_ns_start() {
    [ "$(id -u)" -eq 0 ] || skip "FUSE mounts of this kind need root"
    [ -c /dev/fuse ] || skip "no /dev/fuse here"
    grep -qw fuse /proc/filesystems || skip "the kernel has no FUSE"
    local tool
    for tool in python3 unshare nsenter timeout; do
        command -v "$tool" >/dev/null || skip "$tool is not installed"
    done
    unshare -m true 2>/dev/null || skip "no private mount namespace here (unshare -m fails)"
    [ -d /media ] || skip "no /media to mount over"
    # The leak check at the end of a sanitizer build stops every thread first, and one waiting
    # on a FUSE server that never answers cannot be stopped: the program would never end.
    export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
    local guard=()
    setpriv --pdeathsig KILL true 2>/dev/null && guard=(setpriv --pdeathsig KILL)
    "${guard[@]}" unshare -m --propagation private sleep 600 &
    HOLDER=$!
    wait_for 5 eval '[ "$(readlink /proc/$HOLDER/ns/mnt)" != "$(readlink /proc/self/ns/mnt)" ]' ||
        skip "the private mount namespace did not come up"
    in_ns mount -t tmpfs -o size=4m vistrel-media /media ||
        skip "a tmpfs cannot be mounted here"
}

in_ns() { nsenter -t "$HOLDER" -m "$@"; }

fuse_mount() {
    local dir=$1 delay=${2:-} log=${3:-}
    local ready="$E2E_ROOT/ready.$RANDOM$RANDOM"
    in_ns mkdir -p "$dir"
    nsenter -t "$HOLDER" -m python3 "$FUSE_HERE/hung_fuse.py" "$dir" "$ready" $delay $log \
        2>>"$E2E_ROOT/fuse.log" &
    local server=$!
    FUSE_SERVERS+=("$server")
    FUSE_MOUNTS+=("$dir")
    wait_for 5 eval '[ -s "$ready" ] || ! alive '"$server"
    [ -s "$ready" ] || skip "a FUSE filesystem cannot be mounted here: $(cat "$E2E_ROOT/fuse.log")"
}

start_in_fuse_ns() {
    start_vistrel "$1" nsenter -t "$HOLDER" -m --wd="$1"
}

stuck_threads() {
    grep -lx request_wait_answer /proc/"$1"/task/*/wchan 2>/dev/null | wc -l
}
