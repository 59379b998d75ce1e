#!/usr/bin/env bash
# What the window shows from its first frame, read through the accessibility tree as a screen
# reader would, beside df and /proc/meminfo. The drives are tmpfs mounts in private mount
# namespaces, so that nothing outside sees them.
#  1. Disk samples stopped (interval 0), so the start's refresh alone shows the rows: 0.5 s
#     after the window appears every row's used figure is df's Used and its bar the used
#     share; the same for every row at once after another drive is chosen in a list. The
#     gauges and the figures describe themselves in words.
#  2. A filesystem mounted over the watched one shows its own total at the next disk sample,
#     the first one's again once it is taken off, and another's after a quick unmount and
#     mount; a tmpfs mounted at /tmp is offered in the lists. With /proc/meminfo a file of
#     fixed figures bound over it: a changed swap or memory total shows at the next memory
#     sample, and the load gauge's fill matches 1, 2 and 3 % to the pixel.
#  3. A swap file added while the program runs shows in the virtual total at the next memory
#     sample, where swapon works here.
source "$(dirname "$0")/lib.sh" "$@"

need_tools import convert df awk
need_mount_namespace tmpfs

start_x
start_a11y

MiB=1048576
watched="$E2E_ROOT/w" # 25 bytes: fits a record
mkdir "$watched"

df_field() { df -B1 --output="$2" "$1" | tail -1 | tr -d ' '; }
tree_ready() { [ -n "$(a11y row4.bar 2>/dev/null)" ]; }
# near A B TOLERANCE: |A - B| <= TOLERANCE
near() { awk -v a="$1" -v b="$2" -v t="$3" 'BEGIN { d = a - b; exit !(d <= t && -d <= t) }'; }
# share USED TOTAL: percent with one decimal, as a bar's description gives it
share() { awk -v u="$1" -v t="$2" 'BEGIN { printf "%.1f", u * 100 / t }'; }
start_in_ns() { # DIR SCRIPT ARGS...: the program in a mount namespace that SCRIPT prepares
    local dir=$1 script=$2
    shift 2
    start_in_namespace "$dir" "$script" "$@"
    win=$(main_window "$VPID") || { echo "FAIL - no main window"; cat "$VERR"; exit 1; }
    wait_for 10 tree_ready || { echo "FAIL - the window is not in the accessibility tree"; exit 1; }
}

# --- 1. the first frame ---------------------------------------------------------------------
dir=$(new_dir first)
write_settings "$dir/monitor.dat" 17=" 0"
tmpfs_with_a_file='mount -t tmpfs -o size=10m vistrel-e2e "$1" && head -c 1048576 /dev/zero >"$1/f"'
start_in_ns "$dir" "$tmpfs_with_a_file && exec \"\$2\"" "$watched"
sleep 0.5
# Other programs write to the root meanwhile; df is read on both sides of the tree.
used_before=$(df_field / used)
mapfile -t got < <(a11y row1.used row1.total row1.bar row2.used row2.bar row3.used row3.bar \
    row4.used row4.total row4.bar)
used_after=$(df_field / used)
size=$(df_field / size)
# Other programs write and delete meanwhile, so the root's Used may move either way.
slack=$((256 * MiB))
low=$(( (used_before < used_after ? used_before : used_after) - slack ))
high=$(( (used_before > used_after ? used_before : used_after) + slack ))
for i in 0 1 2 3; do
    case $i in
    0) used=${got[0]//,/} total=${got[1]//,/} bar=${got[2]} ;;
    3) used=${got[7]//,/} total=${got[8]//,/} bar=${got[9]} ;;
    *) used=${got[$((i * 2 + 1))]//,/} total=$size bar=${got[$((i * 2 + 2))]} ;;
    esac
    row=$((i + 1))
    check "row $row's used figure ($used) is df's Used ($used_before..$used_after)" \
        test "$used" -ge "$low" -a "$used" -le "$high"
    check "row $row's bar ($bar %) is the used share, not the free" near "$bar" \
        "$(share "$used" "$total")" 0.05
done
expect "row 1's total is df's Size" "${got[1]//,/}" "$size"

# Another drive, chosen by typing its name into row 1's list: every row is right at once.
press "$win" Home
xdotool type --delay 20 "$watched"
sleep 0.5
mapfile -t got < <(a11y row1.used row1.total row1.bar row1.items row2.used row4.bar)
expect "the chosen tmpfs is in the list" "$(tr '|' '\n' <<<"${got[3]}" | grep -cx "$watched")" 1
expect "row 1 after the choice: used" "${got[0]//,/}" "$(in_ns df -B1 --output=used "$watched" |
    tail -1 | tr -d ' ')"
expect "row 1 after the choice: total" "${got[1]//,/}" $((10 * MiB))
expect "row 1 after the choice: bar" "${got[2]}" "10.0"
used_now=$(df_field / used)
check "row 2 after the choice: still df's Used" \
    test "${got[4]//,/}" -ge $((low < used_now - slack ? low : used_now - slack)) \
    -a "${got[4]//,/}" -le $((high > used_now + slack ? high : used_now + slack))
check "row 4's bar after the choice is still the used share" near "${got[5]}" \
    "$(share "$(df_field / used)" "$size")" 0.2

mapfile -t got < <(a11y row1.desc row2.desc load.desc physical.desc virtual.desc)
# The disk rate is 0 here: the rows say so before their figures.
paused='^Sampling is paused \(Setup → Sample Rates\); last sampled at [0-9]{2}:[0-9]{2}:[0-9]{2}: '
for i in 0 1; do
    check "row $((i + 1)) says that its sampling is paused, and since when" grep -Eq "$paused" \
        <<<"${got[$i]}"
    got[$i]=$(sed -E "s/$paused//" <<<"${got[$i]}")
done
expect "row 1's figures describe themselves" "${got[0]}" \
    "1.00 MiB in use of 10.0 MiB (10.0 %); 9.00 MiB available to you, 9.00 MiB free"
unit='[0-9]+\.[0-9]+ [KMGTPE]iB|[0-9]+ B'
check "row 2's description: ${got[1]}" grep -Eqx \
    "($unit) in use of ($unit) \([0-9]+\.[0-9] %\); ($unit) available to you, ($unit) free" \
    <<<"${got[1]}"
check "the load gauge's description: ${got[2]}" grep -Eqx '[0-9]+ %' <<<"${got[2]}"
check "the physical gauge's description: ${got[3]}" grep -Eqx \
    "($unit) of ($unit) in use \([0-9]+\.[0-9] %\)" <<<"${got[3]}"
check "the virtual gauge's description: ${got[4]}" grep -Eqx \
    "($unit) of ($unit) of RAM and swap together in use \([0-9]+\.[0-9] %\)" <<<"${got[4]}"
close_main "$VPID" "$win"
expect "exit status" "$STATUS" 0

# --- 2. totals that change, the load to the pixel, /tmp ------------------------------------
meminfo="$E2E_ROOT/meminfo"
figures() { # MEMTOTAL MEMAVAILABLE SWAPTOTAL SWAPFREE, kB
    printf 'MemTotal: %s kB\nMemFree: 1000 kB\nMemAvailable: %s kB\n' "$1" "$2"
    printf 'SwapTotal: %s kB\nSwapFree: %s kB\n' "$3" "$4"
}
figures 8000000 4000000 8000000 8000000 >"$meminfo"
dir=$(new_dir over)
# Memory every 50 ms, disks every second: 1.5 s holds one disk sample whatever the phase.
write_settings "$dir/monitor.dat" 2="$watched" 16=" 50" 17=" 1"
start_in_ns "$dir" "mount --bind \"\$2\" /proc/meminfo && $tmpfs_with_a_file && exec \"\$3\"" \
    "$watched" "$meminfo"
row1() { a11y row1.used row1.total row1.bar | tr '\n' ' ' | sed 's/ $//'; }
expect "row 1 (used, total, bar) at start" "$(row1)" "1,048,576 10,485,760 10.0"
in_ns mount -t tmpfs -o size=20m vistrel-e2e "$watched"
sleep 1.5
expect "a 20 MB tmpfs mounted over it, at the next tick" "$(row1)" "0 20,971,520 0.0"
in_ns umount "$watched"
sleep 1.5
expect "taken off again" "$(row1)" "1,048,576 10,485,760 10.0"
in_ns sh -c 'umount "$1" && mount -t tmpfs -o size=30m vistrel-e2e "$1"' sh "$watched"
sleep 1.5
expect "another mounted within one disk interval" "$(row1)" "0 31,457,280 0.0"

memory() { a11y physical.total virtual.total virtual.value physical.value | tr '\n' '/'; }
expect "memory at start (totals, virtual and physical in use)" "$(memory)" \
    " 8000000 k/ 16000000 k/25.0/50.0/"
figures 8000000 4000000 16000000 16000000 >"$meminfo" # swap added
sleep 0.5
expect "swap added: the virtual total and its share" "$(memory)" \
    " 8000000 k/ 24000000 k/16.7/50.0/"
figures 12000000 4000000 16000000 16000000 >"$meminfo" # memory plugged in
sleep 0.5
expect "MemTotal grown: the physical total and its share" "$(memory)" \
    " 12000000 k/ 28000000 k/28.6/66.7/"
figures 12000000 4000000 0 0 >"$meminfo" # swap off
sleep 0.5
expect "swap taken off" "$(memory)" " 12000000 k/ 12000000 k/66.7/66.7/"

# The load gauge's filled columns, against a grab at 0 % and one at 100 %.
read -r bx by bw bh <<<"$(a11y load.extents)"
grab_load() { # LOAD_PERCENT FILE
    figures 8000000 $((8000000 - 80000 * $1)) 0 0 >"$meminfo"
    sleep 0.4
    import -silent -window root -crop "${bw}x${bh}+${bx}+${by}" +repage "png:$2"
}
filled_columns() { # FILE
    convert "$E2E_ROOT/load-0.png" "$1" -compose difference -composite \
        -crop "${bw}x1+0+$((bh / 2))" +repage -colorspace gray -threshold 5% \
        -format '%[fx:round(mean*w)]' info:
}
grab_load 0 "$E2E_ROOT/load-0.png"
grab_load 100 "$E2E_ROOT/load-100.png"
area=$(filled_columns "$E2E_ROOT/load-100.png")
check "the full load gauge fills its bar ($area of $bw px)" test "$area" -ge $((bw - 4))
for load in 1 2 3; do
    grab_load "$load" "$E2E_ROOT/load-$load.png"
    columns=$(filled_columns "$E2E_ROOT/load-$load.png")
    want=$(awk -v p="$load" -v a="$area" 'BEGIN { printf "%.2f", p * a / 100 }')
    check "load $load %: $columns filled pixels for $want" near "$columns" "$want" 1
done

in_ns mount -t tmpfs -o size=5m vistrel-e2e /tmp
wait_for 5 eval '[ "$(a11y row2.items | tr "|" "\n" | grep -cx /tmp)" = 1 ]'
expect "a tmpfs at /tmp is offered in the lists" \
    "$(a11y row2.items | tr '|' '\n' | grep -cx /tmp)" 1
in_ns umount /tmp
close_main "$VPID" "$win"
expect "exit status" "$STATUS" 0

# --- 3. a swap file added while running -----------------------------------------------------
swapfile="$E2E_ROOT/swapfile"
swap_total() { awk '/^SwapTotal:/ { print $2 }' /proc/meminfo; }
virtual_caption() { awk '/^MemTotal:/ { m = $2 } /^SwapTotal:/ { s = $2 } END { print " " m + s " k" }' /proc/meminfo; }
if ! command -v swapon >/dev/null || ! command -v mkswap >/dev/null; then
    echo "SKIP (part 3): swapon or mkswap is not installed"
    finish
fi
head -c $((16 * MiB)) /dev/zero >"$swapfile"
chmod 600 "$swapfile"
mkswap "$swapfile" >/dev/null 2>&1
dir=$(new_dir swap)
write_settings "$dir/monitor.dat" 16=" 50"
start_vistrel "$dir"
win=$(main_window "$VPID") || { echo "FAIL - no main window"; cat "$VERR"; exit 1; }
wait_for 10 tree_ready || { echo "FAIL - the window is not in the accessibility tree"; exit 1; }
swap_before=$(swap_total)
trap 'swapoff "$swapfile" 2>/dev/null; e2e_cleanup' EXIT
if ! swapon "$swapfile" 2>/dev/null; then
    echo "SKIP (part 3): swapon is not allowed here, or not on this file system"
elif [ "$(swap_total)" = "$swap_before" ]; then
    swapoff "$swapfile"
    echo "SKIP (part 3): /proc/meminfo does not count the swap file here"
else
    caption=$(virtual_caption)
    sleep 0.3
    expect "swap added: the virtual total at the next sample" "$(a11y virtual.total)" "$caption"
    swapoff "$swapfile"
    caption=$(virtual_caption)
    sleep 0.3
    expect "swap taken off again" "$(a11y virtual.total)" "$caption"
fi
close_main "$VPID" "$win"
expect "exit status" "$STATUS" 0
finish
