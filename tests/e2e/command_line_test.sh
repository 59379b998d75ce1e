#!/usr/bin/env bash
# The command line and where the settings live. --help and --version print and exit 0 with no
# display and no monitor.dat made; an unknown option prints the usage on stderr and exits 2;
# with no display at all one line says so and the exit status is 1. --settings-dir DIR puts
# monitor.dat in DIR; the desktop menu entry's Exec line, run from the home directory as a
# menu does, puts it in $XDG_CONFIG_HOME/vistrel (~/.config/vistrel by default) and nothing in
# the home directory itself. Qt's own display options (-display, --display=, -platform
# xcb:display=, -platform offscreen) start the program without DISPLAY.
source "$(dirname "$0")/lib.sh" "$@"
ENTRY="$(dirname "$0")/../../resources/org.vistrel.Vistrel.desktop"

# run_plain DIR ARGS...: runs the program in DIR without any display; sets STATUS, OUT, ERR.
run_plain() {
    local dir=$1
    shift
    (cd "$dir" && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM timeout 20 "$VISTREL" "$@") \
        >"$E2E_ROOT/out" 2>"$E2E_ROOT/err"
    STATUS=$?
    OUT=$(cat "$E2E_ROOT/out")
    ERR=$(cat "$E2E_ROOT/err")
}

# --- no display needed -------------------------------------------------------------------------
dir=$(new_dir plain)
run_plain "$dir" --help
expect "--help: exit status" "$STATUS" 0
check "--help: names the options" grep -q -- '--settings-dir <DIR>' "$E2E_ROOT/out"
check "--help: names --user-config" grep -q -- '--user-config' "$E2E_ROOT/out"
expect "--help: nothing on stderr" "$ERR" ""

run_plain "$dir" --version
expect "--version: exit status" "$STATUS" 0
check "--version: 'Vistrel <version>' ($OUT)" grep -qx 'Vistrel [0-9][0-9.]*' "$E2E_ROOT/out"
expect "--version: nothing on stderr" "$ERR" ""

run_plain "$dir" --bogus
expect "unknown option: exit status" "$STATUS" 2
expect "unknown option: nothing on stdout" "$OUT" ""
check "unknown option: named as typed on stderr" grep -q "Unknown option '--bogus'" "$E2E_ROOT/err"
check "unknown option: the usage on stderr" grep -q '^Usage: ' "$E2E_ROOT/err"

run_plain "$dir" --settings-dir "$dir/missing"
expect "--settings-dir of no directory: exit status" "$STATUS" 2
check "--settings-dir of no directory: named on stderr" grep -q "$dir/missing" "$E2E_ROOT/err"

run_plain "$dir"
expect "no display: exit status" "$STATUS" 1
expect "no display: one line on stderr" "$(wc -l <"$E2E_ROOT/err")" 1
check "no display: says so ($ERR)" grep -q '^vistrel: no display to open the window on' \
    "$E2E_ROOT/err"
# A DISPLAY that names no X server: the same, in place of Qt's abort.
(cd "$dir" && env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY=:none timeout 20 "$VISTREL") \
    >"$E2E_ROOT/out" 2>"$E2E_ROOT/err"
expect "a display that does not answer: exit status" "$?" 1
check "a display that does not answer: one line ($(head -1 "$E2E_ROOT/err"))" \
    test "$(grep -c . "$E2E_ROOT/err")" -eq 1 -a "$(grep -c '^vistrel: no display' "$E2E_ROOT/err")" -eq 1
check "no display, help and version: no monitor.dat made" test -z "$(ls -A "$dir")"

# --- where the settings live -------------------------------------------------------------------
start_x

# start_and_close DIR [ARGS...]: starts the program in DIR with ARGS (in the environment that
# START_ENV makes, env's arguments), waits for its window and closes it with Alt+X; a failure is
# counted. WIN_CLASS is the window's WM_CLASS.
START_ENV=()
start_and_close() {
    local dir=$1 win
    shift
    local log="$E2E_ROOT/log.$RANDOM"
    VERR="$log.err"
    (cd "$dir" && exec env "${START_ENV[@]}" "$VISTREL" "$@") >"$log.out" 2>"$VERR" &
    VPID=$!
    E2E_PIDS+=("$VPID")
    if win=$(main_window "$VPID"); then
        settled_geometry "$win" >/dev/null
        WIN_CLASS=$(xprop -id "$win" WM_CLASS)
        close_main "$VPID" "$win"
        expect "$* : exit status after Alt+X" "$STATUS" 0
    else
        echo "FAIL - $*: no main window"
        cat "$VERR"
        E2E_FAILS=$((E2E_FAILS + 1))
    fi
}

cwd=$(new_dir from-here)
mkdir "$cwd/settings"
start_and_close "$cwd" --settings-dir settings
check "--settings-dir (relative): the defaults are written there" \
    defaults_written "$cwd/settings/monitor.dat"
check "--settings-dir: nothing in the current directory" test ! -e "$cwd/monitor.dat"

# The menu's start: its Exec line, the program's own path in place of its name, from the home.
exec_line=$(sed -n 's/^Exec=//p' "$ENTRY")
read -ra command <<<"$exec_line"
[ "${command[0]}" = vistrel ] || echo "FAIL - the menu entry does not start vistrel: $exec_line"
unset XDG_CONFIG_HOME
start_and_close "$HOME" "${command[@]:1}"
# The desktop ties the running window to its menu entry (and icon) by the window's class.
expect "menu start: WM_CLASS names the entry's StartupWMClass" "$WIN_CLASS" \
    "WM_CLASS(STRING) = \"$(sed -n 's/^StartupWMClass=//p' "$ENTRY")\", \"Vistrel\""
check "menu start: the defaults are written in ~/.config/vistrel" \
    defaults_written "$HOME/.config/vistrel/monitor.dat"
expect "menu start: ~/.config/vistrel is the user's alone" \
    "$(stat -c %a "$HOME/.config/vistrel")" 700
check "menu start: no file in the home directory itself" \
    test -z "$(find "$HOME" -maxdepth 1 -type f)"
# A second start finds what the first one saved.
write_settings "$HOME/.config/vistrel/monitor.dat" 12=" 1"
start_and_close "$HOME" "${command[@]:1}"
expect "menu start again: the saved beep box is kept" \
    "$(record "$HOME/.config/vistrel/monitor.dat" 12)" " 1"

export XDG_CONFIG_HOME="$E2E_ROOT/config home"
start_and_close "$HOME" "${command[@]:1}"
check "menu start with XDG_CONFIG_HOME: the file is in \$XDG_CONFIG_HOME/vistrel" \
    defaults_written "$XDG_CONFIG_HOME/vistrel/monitor.dat"
unset XDG_CONFIG_HOME

# --- Qt's own display options, without DISPLAY ---------------------------------------------------
START_ENV=(-u DISPLAY -u QT_QPA_PLATFORM)
for option in "-display $DISPLAY" "--display=$DISPLAY" "-platform xcb:display=$DISPLAY"; do
    read -ra args <<<"$option"
    start_and_close "$(new_dir "option-$RANDOM")" "${args[@]}"
done
START_ENV=()
dir=$(new_dir offscreen)
(cd "$dir" && exec env -u DISPLAY -u QT_QPA_PLATFORM "$VISTREL" -platform offscreen) \
    >"$E2E_ROOT/out" 2>"$E2E_ROOT/err" &
VPID=$!
E2E_PIDS+=("$VPID")
wait_for 10 test -s "$dir/monitor.dat"
sleep 1
check "-platform offscreen: runs without DISPLAY ($(head -1 "$E2E_ROOT/err"))" alive "$VPID"
kill -TERM "$VPID"
wait_exit "$VPID" 10
expect "-platform offscreen: exit status after SIGTERM" "$STATUS" 0
check "-platform offscreen: the settings are saved" defaults_written "$dir/monitor.dat"
finish
