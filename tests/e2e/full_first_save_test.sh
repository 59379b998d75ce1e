#!/usr/bin/env bash
# A save that finds no monitor.dat and cannot write one (its directory on a full file system, a
# small tmpfs) leaves no file there, empty or partial, and its message says that no file was
# made, not that "the file is as it was": at the first start (the load's save of the defaults
# fails, the start ends with the message) and at the close after the file was deleted while the
# program ran. The whole test runs in a mount namespace of its own, so that its mounts are seen
# by nothing else and can still be looked at after the program ended.
if [ -z "${VISTREL_E2E_OWN_NS-}" ] && command -v unshare >/dev/null &&
    unshare -m --propagation private true 2>/dev/null; then
    VISTREL_E2E_OWN_NS=1 exec unshare -m --propagation private bash "$0" "$@"
fi
source "$(dirname "$0")/lib.sh" "$@"
[ -n "${VISTREL_E2E_OWN_NS-}" ] || skip "no private mount namespace here (unshare -m fails)"
# The tmpfs mounts go before the test's directory does.
trap 'grep -o " $E2E_ROOT/[^ ]*" /proc/self/mounts | xargs -r umount -l; e2e_cleanup' EXIT
start_x

# full_dir NAME: a directory on a tmpfs of its own, filled to the last block.
full_dir() {
    local dir
    dir=$(new_dir "$1")
    mount -t tmpfs -o size=64k,mode=755 vistrel-e2e "$dir" || return 1
    dd if=/dev/zero of="$dir/filler" bs=4k status=none 2>/dev/null
    echo "$dir"
}

# expect_no_file WHAT DIR: no monitor.dat, nor a temporary file of a save, is left in DIR, and the
# message (on stderr as in its box) says so and does not claim a file as it was.
expect_no_file() {
    echo "    $1: left $(ls -A "$2" | tr '\n' ' ')"
    echo "    message: $(grep -v '^$' "$VERR" | tr '\n' ' ')"
    expect "$1: nothing left beside the filler" "$(ls -A "$2")" filler
    check "$1: the message names the full disk" grep -q "No space left on device" "$VERR"
    check "$1: not \"the file is as it was\"" eval '! grep -q "as it was" "$VERR"'
    check "$1: the message says no file was made" grep -q "no file was made" "$VERR"
}

# --- the first start: no file, and no room for one --------------------------------------------------
if dir=$(full_dir first-start); then
    check "first start: the file system is full" eval '! echo x >"$dir/probe" 2>/dev/null'
    rm -f "$dir/probe"
    start_vistrel "$dir"
    if box=$(message_box "$VPID"); then
        dismiss_box "$VPID" "$box"
        expect "first start: exit status" "$STATUS" 1
        expect_no_file "first start" "$dir"
    else
        echo "FAIL - first start: no message box"
        E2E_FAILS=$((E2E_FAILS + 1))
    fi
else
    skip "a tmpfs cannot be mounted here"
fi

# --- the close, the file deleted meanwhile and the disk full ----------------------------------------
if dir=$(full_dir deleted); then
    rm "$dir/filler"
    start_vistrel "$dir"
    if win=$(main_window "$VPID"); then
        settled_geometry "$win" >/dev/null
        rm "$dir/monitor.dat"
        dd if=/dev/zero of="$dir/filler" bs=4k status=none 2>/dev/null
        press "$win" alt+x
        if box=$(message_box "$VPID"); then
            dismiss_box "$VPID" "$box"
            expect "deleted, then the close: exit status" "$STATUS" 1
            expect_no_file "deleted, then the close" "$dir"
        else
            echo "FAIL - deleted, then the close: no message box (status $STATUS)"
            E2E_FAILS=$((E2E_FAILS + 1))
        fi
    else
        echo "FAIL - deleted, then the close: no main window"
        E2E_FAILS=$((E2E_FAILS + 1))
    fi
fi
finish
