#!/usr/bin/env bash
# A save that is killed while slowed down (strace holds the program's fsync), three times: the
# file stays whole, and the next save removes the temporary files that the killed ones left.
# The case prints the file's bytes after it ("bytes:").
source "$(dirname "$0")/lib.sh" "$@"
source "$(dirname "$0")/saves.sh"

need_strace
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
finish
