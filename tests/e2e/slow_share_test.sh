#!/usr/bin/env bash
# A slow share: a FUSE server (hung_fuse.py) that answers every request, one at a time, after a
# set delay, in a private mount namespace; row 2 watches it, the disk rate is 3 s (so a query
# may take 6 s before its row reads "not responding"). Once its first answer is in, the row
# shows its figures at every sample, not "n/a": the catalog's look and the row's query share
# the share's answers rather than queue behind each other, and a late look is not followed by
# another at once. At 4 s per request, and at 2.5 s as before.
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh" "$@"
source "$here/fuse_ns.sh"

fuse_ns_start
start_x
start_a11y

tree_ready() { [ -n "$(a11y row4.used 2>/dev/null)" ]; }
row2_has_figures() { [[ "$(a11y row2.used 2>/dev/null)" =~ ^[0-9,]+$ ]]; }

# share DELAY SAMPLES: the row on a share that takes DELAY s per request, SAMPLES seconds long.
share() {
    local delay=$1 samples=$2 mnt="/media/slow${1/./_}" log="$E2E_ROOT/requests.$1"
    echo "# a share that answers after $delay s"
    fuse_mount "$mnt" "$delay" "$log"
    local dir
    dir=$(new_dir "share$delay")
    write_settings "$dir/monitor.dat" 3="$mnt" 17=" 3"
    start_in_fuse_ns "$dir"
    win=$(main_window "$VPID") || { echo "FAIL - no main window"; cat "$VERR"; exit 1; }
    wait_for 10 tree_ready || { echo "FAIL - the window is not in the accessibility tree"; exit 1; }
    check "row 2 gets its first figures" wait_for $((${delay%.*} * 3 + 5)) row2_has_figures
    local i figures=0 unavailable=0 silent=0 got desc
    for i in $(seq "$samples"); do
        mapfile -t got < <(a11y row2.used row2.desc 2>/dev/null)
        if [[ "${got[0]:-}" =~ ^[0-9,]+$ ]]; then
            figures=$((figures + 1))
        else
            unavailable=$((unavailable + 1))
            [[ "${got[1]:-}" == *"is not responding"* ]] && silent=$((silent + 1))
        fi
        sleep 1
    done
    echo "    row 2: figures in $figures of $samples samples, n/a in $unavailable" \
        "(\"not responding\" in $silent); requests: $(awk '{print $2}' "$log" | sort | uniq -c |
            tr -s ' \n' ' ')"
    expect "samples at which row 2 read n/a" "$unavailable" 0
    expect "row 2's total is the share's size" "$(a11y row2.total)" "1,073,741,824"
    close_main "$VPID" "$win"
    expect "exit status" "$STATUS" 0
}

share 4 12
share 2.5 6

finish
