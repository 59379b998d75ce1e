#!/usr/bin/env bash
# Rows on the machines of a Prometheus server (Debian's, started here with 1 s scrapes over
# node exporters of the test's own; see prometheus_server.sh), read as a screen reader would:
#  1. A stopped exporter (SIGSTOP: up == 0) makes its row n/a, "web-01 is down (the server
#     cannot reach it)", the others keep their figures, and they come back when it goes on.
#  2. A stopped server: every row on it n/a, "not responding"; ended: "connection refused".
source "$(dirname "$0")/lib.sh" "$@"
source "$(dirname "$0")/remote_exporter.sh"
source "$(dirname "$0")/prometheus_server.sh"

start_x
start_a11y
add_machine web-01:9100
add_machine db:9100
in_machine web-01:9100 sh -c 'head -c 1048576 /dev/zero >/srv/media/a'
start_server

tree_ready() { [ -n "$(a11y row4.bar 2>/dev/null)" ]; }
row_is() { [ "$(a11y "row$1.$2" 2>/dev/null | tr -d ,)" = "$3" ]; }
row_has() { a11y "row$1.$2" 2>/dev/null | grep -qF -- "$3"; }

dir=$(new_dir server)
printf '* http://127.0.0.1:%s\n' "$SERVER_PORT" >"$dir/hosts"
write_settings "$dir/monitor.dat" 2="web-01:/srv/media" 4="db:/srv" 17=" 1"
start_vistrel "$dir"
win=$(main_window "$VPID") || { echo "FAIL - no main window"; cat "$VERR"; exit 1; }
wait_for 10 tree_ready || { echo "FAIL - the window is not in the accessibility tree"; exit 1; }
wait_scraped

used=$(machine_df web-01:9100 used /srv/media)
check "row 1 shows web-01's used bytes ($used)" wait_for 10 row_is 1 used "$used"
check "row 3 shows db's" wait_for 10 row_is 3 used "$(machine_df db:9100 used /srv)"

# --- 1. a machine the server cannot reach -------------------------------------------------------
kill -STOP "${MACHINE_PID[web-01:9100]}"
check "a stopped exporter makes its row n/a" wait_for 8 row_is 1 used "n/a"
check "... with 'web-01 is down' in its words" \
    row_has 1 desc "web-01 is down (the server cannot reach it)"
check "the other rows keep their figures" row_is 3 used "$(machine_df db:9100 used /srv)"
kill -CONT "${MACHINE_PID[web-01:9100]}"
check "the figures come back when it answers" wait_for 8 row_is 1 used "$used"

# --- 2. the server stopped, then ended ---------------------------------------------------------
kill -STOP "$SERVER_PID"
check "a stopped server makes its rows n/a" wait_for 8 row_is 1 used "n/a"
check "... 'not responding'" wait_for 2 row_has 1 desc "not responding"
check "... every row on it" wait_for 2 row_has 3 desc "not responding"
kill -CONT "$SERVER_PID"
check "the figures come back when it answers" wait_for 8 row_is 1 used "$used"
kill "$SERVER_PID"
check "an ended server: connection refused" wait_for 8 row_has 1 desc "connection refused"
expect "its figures read n/a" "$(a11y row1.used)" "n/a"

close_main "$VPID" "$win"
expect "the close ends the program" "$STATUS" 0
expect "nothing on stderr" "$(cat "$VERR")" ""
finish
