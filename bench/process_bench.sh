#!/usr/bin/env bash
# The whole program beside the yardstick (a minimal Qt window with the same widgets), each
# under its own Xvfb + openbox, all at once so that they share the machine's moment. For each
# memory interval the program reads it from monitor.dat (record 16) in a fresh directory; the
# yardstick takes it from its command line, once reading /proc/meminfo bare (open + read +
# close per figure) and once kept open (as the program does).
#
#     bench/process_bench.sh [--warmup S] [--window S] [--repeats N] [--intervals "500 25 1"]
#
# Prints one table of medians over the repeats: CPU % (one core = 100 %) over the window,
# resident size (VmRSS) at its end and the time from exec to the window being mapped.
# The build is taken from $VISTREL_BENCH_BUILD (default build/bench), built beforehand.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${VISTREL_BENCH_BUILD:-$root/build/bench}
warmup=3
window=12
repeats=5
intervals="500 25 1"
while [ $# -gt 0 ]; do
    case $1 in
        --warmup) warmup=$2; shift 2 ;;
        --window) window=$2; shift 2 ;;
        --repeats) repeats=$2; shift 2 ;;
        --intervals) intervals=$2; shift 2 ;;
        -h | --help) sed -n '2,12p' "$0"; exit 0 ;;
        *) echo "process_bench.sh: unknown argument $1" >&2; exit 2 ;;
    esac
done

program=$build/vistrel
yardstick=$build/bench/yardstick/yardstick
probe=$build/bench/process_probe
for exe in "$program" "$yardstick" "$probe"; do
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

subjects="program yardstick yardstick-pread"
for s in $subjects; do
    start_display "$s"
done

# measure SUBJECT INTERVAL REPEAT: one probe run; its key=value line goes to a result file.
measure() {
    local s=$1 ms=$2 r=$3 dir=$work/run-$1-$2-$3
    mkdir -p "$dir"
    local cmd
    case $s in
        program) write_settings "$dir/monitor.dat" "16= $ms"; cmd=("$program") ;;
        yardstick) cmd=("$yardstick" "$ms" open) ;;
        yardstick-pread) cmd=("$yardstick" "$ms" pread) ;;
    esac
    (cd "$dir" && DISPLAY=${display_of[$s]} "$probe" --warmup "$warmup" --window "$window" \
        --server "${server_of[$s]}" -- "${cmd[@]}" >"$dir/result" 2>"$dir/log") ||
        { echo "process_bench.sh: $s at $ms ms failed:" >&2; cat "$dir/log" >&2; return 1; }
}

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

# median SUBJECT INTERVAL KEY
median() {
    cat "$work"/run-"$1"-"$2"-*/result | tr ' ' '\n' | sed -n "s/^$3=//p" | sort -g |
        awk '{ v[NR] = $1 } END { if (NR == 0) print "nan"; else if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

printf '\nwhole process, medians of %s runs (%s s window after %s s warm-up); yardstick: bare reads, (kept open) as the program reads\n' \
    "$repeats" "$window" "$warmup"
printf '%-8s | %-11s | %-11s | %-6s | %-11s | %-6s | %-9s | %-9s | %-8s | %-8s | %-8s | %-6s\n' \
    interval "program CPU" "yard CPU" ratio "(kept open)" ratio "prog RSS" "yard RSS" diff \
    "prog map" "yard map" ratio
missed=0
for ms in $intervals; do
    pc=$(median program "$ms" cpu_pct)
    yc=$(median yardstick "$ms" cpu_pct)
    kc=$(median yardstick-pread "$ms" cpu_pct)
    pr=$(median program "$ms" rss_kb)
    yr=$(median yardstick "$ms" rss_kb)
    pm=$(median program "$ms" map_ms)
    ym=$(median yardstick "$ms" map_ms)
    line=$(awk -v ms="$ms" -v pc="$pc" -v yc="$yc" -v kc="$kc" -v pr="$pr" -v yr="$yr" \
        -v pm="$pm" -v ym="$ym" 'BEGIN {
            cr = pc / yc; kr = pc / kc; d = (pr - yr) / 1024; mr = pm / ym
            miss = (cr > 1.1) + (d > 3) + (mr > 1.5)
            printf "%-8s | %9.3f %% | %9.3f %% | %5.2f%s | %9.3f %% | %5.2f  | %6.1f MB | %6.1f MB | %+5.1f MB%s| %5.0f ms | %5.0f ms | %4.2f%s\n",
                ms " ms", pc, yc, cr, (cr > 1.1 ? "!" : " "), kc, kr, pr / 1024, yr / 1024, d,
                (d > 3 ? "!" : " "), pm, ym, mr, (mr > 1.5 ? "!" : " ")
            exit miss }') || missed=$((missed + 1))
    echo "$line"
done
echo "targets: program CPU <= 1.1 x yardstick, RSS <= yardstick + 3 MB, map <= 1.5 x yardstick; ! marks a miss"

printf '\ndetails (medians): CPU of the X server drawing each window; resident parts; utime+stime check\n'
printf '%-8s %-16s %10s %10s %9s %9s %10s\n' interval subject "X srv CPU" "stat CPU" "anon MB" "file MB" "threads"
for ms in $intervals; do
    for s in $subjects; do
        awk -v ms="$ms" -v s="$s" -v x="$(median "$s" "$ms" server_cpu_pct)" \
            -v st="$(median "$s" "$ms" stat_cpu_pct)" -v a="$(median "$s" "$ms" anon_kb)" \
            -v f="$(median "$s" "$ms" file_kb)" -v t="$(median "$s" "$ms" threads)" \
            'BEGIN { printf "%-8s %-16s %8.3f %% %8.3f %% %9.1f %9.1f %10d\n", ms " ms", s, x, st, a / 1024, f / 1024, t }'
    done
done
[ "$missed" -eq 0 ] || echo "process_bench.sh: $missed interval(s) miss a target" >&2
exit 0
