#!/usr/bin/env bash
# Runs a cross-built test program under Wine. On a loaded machine Wine now and then fails to
# start a program at all: a non-zero status within milliseconds and not one byte of output,
# before the program's own code has run. Such a start is tried again, at most twice; a program
# that printed anything keeps its status and its output.
set -u
out=$(mktemp) err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT
for attempt in 1 2 3; do
    "$@" >"$out" 2>"$err"
    status=$?
    if [ "$status" -eq 0 ] || [ -s "$out" ] || [ -s "$err" ] || [ "$attempt" -eq 3 ]; then
        break
    fi
    echo "wine-run: Wine started nothing (status $status); trying again" >&2
done
cat "$out"
cat "$err" >&2
exit "$status"
