#!/usr/bin/env bash
# The stored Width and Height (records 11 and 10, twips) are the outer frame: what a close
# saves is what the next start applies, so start/close cycles never change them, and the
# stored size never moves the corner the centring gave the window.
source "$(dirname "$0")/lib.sh" "$@"
start_x

corner="$(half_even $((SCREEN_W * 15 - 5670)) 30) $(half_even $((SCREEN_H * 15 - 5355)) 30)"
# width x height in twips: the defaults, larger, and smaller than the design size.
for size in 5790x6045 7005x6600 4500x4050; do
    width=${size%x*}
    height=${size#*x}
    dir=$(new_dir "size-$size")
    write_settings "$dir/monitor.dat" 10=" $height" 11=" $width"
    for cycle in 1 2 3; do
        start_vistrel "$dir"
        win=$(main_window "$VPID") || { echo "FAIL - no main window"; cat "$VERR"; exit 1; }
        expect "$size, start $cycle: outer geometry" "$(settled_geometry "$win")" \
            "$corner $((width / 15)) $((height / 15))"
        close_main "$VPID" "$win"
        expect "$size, start $cycle: exit status" "$STATUS" 0
        expect "$size, start $cycle: stored height, width" \
            "$(record "$dir/monitor.dat" 10)/$(record "$dir/monitor.dat" 11)" " $height/ $width"
    done
done

# A size the user gave the window (here through the window manager) is saved as its outer frame
# and comes back as it was.
dir=$(new_dir size-user)
start_vistrel "$dir"
win=$(main_window "$VPID") || { echo "FAIL - no main window"; cat "$VERR"; exit 1; }
settled_geometry "$win" >/dev/null
xdotool windowsize "$win" 420 390
read -r _ _ width height < <(settled_geometry "$win")
echo "    resized to an outer ${width} x ${height} px"
close_main "$VPID" "$win"
expect "resized: exit status" "$STATUS" 0
expect "resized: stored height, width" \
    "$(record "$dir/monitor.dat" 10)/$(record "$dir/monitor.dat" 11)" \
    " $((height * 15))/ $((width * 15))"
start_vistrel "$dir"
win=$(main_window "$VPID") || { echo "FAIL - no main window"; cat "$VERR"; exit 1; }
expect "resized: outer geometry at the next start" "$(settled_geometry "$win")" \
    "$corner $width $height"
close_main "$VPID" "$win"
expect "resized: exit status at the next close" "$STATUS" 0
finish
