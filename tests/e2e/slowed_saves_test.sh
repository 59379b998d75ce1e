#!/usr/bin/env bash
# A save that is killed or slowed down loses nothing (strace holds or kills the program at its
# system calls):
#  - SIGKILL during a slowed save, three times: the file stays whole, and the next save
#    removes the temporary files that the killed ones left;
#  - killed at the rename: the old file is whole, and the new one was on disk (fsync) before;
#  - a second program closing while the first one's save takes longer than 5 s waits for it
#    (and says so once), then saves its own changes; one asked to end while it waits ends
#    within a second.
# Each case prints the file's bytes after it ("bytes:").
source "$(dirname "$0")/lib.sh" "$@"
source "$(dirname "$0")/saves.sh"

command -v strace >/dev/null && strace -o /dev/null -e trace=fsync true 2>/dev/null ||
    skip "strace cannot trace here"
start_x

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
