#!/usr/bin/env bash
# The close saves what the user set where a new file cannot take the old one's place, and a
# save that is killed or slowed down loses nothing:
#  - a full file system (a small tmpfs), a monitor.dat that is a bind mount, a directory the
#    user cannot create files in: the save writes the file in place, exit 0;
#  - a user extended attribute and an ACL entry on monitor.dat are still there after the save;
#  - SIGKILL during a slowed save, three times: the file stays whole, and the next save
#    removes the temporary files that the killed ones left;
#  - a second program closing while the first one's save takes longer than 5 s waits for it
#    (and says so once), then saves its own changes; one asked to end while it waits ends
#    within a second.
# Each case prints the file's bytes after it ("bytes:").
source "$(dirname "$0")/lib.sh" "$@"

# Mounts made here go before the test's directory does.
E2E_MOUNTS=()
trap 'for m in "${E2E_MOUNTS[@]}"; do umount -l "$m" 2>/dev/null; done; e2e_cleanup' EXIT
start_x

bytes() { echo "$(stat -c %s "$1") bytes, md5 $(md5sum <"$1" | cut -c1-8)"; }
stored_size() { echo "$(record "$1" 10)/$(record "$1" 11)"; }

# resized_start DIR [WRAPPER...]: starts the program, gives its window a new size and sets WIN,
# WIDTH and HEIGHT (outer, px). PID is the program's (VPID may be a tracer's).
resized_start() {
    local dir=$1
    shift
    start_vistrel "$dir" "$@"
    PID=$VPID
    if [ $# -gt 0 ] && [ "$1" = strace ]; then
        wait_for 10 eval 'PID=$(pgrep -P "$VPID" -x vistrel)' || return 1
    fi
    WIN=$(main_window "$PID") || return 1
    settled_geometry "$WIN" >/dev/null
    xdotool windowsize "$WIN" "${SIZE_W:-420}" "${SIZE_H:-390}"
    read -r _ _ WIDTH HEIGHT < <(settled_geometry "$WIN")
}

# saved_in_place WHAT DIR [WRAPPER...]: the resized window closes with exit 0 and the file holds
# the new size, its other records as they were.
expect_saved() {
    local what=$1 file=$2
    echo "    bytes: $what: $(bytes "$file"), size $(stored_size "$file")"
    expect "$what: exit status" "$STATUS" 0
    expect "$what: the new size is stored" "$(stored_size "$file")" \
        " $((HEIGHT * 15))/ $((WIDTH * 15))"
    expect "$what: the rest as it was" "$(record "$file" 6)/$(record "$file" 16)" " 4096/ 250"
}

fail_case() {
    echo "FAIL - $1"
    E2E_FAILS=$((E2E_FAILS + 1))
    [ -n "${VERR-}" ] && cat "$VERR"
}

# --- a full file system ----------------------------------------------------------------------------
dir=$(new_dir full)
if mount -t tmpfs -o size=64k,mode=755 tmpfs "$dir" 2>/dev/null; then
    E2E_MOUNTS+=("$dir")
    write_settings "$dir/monitor.dat" 6=" 4096" 16=" 250"
    if resized_start "$dir"; then
        dd if=/dev/zero of="$dir/filler" bs=4k status=none 2>/dev/null
        check "full: the file system is full" eval '! echo x >"$dir/probe" 2>/dev/null'
        rm -f "$dir/probe"
        close_main "$PID" "$WIN"
        expect_saved "full file system" "$dir/monitor.dat"
        check "full: nothing said" eval '! grep -q . "$VERR"'
    else
        fail_case "full: no main window"
    fi
else
    echo "    (a tmpfs cannot be mounted here: the full file system case is left out)"
fi

# --- monitor.dat a bind mount ----------------------------------------------------------------------
dir=$(new_dir bound)
write_settings "$E2E_ROOT/bound.dat" 6=" 4096" 16=" 250"
touch "$dir/monitor.dat"
if mount --bind "$E2E_ROOT/bound.dat" "$dir/monitor.dat" 2>/dev/null; then
    E2E_MOUNTS+=("$dir/monitor.dat")
    if resized_start "$dir"; then
        close_main "$PID" "$WIN"
        expect_saved "bind mount" "$E2E_ROOT/bound.dat"
        check "bind mount: still the bound file" mountpoint -q "$dir/monitor.dat"
    else
        fail_case "bind mount: no main window"
    fi
else
    echo "    (no bind mount here: that case is left out)"
fi

# --- a directory the user cannot create files in -----------------------------------------------
mapfile -t -d ' ' nobody < <(as_nobody_wrapper | tr -d '\n')
if [ ${#nobody[@]} -gt 0 ]; then
    dir=$(new_dir closed-directory)
    write_settings "$dir/monitor.dat" 6=" 4096" 16=" 250"
    chown "$NOBODY_UID:$NOBODY_GID" "$dir/monitor.dat"
    if resized_start "$dir" "${nobody[@]}"; then
        close_main "$PID" "$WIN"
        expect_saved "directory without write access" "$dir/monitor.dat"
        expect "directory without write access: nothing else there" "$(ls -A "$dir")" monitor.dat
    else
        fail_case "directory without write access: no main window"
    fi
else
    echo "    (no unprivileged user here: the closed directory case is left out)"
fi

# --- extended attributes and ACLs ------------------------------------------------------------------
dir=$(new_dir attributes)
write_settings "$dir/monitor.dat" 6=" 4096" 16=" 250"
if command -v setfattr >/dev/null && command -v setfacl >/dev/null &&
    setfattr -n user.vistrel.note -v kept "$dir/monitor.dat" 2>/dev/null &&
    setfacl -m "u:$NOBODY_UID:rw" "$dir/monitor.dat" 2>/dev/null; then
    if resized_start "$dir"; then
        close_main "$PID" "$WIN"
        expect_saved "attributes" "$dir/monitor.dat"
        expect "attributes: the user attribute kept" \
            "$(getfattr --only-values -n user.vistrel.note "$dir/monitor.dat" 2>/dev/null)" kept
        expect "attributes: the ACL entry kept" \
            "$(getfacl -cn "$dir/monitor.dat" 2>/dev/null | grep "^user:$NOBODY_UID:")" \
            "user:$NOBODY_UID:rw-"
    else
        fail_case "attributes: no main window"
    fi
else
    echo "    (setfattr/setfacl missing or not supported here: the attributes case is left out)"
fi

# --- saves slowed down: strace holds every fsync() ------------------------------------------------
if ! command -v strace >/dev/null || ! strace -o /dev/null -e trace=fsync true 2>/dev/null; then
    echo "    (strace cannot trace here: the killed and the slow saves are left out)"
    finish
fi
# slowed MICROSECONDS: the wrapper that holds the program's first fsync(), the new file's.
slowed() { echo strace -f -o /dev/null -e trace=fsync -e "inject=fsync:delay_enter=$1:when=1"; }
temp_names() { find "$1" -maxdepth 1 -name '.monitor.dat.??????' -printf '%f\n' | sort; }
temps() { temp_names "$1" | wc -l; }
# new_temp DIR BEFORE: a temporary file is there that was not among BEFORE.
new_temp() { [ -n "$(comm -13 <(echo "$2") <(temp_names "$1"))" ]; }

# Killed three times while the new file is being written.
dir=$(new_dir killed)
write_settings "$dir/monitor.dat" 6=" 4096" 16=" 250"
sum=$(md5sum <"$dir/monitor.dat")
for round in 1 2 3; do
    # shellcheck disable=SC2046
    if resized_start "$dir" $(slowed 2000000); then
        before=$(temp_names "$dir")
        press "$WIN" alt+x
        wait_for 10 new_temp "$dir" "$before" || echo "    (round $round: no new temporary file seen)"
        kill -KILL "$PID"
        wait_exit "$VPID" 10
    else
        fail_case "killed, round $round: no main window"
    fi
done
echo "    bytes: killed three times: $(bytes "$dir/monitor.dat"), $(temps "$dir") temporary file(s)"
expect "killed: the file as it was" "$(md5sum <"$dir/monitor.dat")" "$sum"
if resized_start "$dir"; then
    close_main "$PID" "$WIN"
    expect_saved "after the killed saves" "$dir/monitor.dat"
    expect "after the killed saves: temporary files left" "$(temps "$dir")" 0
else
    fail_case "after the killed saves: no main window"
fi

# Killed at the very moment the new file would take the old one's place: the old file is whole,
# and the new one was complete and on disk (fsync) before that moment.
dir=$(new_dir crash)
write_settings "$dir/monitor.dat" 6=" 4096" 16=" 250"
sum=$(md5sum <"$dir/monitor.dat")
if resized_start "$dir" strace -f -o "$E2E_ROOT/crash.trace" -e trace=fsync,rename,renameat,renameat2 \
    -e inject=rename,renameat,renameat2:signal=KILL; then
    press "$WIN" alt+x
    wait_exit "$VPID" 10
    echo "    bytes: killed at the rename: $(bytes "$dir/monitor.dat"), $(temps "$dir") new file(s)"
    expect "killed at the rename: the file as it was" "$(md5sum <"$dir/monitor.dat")" "$sum"
    order=$(grep -oE '^[0-9]+ +(fsync|rename[a-z0-9]*)\(' "$E2E_ROOT/crash.trace" | awk '{print $2}' | tr -d '(' | tr '\n' ' ')
    echo "    system calls: $order"
    check "killed at the rename: fsync() came first" eval '[[ $order == fsync\ rename* ]]'
    newest=$(find "$dir" -maxdepth 1 -name '.monitor.dat.??????' | head -1)
    if [ -n "$newest" ]; then
        expect "killed at the rename: the new file was complete" "$(stored_size "$newest")" \
            " $((HEIGHT * 15))/ $((WIDTH * 15))"
    else
        fail_case "killed at the rename: no new file left to look at"
    fi
else
    fail_case "crash: no main window"
fi

# A save that takes 6 s, and a second and a third program that close meanwhile; the third is
# asked to end (SIGTERM) while it waits, and ends within a second, its save given up.
dir=$(new_dir slow)
write_settings "$dir/monitor.dat" 6=" 4096" 16=" 250"
says() { grep -q "$2" "$1"; }
if SIZE_W=400 SIZE_H=380 resized_start "$dir" $(slowed 6000000); then
    slow_pid=$PID slow_tracer=$VPID slow_win=$WIN
    if SIZE_W=440 SIZE_H=400 resized_start "$dir"; then
        third_pid=$PID third_win=$WIN third_err=$VERR
    fi
    if [ -n "${third_pid-}" ] && resized_start "$dir"; then
        press "$slow_win" alt+x
        wait_for 10 eval '[ "$(temps "$dir")" -ge 1 ]'
        press "$third_win" alt+x
        press "$WIN" alt+x
        wait_for 5 says "$third_err" "waiting for it"
        start=$(date +%s%N)
        kill -TERM "$third_pid"
        for _ in $(seq 250); do alive "$third_pid" || break; sleep 0.02; done
        took=$((($(date +%s%N) - start) / 1000000))
        wait_exit "$third_pid" 5
        echo "    third program: ended $took ms after SIGTERM: $(grep '^vistrel: ' "$third_err" | tr '\n' ' ')"
        check "the third, asked to end while waiting: ended within a second" test "$took" -lt 1000
        expect "the third: exit status" "$STATUS" 1
        check "the third: says why it did not save" grep -q "asked to end while another program" "$third_err"
        wait_exit "$PID" 15
        second=$STATUS
        wait_exit "$slow_tracer" 15
        echo "    second program: $(grep '^vistrel: ' "$VERR" | tr '\n' ' ')"
        STATUS=$second
        expect_saved "the second of two" "$dir/monitor.dat"
        expect "the second of two: said once that it waits" "$(grep -c 'waiting for it' "$VERR")" 1
    else
        fail_case "slow: no second or third main window"
    fi
else
    fail_case "slow: no main window"
fi
finish
