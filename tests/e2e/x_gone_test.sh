#!/usr/bin/env bash
# The X server goes away under the program: the size just given to the window is stored every
# time, and the program ends with status 1 and the toolkit's line on stderr, never silently by
# SIGPIPE (status 141) before its save. Each try kills the X server (1280x1024) twice: one
# second after a resize, as a user's session ends, and while the program's write to it is under
# way (strace holds each writev 30 ms, and the kill lands in one), the case that used to lose
# the settings now and then. VISTREL_X_GONE_TRIES tries, 2 by default; x_gone_soak_test.sh
# runs 30, outside the everyday loop.
source "$(dirname "$0")/lib.sh" "$@"
source "$(dirname "$0")/saves.sh"
tries=${VISTREL_X_GONE_TRIES:-2}

need_strace
case $(uname -m) in
x86_64) writev=20 ;;
aarch64) writev=66 ;;
*) skip "the number of writev on $(uname -m) is not known here" ;;
esac

# in_writev PID: the program's window thread is in writev, held there by strace.
in_writev() {
    local call
    read -r call _ <"/proc/$1/task/$1/syscall" 2>/dev/null && [ "$call" = "$writev" ]
}

# kill_x WAY: kills the X server with SIGKILL, as it dies in a crash, at the moment WAY says.
kill_x_after_resize() { sleep 1; }
kill_x_in_write() {
    sleep 1
    local deadline=$((SECONDS + 5))
    # No sleep between the looks: a held write lasts 30 ms.
    until in_writev "$PID"; do
        [ "$SECONDS" -lt "$deadline" ] || { echo "    (no write seen under way)"; return; }
    done
}

lost=0
for try in $(seq "$tries"); do
    for way in after_resize in_write; do
        start_x 1280x1024 >/dev/null
        dir=$(new_dir "$way-$try")
        write_settings "$dir/monitor.dat" 6=" 4096" 16=" 100"
        wrapper=()
        asan=${ASAN_OPTIONS-}
        # LeakSanitizer cannot look for leaks at the exit under strace: the sanitizer builds leave
        # that to the other case.
        [ "$way" = in_write ] &&
            wrapper=(strace -f -o /dev/null -e trace=writev -e inject=writev:delay_enter=30000) &&
            asan="${asan:+$asan:}detect_leaks=0"
        if ASAN_OPTIONS=$asan resized_start "$dir" "${wrapper[@]}"; then
            "kill_x_$way"
            # Waited for at once, so that the shell does not report it killed.
            { kill -KILL "${E2E_X_PIDS[0]}" && wait "${E2E_X_PIDS[0]}"; } 2>/dev/null
            wait_exit "$VPID" 10
            stored=$(stored_size "$dir/monitor.dat")
            if [ "$STATUS" = 1 ] && [ "$stored" = " $((HEIGHT * 15))/ $((WIDTH * 15))" ] &&
                grep -q "X11 connection broke" "$VERR"; then
                echo "ok   - try $try, X server killed $way: status 1, size $stored"
            else
                lost=$((lost + 1))
                echo "FAIL - try $try, X server killed $way: status $STATUS, size $stored," \
                    "expected $((HEIGHT * 15))/ $((WIDTH * 15)); stderr: $(tr '\n' ' ' <"$VERR")"
                E2E_FAILS=$((E2E_FAILS + 1))
            fi
        else
            fail_case "try $try, $way: no main window"
        fi
        stop_x 2>/dev/null
    done
done
echo "    the X server killed $((2 * tries)) times: the settings lost $lost times"
finish
