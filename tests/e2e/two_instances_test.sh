#!/usr/bin/env bash
# Two programs started together in the same directory: both start and show their windows; each
# writes the file at its close, so afterwards the file is valid (17 records, each length at
# most 28) and holds what the last close wrote.
source "$(dirname "$0")/lib.sh" "$@"
start_x

# file:order: no file at start (both recover at once) or a file with settings; the close order.
for scenario in missing:"1 2" existing:"2 1"; do
    file=${scenario%%:*}
    order=${scenario#*:}
    dir=$(new_dir "two-$file")
    [ "$file" = existing ] && write_settings "$dir/monitor.dat" 6=" 123456789" 13=" 1" 16=" 250"
    start_vistrel "$dir"
    pid[1]=$VPID err[1]=$VERR
    start_vistrel "$dir"
    pid[2]=$VPID err[2]=$VERR
    for i in 1 2; do
        win[i]=$(main_window "${pid[i]}") || { echo "FAIL - $file: no window of program $i"; cat "${err[i]}"; exit 1; }
    done
    # Each window its own size, so that the file tells whose close came last.
    for i in 1 2; do
        settled_geometry "${win[i]}" >/dev/null
        xdotool windowsize "${win[i]}" $((380 + 40 * i)) $((360 + 30 * i))
    done
    for i in 1 2; do
        read -r _ _ width[i] height[i] < <(settled_geometry "${win[i]}")
        echo "    $file: program $i, pid ${pid[i]}, outer ${width[i]} x ${height[i]} px"
    done
    for i in $order; do
        close_main "${pid[i]}" "${win[i]}"
        expect "$file: program $i, exit status" "$STATUS" 0
        last=$i
    done
    expect "$file: file length (17 records)" "$(stat -c %s "$dir/monitor.dat")" 510
    lengths_ok() { local n; for n in $(seq 2 17); do record "$dir/monitor.dat" "$n" >/dev/null || return 1; done; }
    check "$file: every record 2 to 17 is valid" lengths_ok
    show_records "$dir/monitor.dat"
    if [ "$file" = existing ]; then
        kept=(" 123456789" " 1" " 250")
    else
        kept=(" 1" " 0" " 500")
    fi
    expect "$file: as program $last's close wrote it" \
        "$(for n in 2 6 10 11 13 16 17; do printf '[%s]' "$(record "$dir/monitor.dat" "$n")"; done)" \
        "[/][${kept[0]}][ $((height[last] * 15))][ $((width[last] * 15))][${kept[1]}][${kept[2]}][ 3]"
done
finish
