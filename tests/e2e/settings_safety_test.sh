#!/usr/bin/env bash
# The settings file keeps what the user set and harms no other file:
#  - a named pipe, another user's symbolic link or one that leads nowhere in place of
#    monitor.dat is refused with a message naming it, and nothing is written anywhere;
#  - a file behind the user's own link that does not load is reset, its bytes kept beside it
#    (said on stderr) with the file's mode; a save keeps the link, the mode and the records it
#    does not write; an unprivileged user's own link is followed as root's is;
#  - a file deleted while the program runs: the close writes the whole file, the sample rates
#    that run included, and the next start says nothing;
#  - what the close writes the next start loads (a stored height at the limit);
#  - two programs closing at once leave one whole save, not a blend of both;
#  - messages: no "settings reset" where nothing was reset; a path byte for byte, escaped where
#    it would not show; no current directory says so.
source "$(dirname "$0")/lib.sh" "$@"
start_x

# expect_refusal PID WHAT TEXT: a message box, stderr naming TEXT and not claiming a reset, exit 1.
expect_refusal() {
    local box
    box=$(message_box "$1") || { echo "FAIL - $2: no message box"; E2E_FAILS=$((E2E_FAILS + 1)); return; }
    echo "    message: $(grep '^vistrel: ' "$VERR" | tail -1)"
    check "$2: the message names $3" grep -qF -- "$3" "$VERR"
    check "$2: nothing was said to be reset" eval '! grep -q "settings reset" "$VERR"'
    dismiss_box "$1" "$box"
    expect "$2: exit status" "$STATUS" 1
}

# start_and_close DIR WHAT [WRAPPER...]: the program starts with a main window and closes by Alt+X.
start_and_close() {
    local dir=$1 what=$2 win
    shift 2
    start_vistrel "$dir" "$@"
    if win=$(main_window "$VPID"); then
        settled_geometry "$win" >/dev/null
        close_main "$VPID" "$win"
        expect "$what: exit status" "$STATUS" 0
    else
        echo "FAIL - $what: no main window"
        E2E_FAILS=$((E2E_FAILS + 1))
        cat "$VERR"
    fi
}

listing() { find "$1" -printf '%p %y %s\n' | sort | md5sum | cut -c1-12; }

# --- refused: nothing is written, the message names the file -----------------------------------
refuse_pipe() { mkfifo "$1/monitor.dat"; }
refuse_dangling() { mkdir "$1/elsewhere" && ln -s "$1/elsewhere/new.dat" "$1/monitor.dat"; }
refuse_foreign() {
    printf 'a text file of another user, 600 bytes long%.0s' $(seq 13) >"$1/victim.txt"
    ln -s "$1/victim.txt" "$1/monitor.dat" && chown -h "$NOBODY_UID:$NOBODY_GID" "$1/monitor.dat"
}
for case in pipe dangling foreign; do
    dir=$(new_dir "refuse-$case")
    "refuse_$case" "$dir"
    before=$(listing "$dir")
    start_vistrel "$dir"
    expect_refusal "$VPID" "$case in place of monitor.dat" "$dir/monitor.dat"
    expect "$case: nothing written, created or removed" "$(listing "$dir")" "$before"
done

# --- the user's link to a file that does not load: reset, its bytes kept beside the target ------
dir=$(new_dir own-link)
mkdir "$dir/real"
printf 'notes, not settings%.0s\n' $(seq 30) >"$dir/real/notes.dat"
cp "$dir/real/notes.dat" "$E2E_ROOT/notes.orig"
chmod 640 "$dir/real/notes.dat"
ln -s real/notes.dat "$dir/monitor.dat"
start_and_close "$dir" "own link to a text file"
echo "    $(grep '^vistrel: ' "$VERR" | tr '\n' ' ')"
check "own link: the reset is said" grep -q 'settings reset to their defaults' "$VERR"
check "own link: the kept copy is named" grep -qF "\"$dir/real/notes.dat.bad\"" "$VERR"
check "own link: the former bytes are kept" cmp -s "$E2E_ROOT/notes.orig" "$dir/real/notes.dat.bad"
expect "own link: the kept copy's mode" "$(stat -c %a "$dir/real/notes.dat.bad")" 640
check "own link: still a link" test -L "$dir/monitor.dat"
check "own link: its target holds the defaults" defaults_written "$dir/real/notes.dat"
expect "own link: the target's mode" "$(stat -c %a "$dir/real/notes.dat")" 640

# A save keeps record 1 and those after 17 byte for byte, through the link.
put_record "$dir/real/notes.dat" 1 "" 52
put_record "$dir/real/notes.dat" 18 "not the program's" 55
untouched() { for n in 1 16 17 18; do record_bytes "$1" "$n"; done | md5sum | cut -c1-12; }
kept=$(untouched "$dir/real/notes.dat")
start_and_close "$dir" "own link, second start"
expect "own link: records 1, 16, 17 and 18 keep their bytes" "$(untouched "$dir/real/notes.dat")" "$kept"
check "own link: no file left beside it" test "$(ls -A "$dir/real" | wc -l)" -eq 2

# --- the user's own link, as a user other than root (root's own links are followed anyway) ----
read -ra nobody <<<"$(as_nobody_wrapper)"
if [ ${#nobody[@]} -gt 0 ] && vistrel_for_nobody "${nobody[@]}" && "${nobody[@]}" test -x "$VISTREL"; then
    dir=$(new_dir own-link-nobody)
    chown "$NOBODY_UID:$NOBODY_GID" "$dir"
    "${nobody[@]}" mkdir "$dir/real"
    "${nobody[@]}" ln -s real/settings.dat "$dir/monitor.dat"
    write_settings "$E2E_ROOT/nobody.dat" 6=" 4242"
    "${nobody[@]}" cp "$E2E_ROOT/nobody.dat" "$dir/real/settings.dat"
    start_and_close "$dir" "own link of an unprivileged user" "${nobody[@]}"
    check "own link of an unprivileged user: nothing said" test ! -s "$VERR"
    check "own link of an unprivileged user: still a link" test -L "$dir/monitor.dat"
    expect "own link of an unprivileged user: the threshold it held, kept" \
        "$(record "$dir/real/settings.dat" 6)" " 4242"
else
    echo "    (nobody cannot run the program here: the unprivileged user's link is left out)"
fi

# --- the file deleted while the program runs -------------------------------------------------------
dir=$(new_dir deleted)
write_settings "$dir/monitor.dat" 6=" 15000000" 16=" 250" 17=" 5"
start_vistrel "$dir"
if win=$(main_window "$VPID"); then
    settled_geometry "$win" >/dev/null
    rm "$dir/monitor.dat"
    close_main "$VPID" "$win"
    expect "deleted: exit status" "$STATUS" 0
fi
expect "deleted: the close wrote records 2 to 17 (bytes)" "$(stat -c %s "$dir/monitor.dat")" 510
start_and_close "$dir" "deleted, next start"
check "deleted, next start: nothing said" test ! -s "$VERR"
expect "deleted, next start: the threshold as the close stored it" "$(record "$dir/monitor.dat" 6)" \
    " 15000000"
expect "deleted, next start: records 16 and 17 hold the rates that ran" \
    "$(record "$dir/monitor.dat" 16)/$(record "$dir/monitor.dat" 17)" " 250/ 5"

# --- what the close writes, the next start loads ---------------------------------------------------
dir=$(new_dir height-limit)
write_settings "$dir/monitor.dat" 10=" 1000000"
start_and_close "$dir" "height at the limit"
echo "    stored height: '$(record "$dir/monitor.dat" 10)'"
check "height at the limit: the stored height is within the limit" \
    test "$(record "$dir/monitor.dat" 10 | tr -d ' ')" -le 1000000
start_and_close "$dir" "height at the limit, next start"
check "height at the limit, next start: nothing reset" test ! -s "$VERR"

# --- two programs closing at once ---------------------------------------------------------------------
# One starts from a file with threshold 111, the other after the file is changed to threshold
# 222 and another width; both close at the same moment. The file holds one of the two states.
dir=$(new_dir two-closing)
write_settings "$dir/monitor.dat" 6=" 111" 11=" 5790"
start_vistrel "$dir"
pid_a=$VPID
win_a=$(main_window "$pid_a")
write_settings "$dir/monitor.dat" 6=" 222" 11=" 7005"
start_vistrel "$dir"
pid_b=$VPID
win_b=$(main_window "$pid_b")
if [ -n "$win_a" ] && [ -n "$win_b" ]; then
    settled_geometry "$win_a" >/dev/null
    settled_geometry "$win_b" >/dev/null
    wmctrl -i -c "$win_a" & wmctrl -i -c "$win_b"
    wait_exit "$pid_a" 10
    wait_exit "$pid_b" 10
    state="$(record "$dir/monitor.dat" 6)/$(record "$dir/monitor.dat" 11)"
    echo "    threshold/width stored: $state"
    check "two closing: one program's whole save" \
        test "$state" = " 111/ 5790" -o "$state" = " 222/ 7005"
else
    echo "FAIL - two closing: no main windows"
    E2E_FAILS=$((E2E_FAILS + 1))
fi

# --- messages --------------------------------------------------------------------------------------
dir=$(new_dir messages-directory)
mkdir "$dir/monitor.dat"
start_vistrel "$dir"
expect_refusal "$VPID" "directory named monitor.dat" "\"$dir/monitor.dat\": it is a directory"

dir=$(new_dir "$(printf 'l\xfc')")
mkdir "$dir/monitor.dat"
start_vistrel "$dir"
expect_refusal "$VPID" "non-UTF-8 directory" "$E2E_ROOT/l\\xfc/monitor.dat\""

dir=$(new_dir no-current-directory)
start_vistrel "$dir" sh -c 'rmdir "$PWD" && exec "$0"'
expect_refusal "$VPID" "deleted current directory" "current directory"
check "deleted current directory: no empty path named" eval '! grep -qF "file \"\"" "$VERR"'
finish
