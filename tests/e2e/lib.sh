# Shared helpers of the end-to-end tests: each test runs the real program under its own Xvfb
# and openbox, in temporary current directories, and drives it with xdotool as a user would.
#
#     source "$(dirname "$0")/lib.sh" "$@"    # $1: the vistrel binary
#
# Exit status of a test: 0 all checks passed, 1 a check failed, 77 skipped (no X server or
# window manager). Everything started here is ended by the EXIT trap.

set -uo pipefail

VISTREL=$(readlink -f "${1:?usage: $0 path-to-vistrel}")
[ -x "$VISTREL" ] || { echo "no program at $VISTREL"; exit 1; }

E2E_ROOT=$(mktemp -d /tmp/vistrel-e2e.XXXXXX)
chmod 755 "$E2E_ROOT"
E2E_PIDS=()   # programs started by the test, ended by pid at exit
E2E_X_PIDS=() # the window manager and the X server, ended last
E2E_FAILS=0
NOBODY_UID=65534
NOBODY_GID=65534

e2e_cleanup() {
    local pid
    for pid in "${E2E_PIDS[@]}" "${E2E_X_PIDS[@]}"; do
        kill "$pid" 2>/dev/null
    done
    for pid in "${E2E_PIDS[@]}" "${E2E_X_PIDS[@]}"; do
        for _ in $(seq 20); do
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.1
        done
        kill -9 "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
    done
    rm -rf "$E2E_ROOT"
}
trap e2e_cleanup EXIT
trap 'exit 130' INT TERM HUP

# The program's environment: the X server started below, nothing of the caller's desktop.
unset DBUS_SESSION_BUS_ADDRESS WAYLAND_DISPLAY XAUTHORITY SESSION_MANAGER
export QT_QPA_PLATFORM=xcb LC_ALL=C.UTF-8
export XDG_RUNTIME_DIR="$E2E_ROOT/run-0" HOME="$E2E_ROOT/home-0"
mkdir -m 700 "$XDG_RUNTIME_DIR" "$HOME"

skip() {
    echo "SKIP: $*"
    exit 77
}

# need_tools TOOL...: skips the test unless every tool is installed.
need_tools() {
    local tool
    for tool; do
        command -v "$tool" >/dev/null || skip "$tool is not installed"
    done
}

# check DESCRIPTION COMMAND...: runs the command and reports; a failure is counted, not fatal.
check() {
    local what=$1
    shift
    if "$@"; then
        echo "ok   - $what"
    else
        echo "FAIL - $what"
        E2E_FAILS=$((E2E_FAILS + 1))
    fi
}

# expect DESCRIPTION ACTUAL EXPECTED
expect() {
    if [ "$2" = "$3" ]; then
        echo "ok   - $1: $2"
    else
        echo "FAIL - $1: got '$2', expected '$3'"
        E2E_FAILS=$((E2E_FAILS + 1))
    fi
}

finish() {
    if [ "$E2E_FAILS" -ne 0 ]; then
        echo "$E2E_FAILS check(s) failed"
        exit 1
    fi
    echo "all checks passed"
    exit 0
}

# wait_for TIMEOUT_S COMMAND...: polls the command every 0.1 s until it succeeds.
wait_for() {
    local deadline=$((SECONDS + $1))
    shift
    until "$@"; do
        [ "$SECONDS" -lt "$deadline" ] || return 1
        sleep 0.1
    done
}

# --- the X server and the window manager -----------------------------------------------------

# start_x [WxH]: Xvfb on a free display (it picks one and tells it through -displayfd), open to
# every local user (-ac) so that cases run as an unprivileged user can connect, then openbox.
start_x() {
    local size=${1:-1280x1024}
    need_tools Xvfb openbox
    local fdfile="$E2E_ROOT/display.$RANDOM" guard=()
    # Should the test itself be killed, the X server goes with it, and the programs on it.
    setpriv --pdeathsig KILL true 2>/dev/null && guard=(setpriv --pdeathsig KILL)
    "${guard[@]}" Xvfb -displayfd 9 -screen 0 "${size}x24" -nolisten tcp -ac 9>"$fdfile" \
        >"$E2E_ROOT/xvfb.log" 2>&1 &
    local xvfb=$!
    E2E_X_PIDS+=("$xvfb")
    wait_for 10 eval '[ -s "$fdfile" ] || ! alive "$xvfb"'
    [ -s "$fdfile" ] || skip "Xvfb did not start: $(tail -3 "$E2E_ROOT/xvfb.log")"
    export DISPLAY=":$(head -1 "$fdfile")"
    "${guard[@]}" openbox --sm-disable >"$E2E_ROOT/openbox.log" 2>&1 &
    E2E_X_PIDS+=($!)
    wait_for 10 wmctrl -m >/dev/null 2>&1 ||
        skip "openbox did not start: $(tail -3 "$E2E_ROOT/openbox.log")"
    # The pointer in a corner, away from any window: no hover effects in screenshots.
    xdotool mousemove 0 0
    SCREEN_W=${size%x*}
    SCREEN_H=${size#*x}
    echo "X server $DISPLAY ${SCREEN_W}x${SCREEN_H}, window manager openbox"
}

# stop_x: ends the window manager and the X server (to start another with a different screen).
stop_x() {
    local pid
    for pid in "${E2E_X_PIDS[@]}"; do
        kill "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
    done
    E2E_X_PIDS=()
}

# --- the accessibility tree ------------------------------------------------------------------------

# start_a11y: a session bus of the test's own, on which the accessibility bus starts when first
# asked for, and the environment that makes the program join it; SESSION_BUS_PID is the bus's
# process. Skips where a part is missing.
start_a11y() {
    need_tools dbus-daemon
    [ -x /usr/libexec/at-spi-bus-launcher ] || skip "at-spi2-core is not installed"
    A11Y_PY=""
    local py out
    for py in /usr/bin/python3 python3; do
        if "$py" -c 'import dbus' 2>/dev/null; then
            A11Y_PY=$py
            break
        fi
    done
    [ -n "$A11Y_PY" ] || skip "python3-dbus is not installed"
    out=$(dbus-daemon --session --fork --print-address=1 --print-pid=1) ||
        skip "no session bus could be started"
    export DBUS_SESSION_BUS_ADDRESS=${out%%$'\n'*}
    SESSION_BUS_PID=${out##*$'\n'}
    E2E_X_PIDS+=("$SESSION_BUS_PID")
    export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
}

# a11y KEY...: what the accessibility tree says of the main window (see a11y_read.py), one
# line per key; fails while the window is not in the tree.
a11y() {
    "$A11Y_PY" "$(dirname "${BASH_SOURCE[0]}")/a11y_read.py" get "$@"
}

# --- the program ---------------------------------------------------------------------------------

# new_dir NAME: a fresh directory to be the program's current directory.
new_dir() {
    local dir="$E2E_ROOT/$1"
    mkdir -p "$dir"
    echo "$dir"
}

# start_vistrel DIR [WRAPPER...]: starts the program in DIR, through WRAPPER (setpriv, unshare)
# where given; the wrapper must exec the program so that its pid is the program's. Sets VPID,
# VOUT and VERR (its stdout and stderr, kept outside DIR).
start_vistrel() {
    local dir=$1
    shift
    local log="$E2E_ROOT/log.$(basename "$dir").$RANDOM"
    VOUT="$log.out"
    VERR="$log.err"
    (cd "$dir" && exec "$@" "$VISTREL") >"$VOUT" 2>"$VERR" &
    VPID=$!
    E2E_PIDS+=("$VPID")
}

# alive PID: the process exists and has not exited (a child that exited is a zombie until
# waited for).
alive() {
    local state
    state=$(sed 's/.*) //' "/proc/$1/stat" 2>/dev/null | cut -d' ' -f1)
    [ -n "$state" ] && [ "$state" != Z ]
}

# wait_exit PID TIMEOUT_S: waits for the program to end and sets STATUS to its exit status
# ("running" when it did not end in time).
wait_exit() {
    STATUS=running
    local deadline=$((SECONDS + $2))
    while alive "$1"; do
        [ "$SECONDS" -lt "$deadline" ] || return 1
        sleep 0.1
    done
    wait "$1"
    STATUS=$?
}

# ends_within PID MS: the program ends within MS milliseconds; sets STATUS and TOOK (ms).
ends_within() {
    local start now
    start=$(date +%s%N)
    STATUS=running
    while alive "$1"; do
        now=$(date +%s%N)
        TOOK=$(((now - start) / 1000000))
        [ "$TOOK" -lt "$2" ] || return 1
        sleep 0.02
    done
    TOOK=$((($(date +%s%N) - start) / 1000000))
    wait "$1"
    STATUS=$?
}

# windows_of PID [NAME_REGEX]: the program's mapped top-level windows (by _NET_WM_PID).
windows_of() {
    xdotool search --all --onlyvisible --pid "$1" --name "${2:-.}" 2>/dev/null
}

# titled_window PID TYPE_PATTERN TIMEOUT_S: waits for a window of the program titled "Vistrel"
# whose _NET_WM_WINDOW_TYPE matches the grep pattern, and prints its id.
titled_window() {
    local pid=$1 deadline=$((SECONDS + $3)) w
    while [ "$SECONDS" -lt "$deadline" ] && alive "$pid"; do
        for w in $(windows_of "$pid" '^Vistrel$'); do
            if window_type "$w" | grep -q "$2"; then
                echo "$w"
                return 0
            fi
        done
        sleep 0.1
    done
    return 1
}

# main_window PID [TIMEOUT_S]: waits for the program's main window (visible, titled "Vistrel",
# a normal window) and prints its id.
main_window() {
    titled_window "$1" '= _NET_WM_WINDOW_TYPE_NORMAL$' "${2:-15}"
}

# message_box PID [TIMEOUT_S]: waits for the program's error message box (a dialog titled
# "Vistrel") and prints its id.
message_box() {
    titled_window "$1" DIALOG "${2:-15}"
}

window_type() {
    xprop -id "$1" _NET_WM_WINDOW_TYPE 2>/dev/null
}

# menu_open PID: one of the program's menus is shown (a mapped override-redirect window; its
# window type is not a reliable sign, as Qt may make a new popup window without one).
menu_open() {
    local w
    for w in $(xdotool search --onlyvisible --pid "$1" 2>/dev/null); do
        xwininfo -id "$w" 2>/dev/null | grep -q 'Override Redirect State: yes' && return 0
    done
    return 1
}

# open_setup PID WINDOW: Alt+S, then waits up to 5 s for the menu (its first item selected).
open_setup() {
    press "$2" alt+s
    wait_for 5 menu_open "$1"
}

# press WINDOW KEYS...: activates the window and types the keys (XTEST, as a user would).
press() {
    local w=$1
    shift
    xdotool windowactivate --sync "$w" >/dev/null 2>&1 || xdotool windowfocus --sync "$w"
    xdotool key --clearmodifiers "$@"
}

# close_main PID WINDOW: Alt+X, then waits up to 10 s for the exit; sets STATUS.
close_main() {
    press "$2" alt+x
    wait_exit "$1" 10
}

# dismiss_box PID BOX: presses Return on the message box and waits for the exit; sets STATUS.
dismiss_box() {
    press "$2" Return
    wait_exit "$1" 10
}

# --- geometry ------------------------------------------------------------------------------------

# outer_geometry WINDOW: "X Y W H" of the outer frame (the client's place and size widened by
# the window manager's _NET_FRAME_EXTENTS); fails while the window is not framed yet.
outer_geometry() {
    local ext l r t b x y w h
    ext=$(xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= //p' | tr -d ,)
    [ -n "$ext" ] || return 1
    read -r l r t b <<<"$ext"
    read -r x y w h < <(xwininfo -id "$1" 2>/dev/null | awk '
        /Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
        /^  Width/ {w=$NF} /^  Height/ {h=$NF} END {print x, y, w, h}')
    [ -n "$h" ] || return 1
    echo "$((x - l)) $((y - t)) $((w + l + r)) $((h + t + b))"
}

# settled_geometry WINDOW: the outer geometry once it has stayed the same for 0.5 s (the program
# sizes its window again once the frame's margins are known).
settled_geometry() {
    local prev="" now same=0 deadline=$((SECONDS + 10))
    while [ "$SECONDS" -lt "$deadline" ]; do
        now=$(outer_geometry "$1") || now=""
        if [ -n "$now" ] && [ "$now" = "$prev" ]; then
            same=$((same + 1))
            [ "$same" -ge 5 ] && { echo "$now"; return 0; }
        else
            same=0
        fi
        prev=$now
        sleep 0.1
    done
    echo "$prev"
    return 1
}

# half_even NUMERATOR DENOMINATOR: the nearest whole number, halves to the even one.
half_even() {
    awk -v n="$1" -v d="$2" 'BEGIN {
        q = n / d; f = int(q); if (q < 0 && f != q) f -= 1
        r = q - f
        if (r > 0.5 || (r == 0.5 && f % 2 != 0)) f += 1
        print f }'
}

# --- the settings file ---------------------------------------------------------------------------

# The default texts, one_record and write_settings, shared with the fuzz and bench scripts.
source "$(dirname "${BASH_SOURCE[0]}")/settings.sh"

# record_bytes FILE N: the 30 bytes of record N in hex (fewer where the file ends).
record_bytes() {
    od -An -v -tx1 -j $((($2 - 1) * 30)) -N30 "$1" 2>/dev/null | tr -d ' \n'
}

# record FILE N: the text of record N; fails where the length field is missing or above 28, or
# the text is cut short by the end of the file.
record() {
    local file=$1 n=$2 len
    len=$(od -An -tu2 --endian=little -j $(((n - 1) * 30)) -N2 "$file" 2>/dev/null | tr -d ' ')
    [ -n "$len" ] && [ "$len" -le 28 ] || return 1
    [ "$(stat -c %s "$file")" -ge $(((n - 1) * 30 + 2 + len)) ] || return 1
    head -c $(((n - 1) * 30 + 2 + len)) "$file" | tail -c "$len"
}

# record_is FILE N TEXT
record_is() {
    local text
    text=$(record "$1" "$2") && [ "$text" = "$3" ]
}

# put_record FILE N TEXT [FILL]: writes record N in place, extending the file where needed.
put_record() {
    one_record "$3" "${4-}" | dd of="$1" bs=30 seek=$(($2 - 1)) conv=notrunc status=none
}

# defaults_written FILE: records 2 to 17 hold the defaults.
defaults_written() {
    local n ok=0
    for n in $(seq 2 17); do
        if ! record_is "$1" "$n" "$(default_text "$n")"; then
            echo "    record $n: '$(record "$1" "$n")', expected '$(default_text "$n")'"
            ok=1
        fi
    done
    return $ok
}

# show_records FILE: the texts of records 2 to 17, for the log.
show_records() {
    local n out=""
    for n in $(seq 2 17); do out+="$n='$(record "$1" "$n")' "; done
    echo "    records: $out"
}

# --- an unprivileged user ------------------------------------------------------------------------

# as_nobody_wrapper: the wrapper that runs a command as nobody (setpriv, else runuser), with its own
# runtime and home directories; empty when neither works here.
as_nobody_wrapper() {
    local home="$E2E_ROOT/home-nobody" run="$E2E_ROOT/run-nobody"
    mkdir -m 700 "$home" "$run"
    chown "$NOBODY_UID:$NOBODY_GID" "$home" "$run"
    local envs=(env HOME="$home" XDG_RUNTIME_DIR="$run")
    # A sanitizer build reads its leak suppressions at exit, as nobody too, and a checkout under
    # root's home cannot be read by nobody: give it a copy of its own.
    if [[ ${LSAN_OPTIONS-} == *suppressions=* ]]; then
        local supp=${LSAN_OPTIONS#*suppressions=}
        supp=${supp%%:*}
        if [ -r "$supp" ]; then
            cp "$supp" "$home/lsan.supp"
            chmod 644 "$home/lsan.supp"
            envs+=("LSAN_OPTIONS=${LSAN_OPTIONS/"$supp"/"$home/lsan.supp"}")
        fi
    fi
    if setpriv --reuid=$NOBODY_UID --regid=$NOBODY_GID --clear-groups true 2>/dev/null; then
        echo "setpriv --reuid=$NOBODY_UID --regid=$NOBODY_GID --clear-groups ${envs[*]}"
    elif runuser -u nobody -- true 2>/dev/null; then
        echo "runuser -u nobody -- ${envs[*]}"
    fi
}

# vistrel_for_nobody WRAPPER...: where nobody cannot run the program in place (a build tree under
# root's home), points VISTREL at a copy that nobody can run.
vistrel_for_nobody() {
    "$@" test -x "$VISTREL" && return 0
    mkdir -p -m 755 "$E2E_ROOT/bin"
    cp "$VISTREL" "$E2E_ROOT/bin/vistrel" && chmod 755 "$E2E_ROOT/bin/vistrel"
    VISTREL="$E2E_ROOT/bin/vistrel"
}

# --- a private mount namespace -------------------------------------------------------------------
# Tests that mount drives mount them in a namespace of the program's own, so that nothing
# outside the test sees them.

# need_mount_namespace [loop] [tmpfs]: skips the test unless unshare and nsenter are installed
# and a private mount namespace can be made here; with "loop", unless a file system image can
# be loop-mounted in one; with "tmpfs", unless a tmpfs can be mounted in one.
need_mount_namespace() {
    local kind probe
    need_tools unshare nsenter
    unshare -m true 2>/dev/null || skip "no private mount namespace here (unshare -m fails)"
    for kind; do
        case $kind in
        loop)
            need_tools mkfs.ext2
            probe="$E2E_ROOT/probe.$RANDOM"
            truncate -s 8M "$probe.img" && mkfs.ext2 -q "$probe.img" && mkdir "$probe" &&
                unshare -m mount -o loop "$probe.img" "$probe" 2>/dev/null ||
                skip "loop-mounting a file system image is not possible here"
            rm -rf "$probe" "$probe.img"
            ;;
        tmpfs)
            unshare -m --propagation private mount -t tmpfs -o size=1m vistrel-e2e "$E2E_ROOT" \
                2>/dev/null || skip "mounting a tmpfs is not possible here"
            ;;
        esac
    done
}

# start_in_namespace DIR SCRIPT [ARG...]: starts the program in DIR (as start_vistrel does) in a
# private mount namespace that the shell text SCRIPT prepares: SCRIPT sees the ARGs as $1…,
# and the program as the argument after them, which it ends by running with exec.
start_in_namespace() {
    local dir=$1 script=$2
    shift 2
    start_vistrel "$dir" unshare -m --propagation private sh -c "$script" sh "$@"
}

# in_ns COMMAND...: runs the command in the program's mount namespace.
in_ns() {
    nsenter -t "$VPID" -m "$@"
}
