#!/usr/bin/env bash
# The drive lists with a fleet: how long row 1's list takes to open, from the key that opens it
# to the popup mapped and painted (bench/probe/popup_probe), with the local drives alone and
# with HOSTS machines of PER_HOST drives each (tests/e2e/answer_server.py stands for their
# exporters); and how long the refill of the four lists takes when one machine's drives change.
# The program runs under an Xvfb + openbox of its own. Medians of RUNS openings.
#
#     bench/list_open.sh [--hosts 20] [--per-host 500] [--runs 5] [--shot FILE.png]
#
# --shot: a picture of the screen with the open list after typing "fleet-07:/srv/data4" in it.
# Needs the bench preset built (build/bench/vistrel, build/bench/bench/popup_probe), Xvfb,
# openbox, xdotool, x11-utils; --shot needs ImageMagick's import.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
hosts=20 per_host=500 runs=5 shot=""
while [ $# -gt 0 ]; do
    case $1 in
    --hosts) hosts=$2; shift 2 ;;
    --per-host) per_host=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    --shot) shot=$2; shift 2 ;;
    *) echo "usage: $0 [--hosts N] [--per-host N] [--runs N] [--shot FILE.png]" >&2; exit 2 ;;
    esac
done
program=$root/build/bench/vistrel
probe=$root/build/bench/bench/popup_probe
for tool in Xvfb openbox xdotool xdpyinfo python3 "$program" "$probe"; do
    command -v "$tool" >/dev/null || { echo "$0: $tool is missing" >&2; exit 2; }
done

work=$(mktemp -d)
started=()
cleanup() {
    for pid in "${started[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
mkdir -m 700 "$work/xdg"
export XDG_RUNTIME_DIR=$work/xdg
unset QT_QPA_PLATFORM SESSION_MANAGER

n=90
while [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; do n=$((n + 1)); done
Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
started+=("$!")
export DISPLAY=:$n
for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
openbox --sm-disable >"$work/openbox.log" 2>&1 &
started+=("$!")
sleep 1

# The answers: HOSTS machines of the fleet, and one whose answer the refill changes.
python3 "$root/tests/e2e/answer_server.py" >"$work/server.out" 2>&1 &
started+=("$!")
printf 'node_filesystem_size_bytes{device="/dev/m",fstype="ext4",mountpoint="/m"} 1e12\n' >"$work/moving"
printf 'node_filesystem_free_bytes{device="/dev/m",fstype="ext4",mountpoint="/m"} 1e11\n' >>"$work/moving"
printf 'node_filesystem_avail_bytes{device="/dev/m",fstype="ext4",mountpoint="/m"} 1e11\n' >>"$work/moving"
python3 "$root/tests/e2e/answer_server.py" --metrics "$work/moving" >"$work/moving.out" 2>&1 &
started+=("$!")
for _ in $(seq 100); do
    grep -qs '^port ' "$work/server.out" && grep -qs '^port ' "$work/moving.out" && break
    sleep 0.1
done
port=$(sed -n 's/^port //p' "$work/server.out")
moving_port=$(sed -n 's/^port //p' "$work/moving.out")

source "$root/tests/e2e/settings.sh"

median() { sort -n | awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}'; }

# measure NAME HOSTS_LINES: starts the program with that hosts file, waits for row 4's list to
# hold every entry, opens row 1's list RUNS times; prints NAME, the entries, the two medians.
measure() {
    local name=$1 dir=$work/$1 pid win entries=0 maps=() shows=() line
    mkdir "$dir"
    printf '%s' "$2" >"$dir/hosts"
    chmod 600 "$dir/hosts"
    write_settings "$dir/monitor.dat" 17=" 1"
    (cd "$dir" && QT_LOGGING_RULES="vistrel.shown.info=true" \
        QT_MESSAGE_PATTERN='%{time process} %{message}' exec "$program") \
        >"$dir/out" 2>"$dir/err" &
    pid=$!
    started+=("$pid")
    win=""
    for _ in $(seq 150); do
        win=$(xdotool search --onlyvisible --pid "$pid" --name '^Vistrel$' 2>/dev/null | head -1) && [ -n "$win" ] && break
        sleep 0.1
    done
    [ -n "$win" ] || { echo "$0: no window" >&2; cat "$dir/err" >&2; exit 1; }
    # Filled: row 4's list offers as many entries as the hosts file brings, plus the local.
    for _ in $(seq 300); do
        entries=$(grep 'Drive 4.* offers' "$dir/err" | tail -1 | awk -F'\t' '{print NF - 1}')
        [ "${entries:-0}" -ge "$3" ] && break
        sleep 0.1
    done
    sleep 1
    xdotool windowactivate --sync "$win" >/dev/null 2>&1 || true
    for _ in $(seq "$runs"); do
        line=$("$probe" 10 -- xdotool key alt+Down)
        maps+=("$(sed -E 's/.*map_ms=([0-9.]+).*/\1/' <<<"$line")")
        shows+=("$(sed -E 's/.*shown_ms=([0-9.]+).*/\1/' <<<"$line")")
        sleep 0.5
    done
    printf '%-10s %8d %10s %12s\n' "$name" "$entries" "$(printf '%s\n' "${maps[@]}" | median)" \
        "$(printf '%s\n' "${shows[@]}" | median)"
    if [ "$name" = fleet ]; then
        # The refill: the moving machine's answer gains a drive; the four lists are refilled
        # one after another, each logging its entries when it is done.
        local before
        before=$(grep -c 'offers' "$dir/err")
        sed 's|"/m"|"/n"|; s|/dev/m|/dev/n|' "$work/moving" >"$work/n"
        cat "$work/n" >>"$work/moving"
        for _ in $(seq 100); do
            [ "$(grep -c 'offers' "$dir/err")" -ge $((before + 4)) ] && break
            sleep 0.1
        done
        sleep 0.5
        refill=$(grep 'offers' "$dir/err" | tail -4 | awk '{print $1}' |
            awk 'NR == 1 {a = $1} NR == 4 {printf "%.1f", ($1 - a) * 1000 / 3}')
        echo "refill of one list (${entries} entries, between rows 1 and 4): ${refill} ms"
        unchanged=$(grep -c 'offers' "$dir/err")
        sleep 4
        echo "lists refilled in 4 s with nothing changed: $(( $(grep -c 'offers' "$dir/err") - unchanged ))"
        if [ -n "$shot" ]; then
            # The open list after typing a machine's drive: it has jumped there.
            xdotool key alt+Down
            sleep 1
            xdotool type --delay 30 "fleet-07:/srv/data4"
            sleep 0.5
            import -window root "$shot"
            xdotool key Escape
        fi
    fi
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
}

fleet_lines=""
for i in $(seq "$hosts" -1 1); do
    fleet_lines+=$(printf 'fleet-%02d http://127.0.0.1:%s/fleet/%d' "$i" "$port" $((per_host - 2)))$'\n'
done
fleet_lines+="moving http://127.0.0.1:$moving_port/metrics"$'\n'
printf '%-10s %8s %10s %12s\n' list entries map_ms shown_ms
measure local "" 1
measure fleet "$fleet_lines" $((hosts * per_host + 1))
