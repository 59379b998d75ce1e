#!/usr/bin/env bash
# Faults while the program runs, in a private mount namespace so that nothing outside sees
# them: the drives are loop-mounted ext2 images and /proc/meminfo is a file of fixed figures
# bound over it, so the whole window shows figures that change only when a fault changes them.
#  - A drive unmounted under row 3: that row changes (it shows the drive as unavailable), no
#    other row and no gauge does; when it is mounted again the window is as before.
#  - /proc/meminfo empty or unparsable for a while: the gauges keep their values; no message,
#    nothing on stderr; new figures show again once it is readable.
# The window's figures are compared through screenshots of its client area.
source "$(dirname "$0")/lib.sh" "$@"

need_tools import compare convert
need_mount_namespace loop

start_x

# Three drives: a (rows 1 and 4), b (row 2), c (row 3), of different sizes.
for drive in a:48 b:64 c:32; do
    name=${drive%%:*}
    truncate -s "${drive#*:}M" "$E2E_ROOT/$name.img"
    mkfs.ext2 -q "$E2E_ROOT/$name.img"
    mkdir "$E2E_ROOT/$name"
done
meminfo="$E2E_ROOT/meminfo"
figures() { # MEMAVAILABLE_KB
    printf 'MemTotal: 8000000 kB\nMemFree: 1000000 kB\nMemAvailable: %s kB\n' "$1"
    printf 'SwapTotal: 2000000 kB\nSwapFree: 1000000 kB\n'
}
figures 4000000 >"$meminfo"

dir=$(new_dir faults)
# Memory every 50 ms, disks every half second (record 17 holds seconds; a fraction is kept).
# A wait of $span s spans two disk ticks with a margin, and about 20 memory samples.
span=1.1
write_settings "$dir/monitor.dat" 2="$E2E_ROOT/a" 3="$E2E_ROOT/b" 4="$E2E_ROOT/c" 5="$E2E_ROOT/a" \
    16=" 50" 17=" 0.5"
inside='mount --bind "$1" /proc/meminfo && for d in a b c; do mount -o loop "$2/$d.img" "$2/$d" || exit 1; done && exec "$3"'
start_in_namespace "$dir" "$inside" "$meminfo" "$E2E_ROOT"
win=$(main_window "$VPID") || { echo "FAIL - no main window"; cat "$VERR"; exit 1; }
settled_geometry "$win" >/dev/null

# shot FILE: the client area as the X server has it.
shot() { import -silent -window "$win" "png:$1"; }
# difference A B FORMAT: the pixels where A and B differ by more than 15 % in grey level; slight
# shading differences at the edges of a bar, which depend on how it was repainted, do not count.
difference() {
    convert "$1" "$2" -compose difference -composite -colorspace gray -threshold 15% \
        -format "$3" info: 2>/dev/null
}
same() { [ "$(difference "$1" "$2" '%[fx:maxima]')" = 0 ]; }
# changed_box A B: "width height x y" of the pixels that differ.
changed_box() { difference "$1" "$2" '%@' | tr 'x+' '  '; }
# settled_shot: a screenshot that two disk ticks leave as it is (10 s at most); prints its file.
settled_shot() {
    local a b deadline=$((SECONDS + 10))
    a=$(mktemp "$E2E_ROOT/shot.XXXXXX")
    shot "$a"
    while [ "$SECONDS" -lt "$deadline" ]; do
        sleep "$span"
        b=$(mktemp "$E2E_ROOT/shot.XXXXXX")
        shot "$b"
        same "$a" "$b" && { echo "$b"; return 0; }
        a=$b
    done
    echo "$b"
    return 1
}
# shot_unlike FILE: waits up to 10 s for the window to differ from FILE, then settles.
shot_unlike() {
    local deadline=$((SECONDS + 10)) s="$E2E_ROOT/probe.png"
    while shot "$s" && same "$1" "$s"; do
        [ "$SECONDS" -lt "$deadline" ] || break
        sleep 0.2
    done
    settled_shot
}
only_window() { expect "$1: windows of the program" "$(windows_of "$VPID" | wc -l)" 1; }

base=$(settled_shot) || echo "    (the window kept changing for 10 s)"
errors_before=$(wc -l <"$VERR")

# --- a drive unmounted under row 3, then mounted again ------------------------------------------
in_ns umount "$E2E_ROOT/c"
gone=$(shot_unlike "$base")
read -r w h x y < <(changed_box "$base" "$gone")
echo "    changed by the unmount: ${w}x${h} px at ($x, $y) of the client area"
# Rows start every 64 px from 104 px below the menu bar (at most 45 px high), 55 px high.
row3_y=${y:-0}
check "unmounted: something in the window changed" test "${w:-0}" -gt 0
check "unmounted: only row 3 changed" test "${h:-999}" -le 55 -a $((y - 232)) -ge 0 -a $((y - 232)) -le 45
# Rows 2 and 3 are laid out alike, 64 px apart: row 3 must not show row 2's figures.
convert "$gone" -crop "${w}x${h}+${x}+${y}" +repage "png:$E2E_ROOT/row3.png"
convert "$gone" -crop "${w}x${h}+${x}+$((y - 64))" +repage "png:$E2E_ROOT/row2.png"
check "unmounted: row 3 does not show row 2's figures" \
    test "$(difference "$E2E_ROOT/row3.png" "$E2E_ROOT/row2.png" '%[fx:maxima]')" != 0
check "unmounted: the program runs" alive "$VPID"
only_window "unmounted"
in_ns mount -o loop "$E2E_ROOT/c.img" "$E2E_ROOT/c"
back=$(shot_unlike "$gone")
check "mounted again: the window is as before the unmount" same "$base" "$back"

# --- /proc/meminfo empty, then unparsable, for about 20 memory samples each ---------------------
for fault in empty garbage; do
    case $fault in
    empty) : >"$meminfo" ;;
    garbage) printf 'MemTotal: lots\nMemAvailable: -\n\0\0\0' >"$meminfo" ;;
    esac
    sleep "$span"
    check "meminfo $fault: the gauges keep their values" same "$base" "$(settled_shot)"
    check "meminfo $fault: the program runs" alive "$VPID"
    only_window "meminfo $fault"
done
figures 1000000 >"$meminfo"
fuller=$(shot_unlike "$base")
read -r w h x y < <(changed_box "$base" "$fuller")
echo "    changed by new memory figures: ${w}x${h} px at ($x, $y)"
check "meminfo readable again: the gauges move, the drive rows do not" \
    test "${w:-0}" -gt 0 -a $((y + h)) -le $((row3_y - 2 * 64))
figures 4000000 >"$meminfo"
check "meminfo as at start: the window is as at start" same "$base" "$(shot_unlike "$fuller")"
expect "lines on stderr during the faults" $(($(wc -l <"$VERR") - errors_before)) 0

close_main "$VPID" "$win"
expect "exit status" "$STATUS" 0
expect "drive texts saved" "$(for r in 2 3 4 5; do record "$dir/monitor.dat" "$r"; echo -n ' '; done)" \
    "$E2E_ROOT/a $E2E_ROOT/b $E2E_ROOT/c $E2E_ROOT/a "
finish
