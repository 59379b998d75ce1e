#!/usr/bin/env bash
# Bad settings files. A file the load cannot use is replaced by the defaults and the program
# starts; an error it cannot recover from (the file cannot be created or written) ends it with
# a message box naming the file, and exit status 1 once the box is dismissed. The read-only
# cases run as an unprivileged user: root writes whatever the permission bits say.
source "$(dirname "$0")/lib.sh" "$@"
start_x

# expect_message_end PID WHAT: the program shows its message box naming monitor.dat, also on
# stderr, and ends with status 1 when Return dismisses the box.
expect_message_end() {
    local box
    box=$(message_box "$1") || { echo "FAIL - $2: no message box"; E2E_FAILS=$((E2E_FAILS + 1)); return; }
    echo "    message: $(grep '^vistrel: ' "$VERR" | tail -1)"
    check "$2: the message names monitor.dat" grep -q '^vistrel: .*monitor\.dat' "$VERR"
    dismiss_box "$1" "$box"
    expect "$2: exit status" "$STATUS" 1
}

# --- files the load cannot use: the defaults, and the program runs ------------------------------
# Each case makes $1/monitor.dat.
bad_garbage() { head -c 4096 /dev/urandom >"$1/monitor.dat"; }
bad_truncated() { write_settings "$1/monitor.dat" && truncate -s 15 "$1/monitor.dat"; }
bad_empty() { : >"$1/monitor.dat"; }
bad_oversized() { head -c $((1024 * 1024)) /dev/urandom >"$1/monitor.dat"; }
bad_length29() {
    write_settings "$1/monitor.dat" 6=" 123"
    printf '\x1d\x00' | dd of="$1/monitor.dat" bs=1 seek=$((6 * 30)) conv=notrunc status=none
}
bad_text_cut_short() { write_settings "$1/monitor.dat" 17=" 3 seconds" && truncate -s 485 "$1/monitor.dat"; }
# A drive text of no system's form ("C", neither a path nor a drive letter and colon) names no
# drive; one that merely is not mounted now, or one of Windows, is kept (see drive_texts_test.sh).
bad_foreign_drive() { write_settings "$1/monitor.dat" 2="C" 11=" 7005"; }
bad_number_out_of_range() { write_settings "$1/monitor.dat" 12=" 40000"; }

for case in garbage truncated empty oversized length29 text_cut_short foreign_drive \
    number_out_of_range; do
    dir=$(new_dir "bad-$case")
    "bad_$case" "$dir"
    cp "$dir/monitor.dat" "$E2E_ROOT/original"
    size=$(stat -c %s "$dir/monitor.dat")
    start_vistrel "$dir"
    if win=$(main_window "$VPID"); then
        echo "ok   - $case ($size bytes): the program starts"
        echo "    $(grep '^vistrel: ' "$VERR" | head -1)"
        check "$case: records 2 to 17 hold the defaults" defaults_written "$dir/monitor.dat"
        expect "$case: outer size, the default" "$(settled_geometry "$win" | cut -d' ' -f3-)" \
            "386 403"
        close_main "$VPID" "$win"
        expect "$case: exit status" "$STATUS" 0
    else
        echo "FAIL - $case: no main window"
        E2E_FAILS=$((E2E_FAILS + 1))
        cat "$VERR"
    fi
    if [ "$size" -gt 510 ]; then
        # Recovery rewrites records 2 to 17 only: the file is not cut, the rest not touched.
        check "$case: bytes after record 17 unchanged" \
            cmp -s <(tail -c +511 "$E2E_ROOT/original") <(tail -c +511 "$dir/monitor.dat")
    fi
done

# --- a directory named monitor.dat: the file can be neither opened nor created -----------------
dir=$(new_dir bad-directory)
mkdir "$dir/monitor.dat"
start_vistrel "$dir"
expect_message_end "$VPID" "directory named monitor.dat"

# --- read-only cases, as an unprivileged user ---------------------------------------------------
read -ra nobody <<<"$(as_nobody_wrapper)"
if [ ${#nobody[@]} -eq 0 ]; then
    echo "SKIP: read-only cases: neither setpriv nor runuser can run a command as nobody here"
    finish
fi
vistrel_for_nobody "${nobody[@]}"
"${nobody[@]}" test -x "$VISTREL" ||
    { echo "SKIP: read-only cases: nobody cannot run $VISTREL"; finish; }

# A file and directory that nobody can read but not write (owned by root, 644 and 755): the
# program starts with the file's settings; the save at close fails and says so; the file is
# unchanged.
dir=$(new_dir ro-file)
write_settings "$dir/monitor.dat" 6=" 123456789" 10=" 6600" 11=" 7005" 12=" 1"
chmod 644 "$dir/monitor.dat"
sum=$(md5sum <"$dir/monitor.dat" | cut -c1-12)
start_vistrel "$dir" "${nobody[@]}"
if win=$(main_window "$VPID"); then
    expect "read-only file: the stored outer size is applied" \
        "$(settled_geometry "$win" | cut -d' ' -f3-)" "467 440"
    check "read-only file: started without a message" test ! -s "$VERR"
    press "$win" alt+x
    expect_message_end "$VPID" "read-only file, the save at close"
else
    echo "FAIL - read-only file: no main window"
    E2E_FAILS=$((E2E_FAILS + 1))
    cat "$VERR"
fi
expect "read-only file: the file is unchanged" "$(md5sum <"$dir/monitor.dat" | cut -c1-12)" "$sum"

# A directory nobody cannot write, and no file: the recovery cannot create it.
dir=$(new_dir ro-directory)
start_vistrel "$dir" "${nobody[@]}"
expect_message_end "$VPID" "read-only directory without a file"
check "read-only directory: no file made" test ! -e "$dir/monitor.dat"
check "read-only directory: the message says what to do" grep -qx \
    'Start Vistrel from a directory you can write to, or name one with --settings-dir DIR.' "$VERR"

# The directory and file taken away from the user while the program runs: the close reports the
# failed save and the file is unchanged.
dir=$(new_dir ro-later)
write_settings "$dir/monitor.dat" 12=" 1"
chown -R "$NOBODY_UID:$NOBODY_GID" "$dir"
start_vistrel "$dir" "${nobody[@]}"
if win=$(main_window "$VPID"); then
    settled_geometry "$win" >/dev/null
    chown -R root:root "$dir"
    sum=$(md5sum <"$dir/monitor.dat" | cut -c1-12)
    press "$win" alt+x
    expect_message_end "$VPID" "made read-only while running, the save at close"
    expect "made read-only while running: the file is unchanged" \
        "$(md5sum <"$dir/monitor.dat" | cut -c1-12)" "$sum"
else
    echo "FAIL - made read-only while running: no main window"
    E2E_FAILS=$((E2E_FAILS + 1))
    cat "$VERR"
fi
finish
