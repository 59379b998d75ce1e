#!/usr/bin/env bash
# Rows on an exporter that serves TLS with a self-signed certificate and asks for a password
# (its --web.config.file), as a user meets them:
#  1. A line with ca=FILE and the right user and password shows the figures, exactly.
#  2. The same without ca=FILE: "the certificate is not trusted"; a wrong password: refused;
#     plain http to the TLS port: the exporter's HTTP error. All n/a, the program running on.
#  3. The password is nowhere but in the hosts file: not on stderr, in a row's words, in the
#     accessibility tree or in monitor.dat.
source "$(dirname "$0")/lib.sh" "$@"
source "$(dirname "$0")/remote_exporter.sh"

tls_web_config "$E2E_ROOT" admin s3cret
start_x
start_a11y
EXPORTER_TLS=1 EXPORTER_USER=admin:s3cret
start_exporter --web.config.file="$E2E_ROOT/web.yml"

tree_ready() { [ -n "$(a11y row4.bar 2>/dev/null)" ]; }
row_has() { a11y "row$1.$2" 2>/dev/null | grep -qF -- "$3"; }
used_is() { [ "$(a11y "row$1.used" 2>/dev/null | tr -d ,)" = "$2" ]; }

dir=$(new_dir tls)
cp "$E2E_ROOT/cert.pem" "$dir/private-ca.pem"
cat >"$dir/hosts" <<HOSTS
vps    https://admin:s3cret@127.0.0.1:$EXPORTER_PORT/metrics ca=private-ca.pem
bare   https://admin:s3cret@127.0.0.1:$EXPORTER_PORT/metrics
wrong  https://admin:nope@127.0.0.1:$EXPORTER_PORT/metrics ca=private-ca.pem
plain  http://127.0.0.1:$EXPORTER_PORT/metrics
HOSTS
chmod 600 "$dir/hosts"
write_settings "$dir/monitor.dat" 2="vps:/srv/media" 3="bare:/srv/media" 4="wrong:/srv/media" \
    5="plain:/srv/media" 17=" 1"
start_vistrel "$dir"
win=$(main_window "$VPID") || { echo "FAIL - no main window"; cat "$VERR"; exit 1; }
wait_for 10 tree_ready || { echo "FAIL - the window is not in the accessibility tree"; exit 1; }

used=$(exporter_df used /srv/media)
check "ca=FILE and the password give the figures ($used)" wait_for 10 used_is 1 "$used"
expect "the total is the tmpfs's size" "$(a11y row1.total | tr -d ,)" $((10 * MiB))
check "without ca=FILE the certificate is not trusted" \
    wait_for 5 row_has 2 desc "bare: the certificate is not trusted"
check "a wrong password is refused" wait_for 5 row_has 3 desc "wrong: the user or password is refused"
check "plain http to the TLS port is an HTTP error" wait_for 5 row_has 4 desc "plain: HTTP 400"


"$A11Y_PY" "$(dirname "$0")/a11y_read.py" dump >"$E2E_ROOT/tree.txt" 2>&1
expect "the accessibility tree has no password" "$(grep -c s3cret "$E2E_ROOT/tree.txt")" 0
close_main "$VPID" "$win"
expect "the close ends the program" "$STATUS" 0
expect "stderr is empty" "$(cat "$VERR")" ""
expect "monitor.dat has no password" "$(grep -c s3cret "$dir/monitor.dat")" 0
expect "it holds the drive" "$(record "$dir/monitor.dat" 2)" "vps:/srv/media"

finish
