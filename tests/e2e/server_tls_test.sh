#!/usr/bin/env bash
# A Prometheus server that serves TLS with a self-signed certificate and asks for a password
# (its --web.config.file), named by a "*" line as an exporter line names an exporter:
#  1. With ca=FILE and the right user and password the rows show their machine's figures.
#  2. The same line with a wrong password: the rows say the server refuses it, n/a.
#  3. The password is nowhere but in the hosts file: not on stderr, in a row's words or in
#     monitor.dat.
source "$(dirname "$0")/lib.sh" "$@"
source "$(dirname "$0")/remote_exporter.sh"
source "$(dirname "$0")/prometheus_server.sh"

tls_web_config "$E2E_ROOT" admin s3cret
start_x
start_a11y
add_machine web-01:9100
SERVER_TLS=1 SERVER_USER=admin:s3cret
start_server --web.config.file="$E2E_ROOT/web.yml"

tree_ready() { [ -n "$(a11y row4.bar 2>/dev/null)" ]; }
row_has() { a11y row1.desc 2>/dev/null | grep -qF -- "$1"; }
used_is() { [ "$(a11y row1.used 2>/dev/null | tr -d ,)" = "$1" ]; }
start_window() { # PASSWORD
    printf '* https://admin:%s@127.0.0.1:%s ca=private-ca.pem\n' "$1" "$SERVER_PORT" >"$dir/hosts"
    chmod 600 "$dir/hosts"
    start_vistrel "$dir"
    win=$(main_window "$VPID") || { echo "FAIL - no main window"; cat "$VERR"; exit 1; }
    wait_for 10 tree_ready || { echo "FAIL - the window is not in the accessibility tree"; exit 1; }
}

dir=$(new_dir tls)
cp "$E2E_ROOT/cert.pem" "$dir/private-ca.pem"
write_settings "$dir/monitor.dat" 2="web-01:/srv/media" 17=" 1"
start_window s3cret
wait_scraped
used=$(machine_df web-01:9100 used /srv/media)
check "ca=FILE and the password give the figures ($used)" wait_for 10 used_is "$used"
expect "the password is not in the row's words" "$(a11y row1.desc | grep -c s3cret)" 0
close_main "$VPID" "$win"
expect "the close ends the program" "$STATUS" 0
expect "stderr is empty" "$(cat "$VERR")" ""

start_window nope
check "a wrong password is refused" wait_for 10 row_has "the user or password is refused"
expect "its figures read n/a" "$(a11y row1.used)" "n/a"
close_main "$VPID" "$win"
expect "monitor.dat has no password" "$(grep -c -e s3cret -e nope "$dir/monitor.dat")" 0
expect "the record holds the machine's drive" "$(record "$dir/monitor.dat" 2)" "web-01:/srv/media"
finish
