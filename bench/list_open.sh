#!/usr/bin/env bash
# The drive lists with a fleet: how long row 1's list takes to open, from the key that opens it
# to the popup mapped and painted (bench/probe/popup_probe), with the local drives alone and
# with HOSTS machines of PER_HOST drives each (tests/e2e/answer_server.py stands for their
# exporters); and how long the refill of the four lists takes when one machine's drives change.
# With --server, the fleet comes through a Prometheus server instead (Debian's, 1 s scrapes):
# one node exporter with 200 tmpfs mounts in a private mount and PID namespace, scraped as 50
# machines (50 targets on its address, each with an instance label of its own), 10,000 of the
# list's entries, as tests/e2e/server_fleet_test.sh builds it; that needs root,
# prometheus-node-exporter and prometheus. The program runs under an Xvfb + openbox of its own.
# Medians of RUNS openings.
#
#     bench/list_open.sh [--hosts 20] [--per-host 500] [--runs 5] [--shot FILE.png] [--server]
#
# --shot: a picture of the screen with the open list after typing "fleet-07:/srv/data4" in it.
# Needs the bench preset built (build/bench/vistrel, build/bench/bench/popup_probe), Xvfb,
# openbox, xdotool, x11-utils; --shot needs ImageMagick's import.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
hosts=20 per_host=500 runs=5 shot="" server=0
while [ $# -gt 0 ]; do
    case $1 in
    --hosts) hosts=$2; shift 2 ;;
    --per-host) per_host=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    --shot) shot=$2; shift 2 ;;
    --server) server=1; shift ;;
    *) echo "usage: $0 [--hosts N] [--per-host N] [--runs N] [--shot FILE.png] [--server]" >&2; exit 2 ;;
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
    if [ "$name" = fleet ] && [ "$server" = 0 ]; then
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
    fi
    if [ "$name" = fleet ]; then
        unchanged=$(grep -c 'offers' "$dir/err")
        sleep 4
        echo "lists refilled in 4 s with nothing changed: $(( $(grep -c 'offers' "$dir/err") - unchanged ))"
        if [ -n "$shot" ]; then
            # The open list after typing a machine's drive: it has jumped there.
            xdotool key alt+Down
            sleep 1
            xdotool type --delay 30 "$shot_entry"
            sleep 0.5
            import -window root "$shot"
            xdotool key Escape
        fi
    fi
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
}

free_port() {
    python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

# The server's fleet: the exporter (PID 1 of a namespace of its own, with the 200 mounts) and
# the server scraping it as m-01:9100 to m-50:9100; returns once the server lists them all.
start_server_fleet() {
    local exporter_port server_port outer
    for tool in prometheus prometheus-node-exporter unshare; do
        command -v "$tool" >/dev/null || { echo "$0: $tool is missing" >&2; exit 2; }
    done
    exporter_port=$(free_port)
    unshare -m -p -f --kill-child --mount-proc --propagation private sh -c '
        mount -t tmpfs -o size=1m fleet /srv && mkdir /srv/f || exit 1
        for i in $(seq -w 0 199); do
            mkdir /srv/f/d$i && mount -t tmpfs -o size=1m fleet /srv/f/d$i || exit 1
        done
        exec prometheus-node-exporter --collector.disable-defaults --collector.filesystem \
            --web.listen-address="127.0.0.1:$1"' sh "$exporter_port" >"$work/exporter.log" 2>&1 &
    outer=$!
    started+=("$outer")
    for _ in $(seq 100); do pgrep -P "$outer" >/dev/null && break; sleep 0.1; done
    started+=("$(pgrep -P "$outer")") # the exporter itself: unshare passes no signal on to it
    server_port=$(free_port)
    {
        printf 'global:\n  scrape_interval: 1s\n  scrape_timeout: 900ms\nscrape_configs:\n'
        printf '  - job_name: fleet\n    params: {"collect[]": [filesystem]}\n    static_configs:\n'
        for m in $(seq -w 1 50); do
            printf '      - targets: ["127.0.0.1:%s"]\n        labels: {instance: "m-%s:9100"}\n' \
                "$exporter_port" "$m"
        done
    } >"$work/prometheus.yml"
    prometheus --config.file="$work/prometheus.yml" --storage.tsdb.path="$work/tsdb" \
        --web.listen-address="127.0.0.1:$server_port" >"$work/prometheus.log" 2>&1 &
    started+=("$!")
    python3 - "$server_port" <<'PY' || { echo "$0: the server does not list the fleet" >&2; tail "$work/prometheus.log" >&2; exit 1; }
import sys, time, urllib.parse, urllib.request
query = urllib.parse.urlencode({"query": 'count(node_filesystem_size_bytes{mountpoint=~"/srv/f/.*"})'})
for _ in range(300):
    try:
        if b'"10000"' in urllib.request.urlopen("http://127.0.0.1:%s/api/v1/query?%s" % (sys.argv[1], query), timeout=1).read():
            sys.exit(0)
    except OSError:
        pass
    time.sleep(0.1)
sys.exit(1)
PY
    server_line="* http://127.0.0.1:$server_port"$'\n'
}

printf '%-10s %8s %10s %12s\n' list entries map_ms shown_ms
if [ "$server" = 1 ]; then
    start_server_fleet
    shot_entry="m-37:/srv/f/d137"
    measure local "" 1
    measure fleet "$server_line" 10001
    exit 0
fi
fleet_lines=""
for i in $(seq "$hosts" -1 1); do
    fleet_lines+=$(printf 'fleet-%02d http://127.0.0.1:%s/fleet/%d' "$i" "$port" $((per_host - 2)))$'\n'
done
fleet_lines+="moving http://127.0.0.1:$moving_port/metrics"$'\n'
shot_entry="fleet-07:/srv/data4"
measure local "" 1
measure fleet "$fleet_lines" $((hosts * per_host + 1))
