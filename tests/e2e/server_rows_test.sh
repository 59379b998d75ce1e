#!/usr/bin/env bash
# Rows on the machines of a Prometheus server (Debian's, started here with 1 s scrapes over
# node exporters of the test's own; see prometheus_server.sh), read as a screen reader would:
#  1. The lists offer every machine the server scrapes, by the host part of its instance, by the
#     whole label where two share one; an exporter line of the hosts file wins for its name.
#  2. The rows show each machine's figures exactly as df counts them there; one query a tick for
#     all of them; a machine scraped every 3 s says "as of" its scrape's time.
source "$(dirname "$0")/lib.sh" "$@"
source "$(dirname "$0")/remote_exporter.sh"
source "$(dirname "$0")/prometheus_server.sh"

start_x
start_a11y
add_machine web-01:9100
add_machine web-02:9100
add_machine db:9100
add_machine db:9200 3s
in_machine web-01:9100 sh -c 'head -c 1048576 /dev/zero >/srv/media/a'
in_machine db:9200 sh -c 'head -c 2097152 /dev/zero >/srv/b'
start_server
# Every machine scraped before the program asks: a listing of part of them would name db:9100
# by its host part until the next one.
wait_scraped

tree_ready() { [ -n "$(a11y row4.bar 2>/dev/null)" ]; }
row_is() { [ "$(a11y "row$1.$2" 2>/dev/null | tr -d ,)" = "$3" ]; }
row_has() { a11y "row$1.$2" 2>/dev/null | grep -qF -- "$3"; }
has_entry() { a11y row1.items 2>/dev/null | tr '|' '\n' | grep -qx -- "$1"; }

dir=$(new_dir server)
printf '*      http://127.0.0.1:%s\nweb-02 http://127.0.0.1:%s/metrics\n' "$SERVER_PORT" \
    "${MACHINE_PORT[web-02:9100]}" >"$dir/hosts"
write_settings "$dir/monitor.dat" 2="web-01:/srv/media" 3="db:9200:/srv" 4="db:9100:/srv" 17=" 1"
start_vistrel "$dir"
win=$(main_window "$VPID") || { echo "FAIL - no main window"; cat "$VERR"; exit 1; }
wait_for 10 tree_ready || { echo "FAIL - the window is not in the accessibility tree"; exit 1; }

# --- 1. the lists -----------------------------------------------------------------------------
check "the list offers the server's machines" wait_for 10 has_entry "db:9100:/srv/media"
check "... and the exporter line's" wait_for 5 has_entry "web-02:/srv/media"
items=$(a11y row1.items | tr '|' '\n')
for entry in web-01:/srv web-01:/srv/media db:9100:/srv/media db:9200:/srv/media; do
    expect "the list offers $entry" "$(grep -cx -- "$entry" <<<"$items")" 1
done
expect "web-02 once, its exporter line's" "$(grep -cx 'web-02:/srv/media' <<<"$items")" 1
expect "no machine by a shared host part" "$(grep -c '^db:/' <<<"$items")" 0
expect "nothing of the machines' /proc or /sys" "$(grep -cE ':/(proc|sys|dev|run)(/|$)' <<<"$items")" 0

# --- 2. the figures -----------------------------------------------------------------------------
used=$(machine_df web-01:9100 used /srv/media)
check "row 1 shows web-01's used bytes ($used)" wait_for 10 row_is 1 used "$used"
expect "row 1's total is its size" "$(a11y row1.total | tr -d ,)" "$(machine_df web-01:9100 size /srv/media)"
check "row 1's words say what is available" row_has 1 desc "9.00 MiB available to you"
used=$(machine_df db:9200 used /srv)
check "row 2 shows db:9200's used bytes ($used)" wait_for 10 row_is 2 used "$used"
check "row 3 shows db:9100's" wait_for 10 row_is 3 used "$(machine_df db:9100 used /srv)"
before=$(rows_queries)
sleep 3
after=$(rows_queries)
echo "rows' queries in 3 s at a 1 s disk interval: $((after - before))"
check "one query a tick for the three rows" test $((after - before)) -ge 2 -a $((after - before)) -le 4
check "db:9200, scraped every 3 s, says as of when" wait_for 10 row_has 2 desc "as of "
in_machine web-01:9100 sh -c 'head -c 3145728 /dev/zero >/srv/media/b'
used=$(machine_df web-01:9100 used /srv/media)
check "a fill shows within a scrape and a tick ($used)" wait_for 5 row_is 1 used "$used"

close_main "$VPID" "$win"
expect "the close ends the program" "$STATUS" 0
expect "row 2's record holds the machine's whole label" "$(record "$dir/monitor.dat" 3)" "db:9200:/srv"
expect "nothing on stderr" "$(cat "$VERR")" ""
finish
