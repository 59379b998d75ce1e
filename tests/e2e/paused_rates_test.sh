#!/usr/bin/env bash
# Both rates 0 (the slider position the Sample Rates dialog offers as "timer off"): the timers
# do not run, and the figures do not pass for current. Read through the accessibility tree:
#  - the gauges, never sampled, say that sampling is paused and where to start it, and name no
#    figure ("0 B of ... in use" was never measured);
#  - the rows, sampled once by the start's refresh, say that sampling is paused and when they
#    were last sampled, then their figures;
#  - with the rates back (records 16 and 17 at 1 s), the same words are the figures alone.
source "$(dirname "$0")/lib.sh" "$@"

start_x
start_a11y

paused='Sampling is paused (Setup → Sample Rates)'
run() { # MEMORY DISK: the records' rates; reads the descriptions into DESC
    local dir
    dir=$(new_dir "rates$1$2")
    write_settings "$dir/monitor.dat" 16=" $1" 17=" $2"
    start_vistrel "$dir"
    win=$(main_window "$VPID") || { echo "FAIL - no main window"; cat "$VERR"; exit 1; }
    wait_for 10 eval '[ -n "$(a11y row4.used 2>/dev/null)" ]' ||
        { echo "FAIL - the window is not in the accessibility tree"; exit 1; }
    sleep 1.5
    mapfile -t DESC < <(a11y load.desc physical.desc virtual.desc row1.desc row4.desc)
}

echo "# both rates 0"
run 0 0
for i in 0 1 2; do
    expect "gauge $((i + 1)) says it was never sampled" "${DESC[$i]}" "$paused; not sampled yet"
done
for i in 3 4; do
    check "row $((i * 3 - 8)) says when it was last sampled: ${DESC[$i]}" grep -Eq \
        "^${paused//[()]/.}; last sampled at [0-9]{2}:[0-9]{2}:[0-9]{2}: .+ in use of .+ free\$" \
        <<<"${DESC[$i]}"
done
close_main "$VPID" "$win"
expect "exit status" "$STATUS" 0

echo "# both rates 1 s"
run 1 1
check "the physical gauge says its figures alone: ${DESC[1]}" grep -Eq '^[0-9.]+ [KMGT]?i?B of .+ in use' \
    <<<"${DESC[1]}"
check "row 1 says its figures alone: ${DESC[3]}" grep -Eq '^[0-9.]+ [KMGT]?i?B in use of ' <<<"${DESC[3]}"
close_main "$VPID" "$win"
expect "exit status" "$STATUS" 0

finish
