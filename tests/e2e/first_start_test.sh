#!/usr/bin/env bash
# A first start without monitor.dat: the defaults are written, the window opens centred for its
# design size (5670 x 5355 twips) and is then sized 5790 x 6045 twips, outer frame, keeping its
# top-left corner. A close (Alt+X, or the close box through the window manager) rewrites records
# 2 to 15 and leaves record 1, records 16 and 17 and those after 17 byte for byte as they were.
source "$(dirname "$0")/lib.sh" "$@"

# The centred corner in pixels: (screen - design size) / 2 in twips, then to whole pixels with
# halves to the even one. 1280 x 1024 gives 451, 333.5 -> 334; 1281 x 1022 gives 451.5 -> 452
# and 332.5 -> 332, so rounding halves up, down or towards zero would each show.
for screen in 1280x1024 1281x1022; do
    start_x "$screen"
    dir=$(new_dir "first-$screen")
    start_vistrel "$dir"
    win=$(main_window "$VPID") || { echo "FAIL - no main window"; cat "$VERR"; exit 1; }
    geometry=$(settled_geometry "$win")
    left=$(half_even $((SCREEN_W * 15 - 5670)) 30)
    top=$(half_even $((SCREEN_H * 15 - 5355)) 30)
    expect "outer geometry (x y width height, px) on $screen" "$geometry" "$left $top 386 403"
    check "the defaults are written" defaults_written "$dir/monitor.dat"
    check "a first start prints nothing on stderr" test ! -s "$VERR"
    expect "file length (17 records)" "$(stat -c %s "$dir/monitor.dat")" 510
    expect "record 1: 30 zero bytes ahead of record 2" "$(record_bytes "$dir/monitor.dat" 1)" \
        "$(printf '00%.0s' $(seq 30))"
    close_main "$VPID" "$win"
    expect "exit status after Alt+X" "$STATUS" 0
    stop_x
done

# A second start from a file whose records the save must not touch carry marker bytes in the
# rest of each record; records 2 to 15 hold texts that the save writes back in its own form.
start_x
file="$dir/monitor.dat"
put_record "$file" 1 "" 52
put_record "$file" 6 " 1.0"
put_record "$file" 10 "6045"
put_record "$file" 12 " 1.0"
put_record "$file" 16 " 250" 55
put_record "$file" 17 " 2" 55
put_record "$file" 18 "not the program's" 55
untouched() { for n in 1 16 17 18; do record_bytes "$file" "$n"; done | md5sum | cut -c1-12; }
kept=$(untouched)

start_vistrel "$dir"
win=$(main_window "$VPID") || { echo "FAIL - no main window"; cat "$VERR"; exit 1; }
expect "outer geometry after the second start" "$(settled_geometry "$win" | cut -d' ' -f3-)" \
    "386 403"
# The close box, through the window manager, does what Exit does.
wmctrl -i -c "$win"
wait_exit "$VPID" 10
expect "exit status after the close box" "$STATUS" 0
expect "records 1, 16, 17 and 18 keep their bytes" \
    "$(untouched)" "$kept"
saved=()
for n in $(seq 2 15); do saved+=("$(record "$file" "$n")"); done
expect "records 2 to 15 as the save writes them" "$(printf '[%s]' "${saved[@]}")" \
    "[/][/][/][/][ 1][ 1][ 1][ 1][ 6045][ 5790][ 1][ 0][ 0][ 0]"
expect "file length (18 records)" "$(stat -c %s "$file")" 540
check "a valid file starts without a message" test ! -s "$VERR"
finish
