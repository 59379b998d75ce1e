#!/usr/bin/env bash
# A drive that stops answering, as a dead network share or a stuck disk does: a FUSE filesystem
# whose server answers nothing after its start (hung_fuse.py), in a private mount namespace.
#  - Mounted while the program runs, with no row on it: the drive watch finds the new mount and
#    the catalog looks at it, and that look never comes back. The window still answers: the
#    Setup menu opens within 0.5 s, the close box ends the program with status 0, settings saved.
#  - Started while the hung mount is there, with a row on it: the window shows, answers, and
#    ends as promptly.
# However the test ends, the server is killed first (which lets every waiting caller go) and
# the mount is taken off, so that nothing is left hanging.
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh" "$@"

[ "$(id -u)" -eq 0 ] || skip "FUSE mounts of this kind need root"
[ -c /dev/fuse ] || skip "no /dev/fuse here"
grep -qw fuse /proc/filesystems || skip "the kernel has no FUSE"
need_tools python3 timeout
need_mount_namespace
# The leak check at the end of a sanitizer build stops every thread first, and one waiting on a
# FUSE server that never answers cannot be stopped: the program would never end.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

# Short enough for a drive record (28 bytes).
mnt=$(mktemp -d /tmp/vhung.XXXXXX)
HOLDER="" SERVER=""
hung_cleanup() {
    [ -n "$SERVER" ] && kill -9 "$SERVER" 2>/dev/null && wait "$SERVER" 2>/dev/null
    if [ -n "$HOLDER" ]; then
        timeout -s KILL 5 nsenter -t "$HOLDER" -m umount -l "$mnt" 2>/dev/null
        kill -9 "$HOLDER" 2>/dev/null
        wait "$HOLDER" 2>/dev/null
    fi
    rmdir "$mnt" 2>/dev/null
}
trap 'hung_cleanup; e2e_cleanup' EXIT

# The namespace the program and the server share, held open by a process of its own.
setpriv --pdeathsig KILL true 2>/dev/null && guard=(setpriv --pdeathsig KILL) || guard=()
"${guard[@]}" unshare -m --propagation private sleep 600 &
HOLDER=$!
wait_for 5 eval '[ "$(readlink /proc/$HOLDER/ns/mnt)" != "$(readlink /proc/self/ns/mnt)" ]' ||
    skip "the private mount namespace did not come up"
in_ns() { nsenter -t "$HOLDER" -m "$@"; } # the holder's, not the program's

# hang_mount: mounts the FUSE filesystem at $mnt and checks that it hangs.
hang_mount() {
    local ready="$E2E_ROOT/ready.$RANDOM"
    "${guard[@]}" nsenter -t "$HOLDER" -m python3 "$here/hung_fuse.py" "$mnt" "$ready" \
        2>"$E2E_ROOT/fuse.log" &
    SERVER=$!
    wait_for 5 eval '[ -s "$ready" ] || ! alive "$SERVER"'
    [ -s "$ready" ] || skip "a FUSE filesystem cannot be mounted here: $(cat "$E2E_ROOT/fuse.log")"
    local status
    status=$(exec 2>/dev/null; timeout -s KILL 1 nsenter -t "$HOLDER" -m stat -f "$mnt" >/dev/null; echo $?)
    [ "$status" -eq 137 ] || { echo "FAIL - the FUSE mount answers (it should hang)"; exit 1; }
    echo "mounted a FUSE filesystem that does not answer at $mnt"
}

# stuck_threads PID: how many of the program's threads wait for an answer from FUSE.
stuck_threads() {
    grep -lx request_wait_answer /proc/"$1"/task/*/wchan 2>/dev/null | wc -l
}
window_thread_free() {
    [ "$(cat "/proc/$1/task/$1/wchan" 2>/dev/null)" != request_wait_answer ]
}
now_ms() { echo $(($(date +%s%N) / 1000000)); }

# menu_time PID WINDOW: opens the Setup menu, prints how long it took to show (ms), closes it.
menu_time() {
    local start
    xdotool windowactivate --sync "$2" >/dev/null 2>&1 || xdotool windowfocus --sync "$2"
    start=$(now_ms)
    xdotool key --clearmodifiers alt+s
    local deadline=$((start + 5000))
    until menu_open "$1"; do
        [ "$(now_ms)" -lt "$deadline" ] || { echo "never"; return; }
        sleep 0.01
    done
    echo $(($(now_ms) - start))
    xdotool key Escape
    wait_for 2 eval '! menu_open "$1"'
}

# close_box_time PID WINDOW: the window manager's close (as the close box), then waits for
# the exit; prints the time it took (ms) and sets STATUS.
close_box_time() {
    local start deadline
    start=$(now_ms)
    wmctrl -i -c "$2"
    deadline=$((start + 10000))
    while alive "$1" && [ "$(now_ms)" -lt "$deadline" ]; do sleep 0.01; done
    CLOSE_MS=$(($(now_ms) - start))
    STATUS=running
    alive "$1" || { wait "$1"; STATUS=$?; }
}

# responsive_with_hung_mount PID WINDOW DIR
responsive_with_hung_mount() {
    local pid=$1 win=$2 dir=$3 ms before
    check "a thread of the program waits on the hung mount" wait_for 8 eval '[ "$(stuck_threads '"$pid"')" -ge 1 ]'
    check "the window's thread is not one of them" window_thread_free "$pid"
    ms=$(menu_time "$pid" "$win")
    echo "    Setup menu opened in $ms ms"
    check "the Setup menu opens within 0.5 s" eval '[ "$ms" != never ] && [ "$ms" -le 500 ]'
    before=$(stat -c %.9Y "$dir/monitor.dat" 2>/dev/null)
    sleep 0.05
    close_box_time "$pid" "$win"
    echo "    closed in $CLOSE_MS ms"
    expect "exit status after the close box" "$STATUS" 0
    check "the program ended within 2 s" eval '[ "$CLOSE_MS" -le 2000 ]'
    check "the settings were saved" eval '[ "$(stat -c %.9Y "$dir/monitor.dat")" != "$before" ]'
}

start_x

echo "# a mount hangs while the program runs"
dir=$(new_dir running)
write_settings "$dir/monitor.dat" 17=" 1"
start_vistrel "$dir" nsenter -t "$HOLDER" -m --wd="$dir"
win=$(main_window "$VPID") || { echo "FAIL - no main window"; cat "$VERR"; exit 1; }
hang_mount
responsive_with_hung_mount "$VPID" "$win" "$dir"

echo "# started while the hung mount is there, row 2 on it"
dir=$(new_dir started)
write_settings "$dir/monitor.dat" 3="$mnt" 17=" 1"
start=$(now_ms)
start_vistrel "$dir" nsenter -t "$HOLDER" -m --wd="$dir"
win=$(main_window "$VPID") || { echo "FAIL - no main window"; cat "$VERR"; exit 1; }
echo "    window shown $(($(now_ms) - start)) ms after the start"
responsive_with_hung_mount "$VPID" "$win" "$dir"
expect "row 2 keeps the hung drive" "$(record "$dir/monitor.dat" 3)" "$mnt"

finish
