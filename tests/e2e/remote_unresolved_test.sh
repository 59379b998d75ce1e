#!/usr/bin/env bash
# A host whose name does not resolve, as a user meets it: its row reads n/a, "nas: the name
# does not resolve" in its words, and keeps its drive at the close. The name is under the
# reserved .invalid domain, and the program runs in a private mount namespace whose resolver
# asks 127.0.0.1 alone (where no name server answers), so that nothing goes beyond this machine
# and no network's answers count.
source "$(dirname "$0")/lib.sh" "$@"

need_tools getent
need_mount_namespace
start_x
start_a11y

name=nas.vistrel-e2e.invalid
printf 'nameserver 127.0.0.1\noptions timeout:1 attempts:1\n' >"$E2E_ROOT/resolv.conf"
printf 'hosts: files dns\n' >"$E2E_ROOT/nsswitch.conf"
# The namespace's set-up: the resolver's files bound over the machine's; then the ARGs run.
private_resolver='mount --bind "$1/resolv.conf" /etc/resolv.conf &&
    mount --bind "$1/nsswitch.conf" /etc/nsswitch.conf || exit 1
shift
exec "$@"'
unshare -m --propagation private sh -c "$private_resolver" sh "$E2E_ROOT" true 2>/dev/null ||
    skip "the resolver's files cannot be bound over in a private mount namespace here"
if unshare -m --propagation private sh -c "$private_resolver" sh "$E2E_ROOT" \
    getent hosts "$name" >/dev/null 2>&1; then
    skip "$name resolves here even with the resolver on 127.0.0.1 alone"
fi

tree_ready() { [ -n "$(a11y row4.bar 2>/dev/null)" ]; }
row_has() { a11y "row1.$1" 2>/dev/null | grep -qF -- "$2"; }

dir=$(new_dir unresolved)
printf 'nas http://%s:9100/metrics\n' "$name" >"$dir/hosts"
write_settings "$dir/monitor.dat" 2="nas:/srv/media" 17=" 1"
start_in_namespace "$dir" "$private_resolver" "$E2E_ROOT"
win=$(main_window "$VPID") || { echo "FAIL - no main window"; cat "$VERR"; exit 1; }
wait_for 10 tree_ready || { echo "FAIL - the window is not in the accessibility tree"; exit 1; }

check "row 1 says that the name does not resolve" \
    wait_for 10 row_has desc "nas: the name does not resolve"
echo "    $(a11y row1.desc)"
expect "its figures read n/a" "$(a11y row1.used)" "n/a"
expect "its total reads n/a" "$(a11y row1.total)" "n/a"
sleep 2.5
check "still so after more samples than the answer's wait (not 'not responding')" \
    row_has desc "nas: the name does not resolve"
close_main "$VPID" "$win"
expect "the close ends the program" "$STATUS" 0
expect "the row keeps its drive" "$(record "$dir/monitor.dat" 2)" "nas:/srv/media"
expect "nothing on stderr" "$(cat "$VERR")" ""

finish
