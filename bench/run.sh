#!/usr/bin/env bash
# The one command for the benchmarks: builds the bench preset (Release, the program, the
# yardstick, the probe and the core benchmark), runs the core benchmark and then the
# whole-process script, and prints both tables.
#
#     bench/run.sh [process_bench.sh options: --warmup S --window S --repeats N --intervals "..."]
#
# Options for the core benchmark (Google Benchmark's own) go in $CORE_BENCH_ARGS,
# e.g. CORE_BENCH_ARGS=--benchmark_filter=Memory bench/run.sh
set -euo pipefail
cd "$(dirname "$0")/.."

cmake --preset bench >/dev/null
cmake --build --preset bench

echo
echo "== core benchmark (build/bench/bench/core_bench)"
# shellcheck disable=SC2086 # the arguments are meant to split
build/bench/bench/core_bench ${CORE_BENCH_ARGS:-}

echo
echo "== whole process (bench/process_bench.sh)"
bench/process_bench.sh "$@"
