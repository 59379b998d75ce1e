#!/usr/bin/env bash
# Time left from a Prometheus server's history: the server (see prometheus_server.sh) starts
# with six hours of a steady fill of web-01's /srv/media already in its database, backfilled with
# `promtool tsdb create-blocks-from openmetrics` under the labels of the live series. The row
# says the time left that history gives at once, within a sample of its first figures (the live
# figures stand still, so no estimate of the row's own could say anything).
source "$(dirname "$0")/lib.sh" "$@"
source "$(dirname "$0")/remote_exporter.sh"
source "$(dirname "$0")/prometheus_server.sh"
need_tools promtool

start_x
start_a11y
add_machine web-01:9100
in_machine web-01:9100 sh -c 'head -c 1048576 /dev/zero >/srv/media/a'

# The live series' labels, as the exporter gives them, and its available bytes now.
line=$(python3 - "${MACHINE_PORT[web-01:9100]}" <<'PY'
import sys, urllib.request
body = urllib.request.urlopen("http://127.0.0.1:%s/metrics" % sys.argv[1], timeout=2).read()
for line in body.decode().splitlines():
    if line.startswith("node_filesystem_avail_bytes{") and 'mountpoint="/srv/media"' in line:
        print(line)
PY
)
labels=${line#node_filesystem_avail_bytes\{}
labels=${labels%\}*}
available=$(machine_df web-01:9100 avail /srv/media)
# Six hours that took 768 KiB at a steady pace, ending 15 s ago at today's figure: what is
# left goes at that pace in 9 MiB / (768 KiB / 6 h) = 3 days.
python3 - "$labels" "$available" >"$E2E_ROOT/history.om" <<'PY'
import sys, time
labels, available = sys.argv[1], int(sys.argv[2])
now = int(time.time())
print("# TYPE node_filesystem_avail_bytes gauge")
for t in range(now - 6 * 3600, now - 14, 15):
    value = available + 786432 * (now - 15 - t) / (6 * 3600 - 15)
    print('node_filesystem_avail_bytes{%s,instance="web-01:9100",job="web-01:9100"} %.0f %d'
          % (labels, value, t))
print("# EOF")
PY
promtool tsdb create-blocks-from openmetrics "$E2E_ROOT/history.om" "$E2E_ROOT/tsdb" \
    >"$E2E_ROOT/promtool.log" 2>&1 || { echo "FAIL - promtool"; cat "$E2E_ROOT/promtool.log"; exit 1; }
start_server

tree_ready() { [ -n "$(a11y row4.bar 2>/dev/null)" ]; }
row_has() { a11y row1.desc 2>/dev/null | grep -qF -- "$1"; }

dir=$(new_dir history)
printf '* http://127.0.0.1:%s\n' "$SERVER_PORT" >"$dir/hosts"
write_settings "$dir/monitor.dat" 2="web-01:/srv/media" 17=" 1"
start_vistrel "$dir"
win=$(main_window "$VPID") || { echo "FAIL - no main window"; cat "$VERR"; exit 1; }
wait_for 10 tree_ready || { echo "FAIL - the window is not in the accessibility tree"; exit 1; }
wait_scraped

check "row 1 shows web-01's figures" wait_for 10 row_has "9.00 MiB available to you"
check "the time left comes from the history within a sample" wait_for 1 row_has "full in about 3 days"

close_main "$VPID" "$win"
expect "the close ends the program" "$STATUS" 0
expect "nothing on stderr" "$(cat "$VERR")" ""
finish
