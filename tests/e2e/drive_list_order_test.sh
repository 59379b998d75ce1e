#!/usr/bin/env bash
# The drive lists with other machines' drives (the test's own answer server, answer_server.py,
# stands for their node exporters: each machine has "/", /srv/data1 to /srv/data10 and
# /srv-old, given in no useful order), read as a screen reader would:
#  1. A list holds the local drives first, then host by host, the hosts in order of their
#     names whatever the hosts file's order (web-9 before web-10, case aside), each host's
#     mounts in order of their paths (data9 before data10, a mount's own before a sibling's).
#  2. Typing a host's name in the closed list picks its first drive, and typing in the open
#     list jumps to an entry, which Return picks.
source "$(dirname "$0")/lib.sh" "$@"

need_tools python3
start_x
start_a11y

tree_ready() { [ -n "$(a11y row4.bar 2>/dev/null)" ]; }
drive_is() { [ "$(a11y row1.drive 2>/dev/null)" = "$1" ]; }
listed() { a11y row1.items 2>/dev/null | tr '|' '\n' | grep -c ':/' | grep -qx 48; }

python3 "$(dirname "$0")/answer_server.py" >"$E2E_ROOT/server.out" 2>&1 &
E2E_PIDS+=("$!")
wait_for 10 grep -qs '^port ' "$E2E_ROOT/server.out" || { echo "FAIL - no answer server"; exit 1; }
url="http://127.0.0.1:$(sed -n 's/^port //p' "$E2E_ROOT/server.out")/fleet/10"

dir=$(new_dir order)
printf '%s %s\n' web-10 "$url" db "$url" web-9 "$url" Web-2 "$url" >"$dir/hosts"
write_settings "$dir/monitor.dat" 17=" 1"
start_vistrel "$dir" env QT_QPA_PLATFORM=xcb
win=$(main_window "$VPID") || { echo "FAIL - no main window"; cat "$VERR"; exit 1; }
wait_for 10 tree_ready || { echo "FAIL - the window is not in the accessibility tree"; exit 1; }

# --- 1. the order ---------------------------------------------------------------------------
check "the four machines' drives are listed" wait_for 10 listed
mapfile -t items < <(a11y row1.items | tr '|' '\n')
first_remote=$(printf '%s\n' "${items[@]}" | grep -n ':/' | head -1 | cut -d: -f1)
expect "no local drive after the first remote one" \
    "$(printf '%s\n' "${items[@]:first_remote-1}" | grep -vc ':/')" 0
check "the local drives come first (${items[0]})" test "$first_remote" -gt 1
expected=$(for host in db Web-2 web-9 web-10; do
    printf '%s:/\n' "$host"
    for i in 1 2 3 4 5 6 7 8 9 10; do printf '%s:/srv/data%d\n' "$host" "$i"; done
    printf '%s:/srv-old\n' "$host"
done)
got=$(printf '%s\n' "${items[@]:first_remote-1}")
expect "host by host, mounts in order" "$got" "$expected"

# --- 2. typing ---------------------------------------------------------------------------------
press "$win" Home
xdotool type --delay 30 "web-9:"
check "typing a host's name in the closed list picks its first drive" wait_for 3 drive_is "web-9:/"
sleep 1 # a new search, not the same one going on
press "$win" alt+Down
sleep 0.5
xdotool type --delay 30 "web-2:/srv-"
xdotool key Return
check "typing in the open list jumps to the entry, Return picks it" \
    wait_for 3 drive_is "Web-2:/srv-old"
close_main "$VPID" "$win"
expect "the close ends the program" "$STATUS" 0
expect "the pick is stored" "$(record "$dir/monitor.dat" 2)" "Web-2:/srv-old"
finish
