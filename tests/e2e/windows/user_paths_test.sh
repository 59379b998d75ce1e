#!/usr/bin/env bash
# The Windows program driven as a user drives it, under Wine on Xvfb + openbox, with the keyboard
# and the mouse on its real window (xdotool), its settings read back from the file it saves:
#  1. A drive chosen in row 1's list, row 1's threshold slider moved to its start (the row turns
#     red) and its beep box ticked with a click (it beeps); the close keeps all three.
#  2. Setup > Always on top puts the window above the others (the window manager's state), and
#     takes it back; Sample Rates moved with the keyboard: the window samples at the new rates
#     at once, and the close of the dialog keeps them.
#  3. A restart keeps everything the user set: the rows show what they showed.
#  4. The faults a Windows user meets: a folder the program cannot write (read-only), a
#     monitor.dat that is a folder, a drive letter that goes away and comes back (gui_test.sh
#     has the damaged file, and a folder named outside the code page).
#
#     user_paths_test.sh PACKAGE.zip LINUX-VISTREL
source "$(dirname "$0")/wine.sh" "$@"

# focus_shot NAME: the screen as it is, kept for whoever looks at the test's results.
focus_shot() { import -window root "$E2E_ROOT/$1.png" 2>/dev/null; }
row_field() { last_row "$1" | cut -f"$2"; }
# wait_row ROW FIELD VALUE [TIMEOUT]: the row's last shown line has that field.
row_is() { [ "$(row_field "$1" "$2")" = "$3" ]; }
wait_row() { wait_for "${4:-20}" row_is "$1" "$2" "$3"; }

above() { xprop -id "$win" _NET_WM_STATE 2>/dev/null | grep -q _NET_WM_STATE_ABOVE; }
row_lines() { shown | grep -cP "^row 1\t"; }

api >"$E2E_ROOT/api"
mapfile -t letters < <(awk '$1 == "drive" && $3 != "failed" { print tolower($2) }' "$E2E_ROOT/api" | sort)
[ ${#letters[@]} -ge 2 ] || skip "Wine offers one drive only (${letters[*]}); the list needs two"
pick=${letters[-1]}

# --- 1. a drive, a threshold and a beep box ---------------------------------------------------
dir=$(new_dir rows)
write_settings "$dir/monitor.dat" 2="c:" 3="c:" 4="c:" 5="c:" 6=" 1" 17=" 1"
start_windows "$dir"
win=$(main_window "$VPID" 120) || { echo "FAIL - no window titled Vistrel"; cat "$VERR"; exit 1; }
wait_for 30 eval '[ -n "$(last_row 4)" ]'
# The focus starts on row 1's drive list: Alt+Down opens it, the mouse picks the last drive.
press "$win" alt+Down
wait_for 5 popup_item $((${#letters[@]} - 1)) ${#letters[@]}
check "row 1 watches the drive picked in its list ($pick)" wait_row 1 2 "$pick"
# Tab to row 1's slider (after the four lists): End puts the threshold at the drive's size,
# above what is in use; Home at 0, below it; two pages up from there it stays below.
xdotool key --clearmodifiers Tab Tab Tab Tab End
check "row 1's slider at its end: the row is plain" wait_row 1 5 plain
xdotool key --clearmodifiers Home
check "row 1's slider at its start: the row is red" wait_row 1 5 red
xdotool key --clearmodifiers Prior Prior
# Tab on to row 1's beep box (after the four sliders): Space ticks it, and the red row beeps.
b0=$(bells)
xdotool key --clearmodifiers Tab Tab Tab Tab space
check "row 1's ticked beep box rings the bell" wait_for 15 eval '[ "$(bells)" -gt '"$b0"' ]'
focus_shot rows

# --- 2. Always on top and Sample Rates --------------------------------------------------------
press "$win" alt+s
sleep 0.5
xdotool key --clearmodifiers Return
check "Setup > Always on top puts the window above the others" wait_for 10 above
press "$win" alt+s
sleep 0.5
xdotool key --clearmodifiers Return
check "Setup > Always on top again takes that back" wait_for 10 eval '! above'
# Sample Rates: the memory slider to 100 ms (Home, four pages of 25 ms), Tab, the disk slider
# to 2 s (Home, two steps), Tab to Exit and Space.
press "$win" alt+s
sleep 0.5
xdotool key --clearmodifiers Down Return
if dialog=$(wait_for 10 eval '[ -n "$(windows_of "$VPID" "^Sample Rates$")" ]' &&
    windows_of "$VPID" "^Sample Rates$" | head -1); then
    press "$dialog" Home Prior Prior Prior Prior Tab Home Right Right
    sleep 1
    n0=$(row_lines)
    sleep 8
    n1=$(row_lines)
    check "the window samples the drives every 2 s at once ($((n1 - n0)) samples in 8 s)" \
        test $((n1 - n0)) -ge 3 -a $((n1 - n0)) -le 5
    press "$dialog" Tab space
    check "Sample Rates' Exit closes it" \
        wait_for 10 eval '[ -z "$(windows_of "$VPID" "^Sample Rates$")" ]'
    expect "the dialog's close stored the memory rate" "$(record "$dir/monitor.dat" 16)" " 100"
    expect "the dialog's close stored the disk rate" "$(record "$dir/monitor.dat" 17)" " 2"
else
    echo "FAIL - Setup > Sample Rates opened no dialog"
    E2E_FAILS=$((E2E_FAILS + 1))
fi
before=$(last_row 1)
close_windows
expect "vistrel.exe ends with status 0 after Exit" "$STATUS" 0
expect "the close kept row 1's drive" "$(record "$dir/monitor.dat" 2)" "$pick"
threshold=$(record "$dir/monitor.dat" 6)
check "the close kept row 1's threshold, two pages above 0 ($threshold)" \
    test "${threshold// /}" -gt 1
expect "the close kept row 1's beep box" "$(record "$dir/monitor.dat" 12)" " 1"

# --- 3. a restart -------------------------------------------------------------------------------
cp "$dir/monitor.dat" "$E2E_ROOT/saved.dat"
start_windows "$dir"
win=$(main_window "$VPID" 120) || { echo "FAIL - no window after the restart"; cat "$VERR"; exit 1; }
wait_for 30 eval '[ -n "$(last_row 4)" ]'
expect "after a restart row 1 shows its drive and its alarm again" \
    "$(last_row 1 | cut -f2,5)" "$(cut -f2,5 <<<"$before")"
close_windows
check "a restart and a close change no setting" cmp -s "$dir/monitor.dat" "$E2E_ROOT/saved.dat"

# --- 4. faults ----------------------------------------------------------------------------------
# ends_with_box WHAT: the program started last shows a message box titled "Vistrel" (the window
# it shows, as its load failed), and ends with status 1 once Return dismisses the box.
ends_with_box() {
    local box
    wait_for 60 eval '[ -n "$(windows_of "$VPID" "^Vistrel$")" ] || ! alive "$VPID"'
    box=$(windows_of "$VPID" '^Vistrel$' | head -1)
    if [ -z "$box" ]; then
        echo "FAIL - $1: no message box"
        E2E_FAILS=$((E2E_FAILS + 1))
        return
    fi
    focus_shot "box-${1// /-}"
    press "$box" Return
    wait_exit "$VPID" 30
    expect "$1: exit status once the box is dismissed" "$STATUS" 1
}

# A folder the program cannot write, and no settings file: a read-only mount of it, in a mount
# namespace of the test's own, where a Wine server of its own then runs. Root writes whatever the
# permission bits say, so a machine without private mount namespaces cannot make the case.
dir=$(new_dir read-only)
if unshare -m --propagation private mount --bind -o ro "$dir" "$dir" 2>/dev/null; then
    wineserver -k 2>/dev/null
    wineserver -w 2>/dev/null
    (cd "$dir" && exec env WINEQT_LOGGING_RULES="vistrel.shown.info=true" \
        WINEQT_FORCE_STDERR_LOGGING=1 unshare -m --propagation private \
        sh -c 'mount --bind -o ro . . && cd "$PWD" && exec "$@"' sh "$wine" "$exe") \
        >"$E2E_ROOT/ro.out" 2>"$E2E_ROOT/ro.err" &
    VPID=$! VERR="$E2E_ROOT/ro.err"
    E2E_PIDS+=("$VPID")
    ends_with_box "read-only folder"
    check "read-only folder: no file made" test ! -e "$dir/monitor.dat"
    wineserver -k 2>/dev/null
    wineserver -w 2>/dev/null
else
    echo "skip - read-only folder: no private mount namespace with a read-only bind mount here"
fi

dir=$(new_dir a-folder)
mkdir "$dir/monitor.dat"
start_windows "$dir"
ends_with_box "monitor.dat a folder"
check "monitor.dat a folder: it is left as it was" test -d "$dir/monitor.dat"

# A drive letter that goes away while the program watches it, and comes back: Wine's drive M:,
# a folder of the test's.
mkdir "$E2E_ROOT/m-drive"
ln -s "$E2E_ROOT/m-drive" "$WINEPREFIX/dosdevices/m:"
dir=$(new_dir letter)
write_settings "$dir/monitor.dat" 2="c:" 3="m:" 17=" 1"
start_windows "$dir"
if win=$(main_window "$VPID" 120); then
    figures_of_2() { [ "$(row_field 2 2)" = "m:" ] && [ "$(row_field 2 3)" != "n/a" ]; }
    check "row 2 shows drive M:'s figures" wait_for 20 figures_of_2
    rm "$WINEPREFIX/dosdevices/m:"
    check "drive M: gone: row 2 reads n/a" wait_row 2 3 n/a
    ln -s "$E2E_ROOT/m-drive" "$WINEPREFIX/dosdevices/m:"
    check "drive M: back: row 2 shows its figures again" wait_for 20 figures_of_2
    rm "$WINEPREFIX/dosdevices/m:"
    close_windows
    expect "the close keeps row 2 on M: while it is away" "$(record "$dir/monitor.dat" 3)" "m:"
else
    echo "FAIL - drive M:: no main window"
    E2E_FAILS=$((E2E_FAILS + 1))
fi
rm -f "$WINEPREFIX/dosdevices/m:"

finish
