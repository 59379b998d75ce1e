#!/usr/bin/env bash
# Scaled desktops: at scale factors 1.25, 1.5 and 2 (QT_SCALE_FACTOR or QT_SCREEN_SCALE_FACTORS)
# the stored size keeps its meaning, the outer frame in twips, so start/close cycles leave it
# as it was; a large stored size that fits is moved onto the screen, and a window larger than
# its screen (scale 2 on a small screen) is made as large as the screen for the run, wholly on
# it, and stores its size as it was.
source "$(dirname "$0")/lib.sh" "$@"

start_x 1280x1024
for scale in QT_SCALE_FACTOR=1.25 QT_SCALE_FACTOR=1.5 QT_SCREEN_SCALE_FACTORS=2; do
    dir=$(new_dir "scale-${scale#*=}")
    write_settings "$dir/monitor.dat"
    for cycle in 1 2; do
        start_vistrel "$dir" env "$scale"
        win=$(main_window "$VPID") || { echo "FAIL - no main window"; cat "$VERR"; exit 1; }
        read -r x y w h < <(settled_geometry "$win")
        factor=${scale#*=}
        expect "$scale, start $cycle: outer size about the stored size times $factor" \
            "$(awk -v w="$w" -v h="$h" -v f="$factor" 'BEGIN {
                print (w >= 386 * f - 2 && w <= 386 * f + 2 && h >= 403 * f - 2 &&
                       h <= 403 * f + 2) ? "yes" : w "x" h }')" yes
        close_main "$VPID" "$win"
        expect "$scale, start $cycle: stored height, width" \
            "$(record "$dir/monitor.dat" 10)/$(record "$dir/monitor.dat" 11)" " 6045/ 5790"
    done
done

# 1200 x 1000 px stored, placed for the design size (corner 451, 334): moved left and up just
# enough to be whole on the screen.
dir=$(new_dir large-stored)
write_settings "$dir/monitor.dat" 10=" 15000" 11=" 18000"
start_vistrel "$dir"
win=$(main_window "$VPID") || { echo "FAIL - no main window"; cat "$VERR"; exit 1; }
expect "a stored 1200 x 1000 px: outer geometry" "$(settled_geometry "$win")" "80 24 1200 1000"
close_main "$VPID" "$win"
stop_x

start_x 640x480
dir=$(new_dir small-screen)
start_vistrel "$dir" env QT_SCALE_FACTOR=2
win=$(main_window "$VPID") || { echo "FAIL - no main window"; cat "$VERR"; exit 1; }
read -r x y w h < <(settled_geometry "$win")
echo "    scale 2 on 640 x 480: outer geometry $x $y $w $h"
expect "scale 2 on 640 x 480: the frame wholly on the screen" \
    "$([ "$x" -ge 0 ] && [ "$y" -ge 0 ] && [ $((x + w)) -le 640 ] && [ $((y + h)) -le 480 ] &&
        echo yes)" yes
close_main "$VPID" "$win"
expect "scale 2 on 640 x 480: stored height, width" \
    "$(record "$dir/monitor.dat" 10)/$(record "$dir/monitor.dat" 11)" " 6045/ 5790"
finish
