#!/usr/bin/env bash
# A second program closing while the first one's save takes longer than 5 s (strace holds its
# fsync) waits for it (and says so once), then saves its own changes; one asked to end while it
# waits ends within a second. The case prints the file's bytes after it ("bytes:").
source "$(dirname "$0")/lib.sh" "$@"
source "$(dirname "$0")/saves.sh"

need_strace
start_x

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
