#!/usr/bin/env bash
# A bounded soak: memory sampled every millisecond and disks every second for
# VISTREL_SOAK_SECONDS (60 by default; longer by hand). The resident size at the end stays
# within VISTREL_SOAK_MARGIN_KIB (2048) of its size after a warm-up of 10 s, and the event loop
# keeps answering the user: Setup opens within a second whenever asked, Exit ends the program
# within two.
source "$(dirname "$0")/lib.sh" "$@"
duration=${VISTREL_SOAK_SECONDS:-60}
margin=${VISTREL_SOAK_MARGIN_KIB:-2048}
warmup=10
start_x

rss_kib() { awk '/^VmRSS:/ {print $2}' "/proc/$1/status"; }
now_ms() { echo $(($(date +%s%N) / 1000000)); }
# menu_latency: milliseconds from Alt+S to the Setup menu on the screen (over 5000: not shown);
# the menu is closed again with Escape.
menu_latency() {
    local start
    xdotool windowactivate --sync "$win" >/dev/null 2>&1
    start=$(now_ms)
    xdotool key --clearmodifiers alt+s
    while ! menu_open "$VPID" && [ $(($(now_ms) - start)) -le 5000 ]; do sleep 0.02; done
    echo $(($(now_ms) - start))
    xdotool key Escape
    wait_for 5 menu_closed
}
menu_closed() { ! menu_open "$VPID"; }
# read_calls: the read system calls the program has made (each memory sample is one or two).
read_calls() { awk '/^syscr:/ {print $2}' "/proc/$VPID/io"; }

dir=$(new_dir soak)
write_settings "$dir/monitor.dat" 16=" 1" 17=" 1"
start_vistrel "$dir"
win=$(main_window "$VPID") || { echo "FAIL - no main window"; cat "$VERR"; exit 1; }
menu_latency >/dev/null # the menu's first showing allocates its window: part of the warm-up
sleep "$warmup"
base=$(rss_kib "$VPID")
reads=$(read_calls)
echo "    resident size after ${warmup} s: $base KiB"

worst=0
end=$((SECONDS + duration))
while [ "$SECONDS" -lt "$end" ]; do
    sleep $((end - SECONDS < 10 ? end - SECONDS : 10))
    alive "$VPID" || break
    latency=$(menu_latency)
    [ "$latency" -gt "$worst" ] && worst=$latency
    echo "    at $((duration - (end - SECONDS))) s: resident $(rss_kib "$VPID") KiB, Setup opened in $latency ms"
done
check "the program runs after ${duration} s" alive "$VPID"
final=$(rss_kib "$VPID")
echo "    read system calls per second: $((($(read_calls) - reads) / duration))"
read -r utime stime < <(sed 's/.*) //' "/proc/$VPID/stat" | awk '{print $12, $13}')
echo "    resident size at the end: $final KiB ($((final - base)) KiB more than after warm-up)"
echo "    processor time: $(((utime + stime) * 100 / $(getconf CLK_TCK) / (duration + warmup))) % of one core"
check "resident size within $margin KiB of the size after warm-up" \
    test $((final - base)) -le "$margin"
check "Setup opened within a second every time (worst: $worst ms)" test "$worst" -le 1000

press "$win" alt+x
started=$(now_ms)
wait_exit "$VPID" 10
echo "    Exit ended the program in $(($(now_ms) - started)) ms"
expect "exit status" "$STATUS" 0
check "Exit ended the program within 2 s" test $(($(now_ms) - started)) -le 2000
expect "records 16, 17 as they were" "$(record "$dir/monitor.dat" 16)/$(record "$dir/monitor.dat" 17)" " 1/ 1"
finish
