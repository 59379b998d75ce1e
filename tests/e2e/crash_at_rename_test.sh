#!/usr/bin/env bash
# A save killed at the rename (strace kills the program there): the old file is whole, and the
# new one was on disk (fsync) before. A save that runs to its end syncs the directory after the
# rename too. Each case prints the file's bytes after it ("bytes:").
source "$(dirname "$0")/lib.sh" "$@"
source "$(dirname "$0")/saves.sh"

need_strace
start_x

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

# A save that runs to its end: the new file on disk before the rename, and the directory after
# it, so that a crash right after the save cannot bring the old file back.
dir=$(new_dir synced)
write_settings "$dir/monitor.dat" 6=" 4096" 16=" 250"
# LeakSanitizer cannot look for leaks at the exit under strace: the sanitizer builds leave that
# to the other tests.
if ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" resized_start "$dir" \
    strace -f -y -o "$E2E_ROOT/synced.trace" -e trace=fsync,fdatasync,rename,renameat,renameat2; then
    press "$WIN" alt+x
    wait_exit "$VPID" 10
    expect_saved "synced" "$dir/monitor.dat"
    # Each call as "fsync:<what its fd names>" or "rename".
    calls=$(sed -nE 's/^[0-9]+ +(fsync|fdatasync)\([0-9]+<([^>]*)>.*/\1:\2/p; s/^[0-9]+ +rename[a-z0-9]*\(.*/rename/p' \
        "$E2E_ROOT/synced.trace" | tr '\n' ' ')
    echo "    system calls: $calls"
    check "synced: the new file, the rename, then the directory" \
        eval '[[ $calls == *"fsync:$dir/.monitor.dat."??????" "*"rename "*"fsync:$dir "* ]]'
else
    fail_case "synced: no main window"
fi
finish
