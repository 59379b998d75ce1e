#!/usr/bin/env bash
# A fleet of 10,000 filesystems through a Prometheus server (Debian's, 1 s scrapes; see
# prometheus_server.sh): one node exporter with 200 tmpfs mounts at /srv/f/d000 to d199 in its
# private mount namespace, scraped as 50 machines (50 targets on its one address, each with an
# instance label of its own, m-01:9100 to m-50:9100), read from the program's log of what it
# shows:
#  1. The lists hold every one of the 10,000 entries, local drives first, then machine by
#     machine, each machine's mounts in order.
#  2. An entry picked among them by typing in the open list shows that filesystem's exact
#     figures, as df counts them there.
source "$(dirname "$0")/lib.sh" "$@"
source "$(dirname "$0")/remote_exporter.sh"
source "$(dirname "$0")/prometheus_server.sh"

start_x
add_machine m-01:9100
in_machine m-01:9100 sh -c 'for i in $(seq -w 0 199); do
    mkdir -p /srv/f/d$i && mount -t tmpfs -o size=1m fleet /srv/f/d$i || exit 1
done
head -c 409600 /dev/zero >/srv/f/d137/a'
for m in $(seq -w 2 50); do
    MACHINE_PID[m-$m:9100]=${MACHINE_PID[m-01:9100]}
    MACHINE_PORT[m-$m:9100]=${MACHINE_PORT[m-01:9100]}
    MACHINE_EVERY[m-$m:9100]=1s
done
start_server
wait_scraped
fleet_listed() {
    server_query 'count(node_filesystem_size_bytes{mountpoint=~"/srv/f/.*"})' |
        grep -q '"value":\[[^]]*"10000"'
}
wait_for 20 fleet_listed || { echo "FAIL - the server does not list the 10,000 filesystems"; exit 1; }

# The last list a row logged that it offers, one entry a line.
offers() { grep -P "^vistrel.shown: Drive $1 offers\t" "$VERR" | tail -1 | cut -f2- | tr '\t' '\n'; }
fleet_in_list() { [ "$(offers "$1" | grep -c ':/srv/f/d')" -ge 10000 ]; }
grouped() { sed ':a;s/\B[0-9]\{3\}\>/,&/;ta' <<<"$1"; }
shows() { grep -qP "^vistrel.shown: row 1\tm-37:/srv/f/d137\t$1\t$2\t" "$VERR"; }

dir=$(new_dir fleet)
printf '* http://127.0.0.1:%s\n' "$SERVER_PORT" >"$dir/hosts"
write_settings "$dir/monitor.dat" 17=" 1"
start_vistrel "$dir" env QT_LOGGING_RULES="vistrel.shown.info=true"
win=$(main_window "$VPID") || { echo "FAIL - no main window"; cat "$VERR"; exit 1; }

# --- 1. the lists -----------------------------------------------------------------------------
check "row 1's list holds the fleet" wait_for 20 fleet_in_list 1
check "row 4's list too" wait_for 5 fleet_in_list 4
mapfile -t items < <(offers 1)
echo "row 1's list: ${#items[@]} entries"
first_remote=$(printf '%s\n' "${items[@]}" | grep -n '^m-[0-9]*:/' | head -1 | cut -d: -f1)
check "the local drives come first (${items[0]-none})" test "${first_remote:-1}" -gt 1
expect "no local drive after the first machine's" \
    "$(printf '%s\n' "${items[@]:first_remote-1}" | grep -vc '^m-[0-9]*:/')" 0
expected=$(for m in $(seq -w 1 50); do for i in $(seq -w 0 199); do
    printf 'm-%s:/srv/f/d%s\n' "$m" "$i"
done; done)
got=$(printf '%s\n' "${items[@]}" | grep ':/srv/f/d')
check "the 10,000 entries, machine by machine, mounts in order" test "$got" = "$expected"
per_machine=$(printf '%s\n' "${items[@]}" | grep -c '^m-01:/')
expect "the machines' other mounts grouped with them" \
    "$(printf '%s\n' "${items[@]:first_remote-1}" | awk -F: '$1 != last { n++; last = $1 } END { print n }')" 50
expect "every machine offers as many" "$(printf '%s\n' "${items[@]}" | grep -c '^m-[0-9]*:/')" \
    $((per_machine * 50))

# --- 2. a pick among them ---------------------------------------------------------------------
press "$win" alt+Down
sleep 0.5
xdotool type --delay 30 "m-37:/srv/f/d137"
xdotool key Return
used=$(machine_df m-01:9100 used /srv/f/d137)
size=$(machine_df m-01:9100 size /srv/f/d137)
check "the pick shows its used and total bytes ($used of $size)" wait_for 5 shows \
    "$(grouped "$used")" "$(grouped "$size")"
close_main "$VPID" "$win"
expect "the close ends the program" "$STATUS" 0
expect "the pick is stored" "$(record "$dir/monitor.dat" 2)" "m-37:/srv/f/d137"
finish
