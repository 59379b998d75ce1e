#!/usr/bin/env bash
# The whole program beside the yardstick (a minimal Qt window with the same widgets doing the
# same reading) and the floor (a headless loop that only reads /proc/meminfo once per tick),
# the two windows each under their own Xvfb + openbox, all at once so that they share the
# machine's moment. For each memory interval the program reads it from monitor.dat (record 16)
# in a fresh directory; the yardstick and the floor take it from their command line.
#
#     bench/process_bench.sh [--warmup S] [--window S] [--repeats N] [--intervals "500 25 1"]
#                            [--baseline PROGRAM] [--remote-window S] [--remote-only]
#
# --baseline runs another build of the program beside them, the same way (say, one of the
# last release), so that before and after are measured in the same moments.
# Prints CPU % (one core = 100 %) over the window for each interval, and over all runs the
# process's own memory (Private_Dirty), the resident size and the time from exec to the window
# being mapped; medians over the runs. The build is taken from $VISTREL_BENCH_BUILD (default
# build/bench), built beforehand.
# Then the remote case: the program with four rows on another machine (Debian's node exporter
# on 127.0.0.1, in a private mount and PID namespace with tmpfs mounts of its own) beside the
# program with four local rows, and the program with the same four rows through a Prometheus
# server (Debian's, scraping that exporter every second), all three at a 1 s disk interval,
# --repeats times over a window of --remote-window seconds (default 30; 0 leaves the case out);
# skipped with a message where the exporter or the namespaces cannot be had, the server's rows
# where Prometheus cannot. --remote-only runs that case alone.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${VISTREL_BENCH_BUILD:-$root/build/bench}
warmup=3
window=12
repeats=5
intervals="500 25 1"
baseline=
remote_window=30
remote_only=0
while [ $# -gt 0 ]; do
    case $1 in
        --warmup) warmup=$2; shift 2 ;;
        --window) window=$2; shift 2 ;;
        --repeats) repeats=$2; shift 2 ;;
        --intervals) intervals=$2; shift 2 ;;
        --baseline) baseline=$(readlink -f "$2"); shift 2 ;;
        --remote-window) remote_window=$2; shift 2 ;;
        --remote-only) remote_only=1; shift ;;
        -h | --help) sed -n '2,23p' "$0"; exit 0 ;;
        *) echo "process_bench.sh: unknown argument $1" >&2; exit 2 ;;
    esac
done

program=$build/vistrel
yardstick=$build/bench/yardstick/yardstick
probe=$build/bench/process_probe
floor=$build/bench/meminfo_floor
for exe in "$program" "$yardstick" "$probe" "$floor" ${baseline:+"$baseline"}; do
    if [ ! -x "$exe" ]; then
        echo "process_bench.sh: $exe is missing; build the bench preset first (bench/run.sh does)" >&2
        exit 1
    fi
done
for tool in Xvfb openbox xdpyinfo xprop; do
    command -v "$tool" >/dev/null || { echo "process_bench.sh: $tool is needed" >&2; exit 1; }
done

work=$(mktemp -d /tmp/vistrel-process-bench.XXXXXX)
started=()
cleanup() {
    for pid in "${started[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# Identical surroundings for every process measured.
mkdir -m 700 "$work/xdg"
export XDG_RUNTIME_DIR=$work/xdg
unset QT_QPA_PLATFORM SESSION_MANAGER

# Starts Xvfb and openbox on the first free display from 90 on; sets display_of[$1] and
# server_of[$1] (the Xvfb's pid, whose CPU the probe reports beside the client's).
declare -A display_of server_of
next_display=90
start_display() {
    local name=$1 n pid
    while :; do
        n=$next_display
        next_display=$((n + 1))
        if [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; then
            continue
        fi
        Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp -noreset >"$work/xvfb-$n.log" 2>&1 &
        pid=$!
        started+=("$pid")
        for _ in $(seq 100); do
            xdpyinfo -display ":$n" >/dev/null 2>&1 && break
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.1
        done
        if xdpyinfo -display ":$n" >/dev/null 2>&1; then
            break
        fi
        kill "$pid" 2>/dev/null || true # taken meanwhile or failed: try the next one
    done
    DISPLAY=":$n" openbox --sm-disable >"$work/openbox-$n.log" 2>&1 &
    started+=("$!")
    for _ in $(seq 100); do
        xprop -display ":$n" -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
        sleep 0.1
    done
    display_of[$name]=":$n"
    server_of[$name]=$pid
}

# monitor.dat is written as the end-to-end tests write it: the default records 2 to 17, here
# with the memory interval in record 16.
source "$root/tests/e2e/settings.sh"

# A binary just built has its pages still dirty in the page cache until they are written back,
# and they would count as the process's own memory.
sync

# rows_files SUBJECT DIR INTERVAL: the files of the remote case's subjects, at that disk
# interval: four local rows ("/"); four on the exporter's machine, by its own hosts line
# (remote) or through the Prometheus server (server), which scrapes it as nas:9100.
rows_files() {
    local rows=(2="nas:/" 3="nas:/srv" 4="nas:/srv/media" 5="nas:/srv/backup")
    case $1 in
        local) write_settings "$2/monitor.dat" "17= $(($3 / 1000))" ;;
        remote)
            write_settings "$2/monitor.dat" "${rows[@]}" "17= $(($3 / 1000))"
            printf 'nas http://127.0.0.1:%s/metrics\n' "$exporter_port" >"$2/hosts"
            ;;
        server)
            write_settings "$2/monitor.dat" "${rows[@]}" "17= $(($3 / 1000))"
            printf '* http://127.0.0.1:%s\n' "$server_port" >"$2/hosts"
            ;;
    esac
}

# measure SUBJECT INTERVAL REPEAT: one probe run; its key=value line goes to a result file. The
# INTERVAL is the memory one but for the remote case's subjects (local, remote, server): their
# disk interval.
measure() {
    local s=$1 ms=$2 r=$3 dir=$work/run-$1-$2-$3
    mkdir -p "$dir"
    local cmd probe_args=(--warmup "$warmup" --window "${run_window:-$window}")
    case $s in
        program) write_settings "$dir/monitor.dat" "16= $ms"; cmd=("$program") ;;
        local | remote | server) rows_files "$s" "$dir" "$ms"; cmd=("$program") ;;
        baseline) write_settings "$dir/monitor.dat" "16= $ms"; cmd=("$baseline") ;;
        yardstick) cmd=("$yardstick" "$ms" pread) ;;
        floor) cmd=("$floor" "$ms"); probe_args+=(--headless) ;;
    esac
    if [ "$s" != floor ]; then
        probe_args+=(--server "${server_of[$s]}")
    fi
    (cd "$dir" && DISPLAY=${display_of[$s]:-} "$probe" "${probe_args[@]}" -- "${cmd[@]}" \
        >"$dir/result" 2>"$dir/log") ||
        { echo "process_bench.sh: $s at $ms ms failed:" >&2; cat "$dir/log" >&2; return 1; }
}

# median SUBJECT INTERVAL KEY (INTERVAL * for all runs of the subject)
median() {
    cat "$work"/run-"$1"-$2-*/result | tr ' ' '\n' | sed -n "s/^$3=//p" | sort -g |
        awk '{ v[NR] = $1 } END { if (NR == 0) print "nan"; else if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

missed=0
# target TEXT FIGURE UNIT PASSED(1/0): one line of the targets' table; a miss is counted.
target() {
    local mark=ok
    if [ "$4" != 1 ]; then
        mark=MISS
        missed=$((missed + 1))
    fi
    printf '  %-44s %7s %-3s %s\n' "$1" "$2" "$3" "$mark"
}

# The memory rates: the program beside the yardstick and the floor at each interval.
memory_case() {
    local windowed="program yardstick${baseline:+ baseline}" s ms r pid pids
    local subjects="$windowed floor"
    for s in $windowed; do
        start_display "$s"
    done
    echo "process bench: intervals $intervals ms, ${warmup} s warm-up, ${window} s window, $repeats repeats" >&2
    for ms in $intervals; do
        for r in $(seq "$repeats"); do
            echo "  $ms ms, run $r of $repeats" >&2
            pids=()
            for s in $subjects; do
                measure "$s" "$ms" "$r" &
                pids+=("$!")
            done
            for pid in "${pids[@]}"; do
                wait "$pid"
            done
        done
    done

    printf '\nCPU, medians of %s runs (%s s window after %s s warm-up), one core = 100 %%\n' \
        "$repeats" "$window" "$warmup"
    printf '%-8s | %-11s | %-11s | %-8s | %-11s | %-8s' interval "program" "floor" "ratio" \
        "yardstick" "ratio"
    [ -n "$baseline" ] && printf ' | %-11s | %-8s' baseline ratio
    printf '\n'
    for ms in $intervals; do
        pc=$(median program "$ms" cpu_pct)
        fc=$(median floor "$ms" cpu_pct)
        yc=$(median yardstick "$ms" cpu_pct)
        awk -v ms="$ms" -v pc="$pc" -v fc="$fc" -v yc="$yc" 'BEGIN {
            printf "%-8s | %9.3f %% | %9.3f %% | %8.2f | %9.3f %% | %8.2f", ms " ms", pc, fc, pc / fc, yc, pc / yc }'
        if [ -n "$baseline" ]; then
            bc=$(median baseline "$ms" cpu_pct)
            awk -v pc="$pc" -v bc="$bc" 'BEGIN { printf " | %9.3f %% | %8.2f", bc, pc / bc }'
        fi
        printf '\n'
    done

    # Memory and start-up do not depend on the interval: medians over all runs of each subject.
    runs=$(($(echo "$intervals" | wc -w) * repeats))
    printf '\nmemory at the end of the window and start-up, medians of all %s runs\n' "$runs"
    printf '%-10s | %-13s | %-9s | %-9s | %-12s | %-12s | %-8s\n' subject "Private_Dirty" RSS "map" \
        "CPU by map" "threads max" "X srv CPU"
    for s in $subjects; do
        awk -v s="$s" -v pd="$(median "$s" '*' private_dirty_kb)" -v rss="$(median "$s" '*' rss_kb)" \
            -v map="$(median "$s" '*' map_ms)" -v mc="$(median "$s" '*' map_cpu_ms)" \
            -v t="$(median "$s" '*' threads_max)" -v x="$(median "$s" '*' server_cpu_pct)" 'BEGIN {
                printf "%-10s | %10.2f MB | %6.1f MB | %s | %s | %12d | %s\n", s, pd / 1024, rss / 1024,
                    (map < 0 ? "      -  " : sprintf("%6.1f ms", map)),
                    (mc < 0 ? "         -  " : sprintf("%9.1f ms", mc)), t,
                    (x < 0 ? "-" : sprintf("%7.3f %%", x)) }'
    done

    cpu1=$(median program 1 cpu_pct)
    floor1=$(median floor 1 cpu_pct)
    pd=$(median program '*' private_dirty_kb)
    ypd=$(median yardstick '*' private_dirty_kb)
    pm=$(median program '*' map_ms)
    ym=$(median yardstick '*' map_ms)
    printf '\ntargets\n'
    case " $intervals " in
        *" 1 "*)
            r=$(awk -v a="$cpu1" -v b="$floor1" 'BEGIN { printf "%.2f", a / b }')
            target "CPU at 1 ms <= 1.3 x the floor's" "$r" x "$(awk -v r="$r" 'BEGIN { print (r <= 1.3) }')"
            ;;
    esac
    d=$(awk -v a="$pd" -v b="$ypd" 'BEGIN { printf "%+.2f", (a - b) / 1024 }')
    target "Private_Dirty <= the yardstick's + 0.5 MB" "$d" MB "$(awk -v d="$d" 'BEGIN { print (d <= 0.5) }')"
    r=$(awk -v a="$pm" -v b="$ym" 'BEGIN { printf "%.2f", a / b }')
    target "start-up <= 1.0 x the yardstick's" "$r" x "$(awk -v r="$r" 'BEGIN { print (r <= 1.0) }')"
    printf '  %-44s %7s x   (the CPU taken by the first map, less disturbed by a busy machine)\n' \
        "  as CPU time:" "$(awk -v a="$(median program '*' map_cpu_ms)" -v b="$(median yardstick '*' map_cpu_ms)" 'BEGIN { printf "%.2f", a / b }')"
    if [ -n "$baseline" ]; then
        for ms in 500 25; do
            case " $intervals " in *" $ms "*) ;; *) continue ;; esac
            r=$(awk -v a="$(median program "$ms" cpu_pct)" -v b="$(median baseline "$ms" cpu_pct)" \
                'BEGIN { printf "%.2f", a / b }')
            target "CPU at $ms ms not above the baseline's" "$r" x "$(awk -v r="$r" 'BEGIN { print (r <= 1.0) }')"
        done
    fi

    printf '\ndetails (medians): CPU from utime+stime (10 ms ticks, a check), resident parts, threads at the end\n'
    printf '%-8s %-10s %10s %9s %9s %8s\n' interval subject "stat CPU" "anon MB" "file MB" threads
    for ms in $intervals; do
        for s in $subjects; do
            awk -v ms="$ms" -v s="$s" -v st="$(median "$s" "$ms" stat_cpu_pct)" \
                -v a="$(median "$s" "$ms" anon_kb)" -v f="$(median "$s" "$ms" file_kb)" \
                -v t="$(median "$s" "$ms" threads)" \
                'BEGIN { printf "%-8s %-10s %8.3f %% %9.1f %9.1f %8d\n", ms " ms", s, st, a / 1024, f / 1024, t }'
        done
    done
}

# shows_figures SUBJECT (remote, server): a program started as the subject's runs are, with its
# log of what it shows, shows figures of the machine in all four rows within 20 s.
shows_figures() {
    local check=$work/check-$1 shown=0 pid
    mkdir -p "$check"
    rows_files "$1" "$check" 1000
    (cd "$check" && DISPLAY=${display_of[$1]} QT_LOGGING_RULES="vistrel.shown.info=true" \
        exec "$program") >/dev/null 2>"$check/log" &
    pid=$!
    started+=("$pid")
    for _ in $(seq 200); do
        shown=$(grep -P '^vistrel.shown: row [1-4]\tnas:/[^\t]*\t[0-9,]+\t' "$check/log" |
            cut -f1 | sort -u | wc -l)
        [ "$shown" -ge 4 ] && break
        sleep 0.1
    done
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    if [ "$shown" -lt 4 ]; then
        echo "process_bench.sh: the $1 rows do not show the machine's figures:" >&2
        cat "$check/log" >&2
        return 1
    fi
}

# start_prometheus: Debian's Prometheus server on a free port of 127.0.0.1, its data in the
# work directory, scraping the exporter every second as instance nas:9100 (the machine "nas" of
# the server's rows); returns once it has scraped it. Sets server_port.
start_prometheus() {
    server_port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
    printf '%s\n' 'global:' '  scrape_interval: 1s' '  scrape_timeout: 900ms' 'scrape_configs:' \
        '  - job_name: node' '    params: {"collect[]": [filesystem]}' '    static_configs:' \
        "      - targets: [\"127.0.0.1:$exporter_port\"]" '        labels: {instance: "nas:9100"}' \
        >"$work/prometheus.yml"
    prometheus --config.file="$work/prometheus.yml" --storage.tsdb.path="$work/tsdb" \
        --web.listen-address="127.0.0.1:$server_port" >"$work/prometheus.log" 2>&1 &
    started+=("$!")
    python3 - "$server_port" <<'PY' 2>/dev/null && return 0
import sys, time, urllib.parse, urllib.request
url = "http://127.0.0.1:%s/api/v1/query?%s" % (sys.argv[1], urllib.parse.urlencode({"query": "up == 1"}))
for _ in range(300):
    try:
        if b'"nas:9100"' in urllib.request.urlopen(url, timeout=1).read():
            sys.exit(0)
    except OSError:
        pass
    time.sleep(0.1)
sys.exit(1)
PY
    echo "process_bench.sh: the Prometheus server does not scrape the exporter:" >&2
    tail -20 "$work/prometheus.log" >&2
    return 1
}

# The remote case: four rows on another machine beside four local rows, and the same four rows
# through a Prometheus server, the programs at a 1 s disk interval and the default memory rate. The other machine is Debian's node exporter on
# 127.0.0.1, started as the end-to-end tests start it (tests/e2e/remote_exporter.sh): in a
# private mount and PID namespace, with tmpfs mounts at /srv, /srv/media and /srv/backup; the
# rows watch those and its root, four filesystems of one machine, so one request a tick (to the
# exporter, or one query to the server).
remote_case() {
    local why="" server_why="" outer exporter s r pid pids subjects
    command -v prometheus >/dev/null || server_why="prometheus is not installed"
    if ! command -v prometheus-node-exporter >/dev/null; then
        why="prometheus-node-exporter is not installed"
    elif ! unshare -m -p -f --mount-proc --propagation private \
        sh -c 'mount -t tmpfs bench /srv' 2>/dev/null; then
        why="no private mount and PID namespace with a tmpfs here (unshare -m -p fails)"
    fi
    if [ -n "$why" ]; then
        printf '\nremote case skipped: %s\n' "$why"
        return 0
    fi
    exporter_port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
    unshare -m -p --kill-child --mount-proc --propagation private sh -c '
        mount -t tmpfs -o size=4m bench-srv /srv && mkdir /srv/media /srv/backup &&
            mount -t tmpfs -o size=10m bench-media /srv/media &&
            mount -t tmpfs -o size=6m bench-backup /srv/backup || exit 1
        exec prometheus-node-exporter --web.listen-address="127.0.0.1:$1"' \
        sh "$exporter_port" >"$work/exporter.log" 2>&1 &
    outer=$!
    started+=("$outer")
    python3 - "$exporter_port" <<'PY' 2>/dev/null || true
import sys, time, urllib.request
for _ in range(100):
    try:
        url = "http://127.0.0.1:%s/metrics?collect[]=filesystem" % sys.argv[1]
        if b'mountpoint="/srv/backup"' in urllib.request.urlopen(url, timeout=1).read():
            break
    except OSError:
        pass
    time.sleep(0.1)
PY
    exporter=$(pgrep -P "$outer" || true)
    if [ -z "$exporter" ]; then
        echo "process_bench.sh: the node exporter did not start:" >&2
        cat "$work/exporter.log" >&2
        return 1
    fi
    started+=("$exporter") # the exporter itself: unshare passes no signal on to it
    subjects="local remote"
    if [ -n "$server_why" ]; then
        printf '\nremote case: the server rows skipped: %s\n' "$server_why"
    else
        start_prometheus || return 1
        subjects+=" server"
    fi
    for s in $subjects; do
        start_display "$s"
    done

    # First, outside the measurement: the four rows show the machine's figures (a row that got
    # no answer would cost less, and the ratio would flatter), read from the window's log of
    # what it shows.
    for s in $subjects; do
        [ "$s" = local ] || shows_figures "$s" || return 1
    done

    echo "remote case: disk interval 1 s, ${warmup} s warm-up, ${remote_window} s window, $repeats repeats" >&2
    for r in $(seq "$repeats"); do
        echo "  run $r of $repeats" >&2
        pids=()
        for s in $subjects; do
            run_window=$remote_window measure "$s" 1000 "$r" &
            pids+=("$!")
        done
        for pid in "${pids[@]}"; do
            wait "$pid"
        done
    done

    local lc rc sc=""
    lc=$(median local 1000 cpu_pct)
    rc=$(median remote 1000 cpu_pct)
    [ -z "$server_why" ] && sc=$(median server 1000 cpu_pct)
    printf '\nremote case: CPU, medians of %s runs (%s s window after %s s warm-up), one core = 100 %%\n' \
        "$repeats" "$remote_window" "$warmup"
    printf '%-22s | %-11s | %-11s | %-8s' "disk interval 1 s" "4 local" "4 remote" ratio
    [ -n "$sc" ] && printf ' | %-11s | %-8s' "4 on server" ratio
    printf '\n'
    awk -v lc="$lc" -v rc="$rc" 'BEGIN { printf "%-22s | %9.3f %% | %9.3f %% | %8.2f", "CPU", lc, rc, rc / lc }'
    [ -n "$sc" ] && awk -v lc="$lc" -v sc="$sc" 'BEGIN { printf " | %9.3f %% | %8.2f", sc, sc / lc }'
    printf '\n'
    awk -v lc="$lc" -v rc="$rc" 'BEGIN { printf "%-22s | %8.2f ms | %8.2f ms |         ", "  CPU per second", lc * 10, rc * 10 }'
    [ -n "$sc" ] && awk -v sc="$sc" 'BEGIN { printf " | %8.2f ms |", sc * 10 }'
    printf '\n'
    awk -v pd="$(median local '*' private_dirty_kb)" -v rpd="$(median remote '*' private_dirty_kb)" \
        'BEGIN { printf "%-22s | %8.2f MB | %8.2f MB |         ", "Private_Dirty", pd / 1024, rpd / 1024 }'
    [ -n "$sc" ] && awk -v spd="$(median server '*' private_dirty_kb)" 'BEGIN { printf " | %8.2f MB |", spd / 1024 }'
    printf '\n'
    printf '\ntargets\n'
    local ratio
    ratio=$(awk -v a="$rc" -v b="$lc" 'BEGIN { printf "%.2f", a / b }')
    target "CPU of 4 remote rows <= 1.5 x 4 local rows" "$ratio" x \
        "$(awk -v r="$ratio" 'BEGIN { print (r <= 1.5) }')"
    if [ -n "$sc" ]; then
        ratio=$(awk -v a="$sc" -v b="$lc" 'BEGIN { printf "%.2f", a / b }')
        target "CPU of 4 server rows <= 1.5 x 4 local rows" "$ratio" x \
            "$(awk -v r="$ratio" 'BEGIN { print (r <= 1.5) }')"
    fi
}

[ "$remote_only" = 1 ] || memory_case
[ "$remote_window" = 0 ] || remote_case
[ "$missed" -eq 0 ] || echo "process_bench.sh: $missed target(s) missed" >&2
exit 0
