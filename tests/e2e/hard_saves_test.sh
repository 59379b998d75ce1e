#!/usr/bin/env bash
# The close saves what the user set where a new file cannot take the old one's place: a full file
# system (a small tmpfs), a monitor.dat that is a bind mount, a directory the user cannot create
# files in: the save writes the file in place, exit 0; a user extended attribute and an ACL entry
# on monitor.dat are still there after the save. (killed_saves_test.sh, crash_at_rename_test.sh,
# waiting_saves_test.sh: saves killed or slowed.)
# Each case prints the file's bytes after it ("bytes:").
source "$(dirname "$0")/lib.sh" "$@"

# Mounts made here go before the test's directory does.
E2E_MOUNTS=()
trap 'for m in "${E2E_MOUNTS[@]}"; do umount -l "$m" 2>/dev/null; done; e2e_cleanup' EXIT
start_x
source "$(dirname "$0")/saves.sh"

# --- a full file system ----------------------------------------------------------------------------
dir=$(new_dir full)
if mount -t tmpfs -o size=64k,mode=755 tmpfs "$dir" 2>/dev/null; then
    E2E_MOUNTS+=("$dir")
    write_settings "$dir/monitor.dat" 6=" 4096" 16=" 250"
    if resized_start "$dir"; then
        dd if=/dev/zero of="$dir/filler" bs=4k status=none 2>/dev/null
        check "full: the file system is full" eval '! echo x >"$dir/probe" 2>/dev/null'
        rm -f "$dir/probe"
        close_main "$PID" "$WIN"
        expect_saved "full file system" "$dir/monitor.dat"
        check "full: nothing said" eval '! grep -q . "$VERR"'
    else
        fail_case "full: no main window"
    fi
else
    echo "    (a tmpfs cannot be mounted here: the full file system case is left out)"
fi

# --- monitor.dat a bind mount ----------------------------------------------------------------------
dir=$(new_dir bound)
write_settings "$E2E_ROOT/bound.dat" 6=" 4096" 16=" 250"
touch "$dir/monitor.dat"
if mount --bind "$E2E_ROOT/bound.dat" "$dir/monitor.dat" 2>/dev/null; then
    E2E_MOUNTS+=("$dir/monitor.dat")
    if resized_start "$dir"; then
        close_main "$PID" "$WIN"
        expect_saved "bind mount" "$E2E_ROOT/bound.dat"
        check "bind mount: still the bound file" mountpoint -q "$dir/monitor.dat"
    else
        fail_case "bind mount: no main window"
    fi
else
    echo "    (no bind mount here: that case is left out)"
fi

# --- a directory the user cannot create files in -----------------------------------------------
mapfile -t -d ' ' nobody < <(as_nobody_wrapper | tr -d '\n')
if [ ${#nobody[@]} -gt 0 ]; then
    vistrel_for_nobody "${nobody[@]}"
    dir=$(new_dir closed-directory)
    write_settings "$dir/monitor.dat" 6=" 4096" 16=" 250"
    chown "$NOBODY_UID:$NOBODY_GID" "$dir/monitor.dat"
    if resized_start "$dir" "${nobody[@]}"; then
        close_main "$PID" "$WIN"
        expect_saved "directory without write access" "$dir/monitor.dat"
        expect "directory without write access: nothing else there" "$(ls -A "$dir")" monitor.dat
    else
        fail_case "directory without write access: no main window"
    fi
else
    echo "    (no unprivileged user here: the closed directory case is left out)"
fi

# --- extended attributes and ACLs ------------------------------------------------------------------
dir=$(new_dir attributes)
write_settings "$dir/monitor.dat" 6=" 4096" 16=" 250"
if command -v setfattr >/dev/null && command -v setfacl >/dev/null &&
    setfattr -n user.vistrel.note -v kept "$dir/monitor.dat" 2>/dev/null &&
    setfacl -m "u:$NOBODY_UID:rw" "$dir/monitor.dat" 2>/dev/null; then
    if resized_start "$dir"; then
        close_main "$PID" "$WIN"
        expect_saved "attributes" "$dir/monitor.dat"
        expect "attributes: the user attribute kept" \
            "$(getfattr --only-values -n user.vistrel.note "$dir/monitor.dat" 2>/dev/null)" kept
        expect "attributes: the ACL entry kept" \
            "$(getfacl -cn "$dir/monitor.dat" 2>/dev/null | grep "^user:$NOBODY_UID:")" \
            "user:$NOBODY_UID:rw-"
    else
        fail_case "attributes: no main window"
    fi
else
    echo "    (setfattr/setfacl missing or not supported here: the attributes case is left out)"
fi
finish
