#!/usr/bin/env bash
# The Windows program as a Windows user meets it, under Wine on Xvfb + openbox: unzipped from its
# package, started, looked at and closed.
#  0. vistrel.exe carries what Explorer shows and the loader reads: its icon (16 to 256 pixels),
#     its version (the package's, on the Details tab) and its manifest (per-monitor DPI
#     awareness, the UTF-8 code page, the common controls 6, the Windows versions it knows).
#  1. vistrel.exe opens a window titled "Vistrel". Its drive lists offer Wine's drives, and
#     each row's figures are what GetDiskFreeSpaceExW says (total, and total less what is
#     available to the caller); the memory gauges move and their totals are
#     GlobalMemoryStatusEx's (a helper built here asks the API). The window's figures are read
#     from its own account of what it shows (the vistrel.shown log).
#     Nothing of Direct3D or OpenGL is loaded: the window draws with GDI.
#  2. A row whose threshold is below the space in use is red and beeps: MessageBeep, which Wine
#     rings as the X bell, heard on the test's own X server; once per disk sample. Rows below
#     their threshold stay plain, and a red row whose beep box is clear is silent.
#  3. Sample Rates and About open and close.
#  4. The close writes a monitor.dat that the Linux build loads as the same settings (it saves
#     them back byte for byte), and the other way round.
#  5. The command line as a Windows user meets it: --version and --help reach the output they
#     were started with; with no output at all (started from Explorer) an unknown option and a
#     --settings-dir that is no folder come up in a message box, not in silence; a folder named
#     outside the code page ("Réglages ü 测试") holds the settings.
#  6. A file that cannot be read is reset, and the program, which has no console, says so in a
#     message box that leaves the window running.
#  7. A row on another machine: a hosts file beside monitor.dat names an exporter on 127.0.0.1
#     (tests/e2e/answer_server.py, serving a file the test rewrites). Row 1 stored on one of its
#     filesystems shows that answer's exact figures and follows a change of them; row 2's list
#     offers its filesystems after the drives, and the one the user picks there is watched and
#     kept. A hosts file with a password that Everyone may read (Wine's access list for a file
#     that others may read) is refused, with the icacls command that makes it the user's alone.
#  8. Rows on a Prometheus server's machines: the hosts file names the server alone (Debian's
#     prometheus on 127.0.0.1, scraping two machines of the test's). Row 1 stored on one of
#     their filesystems shows its exact figures; row 2's list offers theirs after the drives,
#     host by host, and the one the user picks is watched. A server that stops answering makes
#     both rows n/a, "not responding" in their words (the tooltip); the close, the server still
#     hung, keeps both rows.
#
#     gui_test.sh PACKAGE.zip LINUX-VISTREL
# WINEPREFIX names a ready Wine prefix (scripts/test.d/windows-gui.sh makes one); without it
# one is made under the test's directory. VISTREL_SCREENSHOT names where the window's picture is
# kept.
source "$(dirname "$0")/wine.sh" "$@"

# --- 0. the program file ------------------------------------------------------------------------
version=$(basename "$zip" | sed -n 's/^vistrel-\(.*\)-windows-x86_64\.zip$/\1/p')
(cd "$(dirname "$exe")" && timeout 60 "$wine" "$E2E_ROOT/exe_resources.exe" vistrel.exe 2>&1) |
    tr -d '\r' >"$E2E_ROOT/resources"
resource() { sed -n "s/^$1 //p" "$E2E_ROOT/resources"; }
expect "vistrel.exe's icon holds the sizes Explorer and the task bar take" \
    "$(resource icon)" "16 32 48 256"
check "vistrel.exe's version is the package's ($version): $(resource version)" \
    grep -q "^version FileVersion=$version ProductVersion=$version ProductName=Vistrel " \
    "$E2E_ROOT/resources"
manifest=$(resource manifest)
for part in '<dpiAwareness[^>]*>PerMonitorV2<' '<activeCodePage[^>]*>UTF-8<' \
    'Microsoft.Windows.Common-Controls" version="6.0.0.0"' \
    '<supportedOS Id="{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"/>'; do
    check "vistrel.exe's manifest has $part" grep -q -- "$part" <<<"$manifest"
done

# --- 1. what the window shows ------------------------------------------------------------------
api >"$E2E_ROOT/api.before"
mapfile -t letters < <(awk '$1 == "drive" && $3 != "failed" { print tolower($2) }' "$E2E_ROOT/api.before")
[ ${#letters[@]} -ge 1 ] || { echo "FAIL - the API names no drive:"; cat "$E2E_ROOT/api.before"; exit 1; }
case " ${letters[*]} " in *" c: "*) ;; *) echo "FAIL - Wine has no C: (${letters[*]})"; exit 1 ;; esac
read -r _ _ c_total c_avail < <(grep -i '^drive c:' "$E2E_ROOT/api.before")
c_used=$((c_total - c_avail))
# Rows 1 and 4 above their threshold, row 1's beep box ticked and row 4's clear; rows 2 and 3
# below theirs (between the space in use and the total), their boxes ticked.
low=$((c_used / 2))
high=$((c_used + (c_total - c_used) / 2))
second=${letters[1]:-c:}
dir=$(new_dir windows-first)
write_settings "$dir/monitor.dat" 2="c:" 3="$second" 4="c:" 5="c:" 6=" $low" 7=" $high" \
    8=" $high" 9=" $low" 12=" 1" 13=" 1" 14=" 1" 15=" 0" 16=" 200" 17=" 1"
start_windows "$dir"
win=$(main_window "$VPID" 120) || { echo "FAIL - no window titled Vistrel"; cat "$VERR"; exit 1; }
echo "ok   - vistrel.exe opened a window titled Vistrel"
wait_for 30 eval '[ "$(distinct_memory)" -ge 3 ] && [ -n "$(last_row 4)" ]' ||
    { echo "FAIL - the window shows no figures:"; shown | head; }
api >"$E2E_ROOT/api.after"

offered=$(shown | grep -P '^Drive 1 offers\t' | tail -1 | cut -f2- | tr '\t' '\n' | cut -c1-2 | sort | tr '\n' ' ')
expect "the drive lists offer the drives Windows has" "$offered" "$(printf '%s\n' "${letters[@]}" | sort | tr '\n' ' ')"

# Other programs write to the disk meanwhile: the API is asked on both sides of the look.
slack=$((256 * 1048576))
for row in 1 2 3 4; do
    line=$(last_row "$row")
    drive=$(cut -f2 <<<"$line" | cut -c1-2)
    used=$(digits "$(cut -f3 <<<"$line")")
    total=$(digits "$(cut -f4 <<<"$line")")
    read -r _ _ t1 a1 < <(grep -i "^drive $drive" "$E2E_ROOT/api.before")
    read -r _ _ t2 a2 < <(grep -i "^drive $drive" "$E2E_ROOT/api.after")
    expect "row $row's size ($drive) is GetDiskFreeSpaceExW's total" "$total" "$t2"
    check "row $row's space in use ($used) is the total less what is available ($((t1 - a1))..$((t2 - a2)))" \
        near "$used" $(( (t1 - a1 + t2 - a2) / 2 )) $((slack + (a1 > a2 ? a1 - a2 : a2 - a1)))
done
for row in 1 4; do
    expect "row $row, above its threshold, is red" "$(last_row "$row" | cut -f5)" red
done
for row in 2 3; do
    expect "row $row, below its threshold, is plain" "$(last_row "$row" | cut -f5)" plain
done

# The totals move where other programs add swap meanwhile: the window's next samples (five a
# second) catch up with the API's figures.
memory_agrees() {
    read -r _ phys_total phys_avail page_total _ < <(api | grep '^memory')
    sleep 0.5
    read -r _ load phys_used phys_max virt_used virt_max < <(shown | grep '^memory' | tail -1)
    [ "$phys_max" = "$phys_total" ] && [ "$virt_max" = "$page_total" ]
}
wait_for 30 memory_agrees
expect "the physical gauge's total is GlobalMemoryStatusEx's" "$phys_max" "$phys_total"
expect "the virtual gauge's total is the commit limit" "$virt_max" "$page_total"
check "the physical memory in use ($phys_used) is the total less what is available ($((phys_total - phys_avail)))" \
    near "$phys_used" $((phys_total - phys_avail)) $((1024 * 1048576))
check "the load ($load %) is a percentage" test "$load" -ge 0 -a "$load" -le 100
check "the memory gauges move ($(distinct_memory) different readings in $(memory_lines) samples)" \
    test "$(distinct_memory)" -ge 3
# The window draws with GDI alone: no Direct3D, no OpenGL, and so under Wine no wined3d, Mesa
# or LLVM, loaded in the process.
graphics=$(grep -oiE '[^/]*(d3d9|d3d11|dxgi|opengl32|wined3d|libLLVM|libGLX?)[^/ ]*$' \
    "/proc/$VPID/maps" 2>/dev/null | sort -u | tr '\n' ' ')
expect "the running window has loaded no 3D graphics libraries" "$graphics" ""

# --- 2. the alarm's beep -------------------------------------------------------------------------
# One beep per disk sample (every second here), row 1's: row 4 is red too, but its box is clear.
samples() { shown | grep -cP '^row 1\t.*\tred$'; }
check "row 1's alarm rings the bell (MessageBeep)" wait_for 15 eval '[ "$(bells)" -ge 1 ]'
s0=$(samples) b0=$(bells)
wait_for 20 eval '[ "$(samples)" -ge $((s0 + 4)) ]'
s1=$(samples) b1=$(bells)
check "one beep per disk sample, row 1's alone ($((b1 - b0)) beeps in $((s1 - s0)) samples)" \
    test $((b1 - b0)) -ge $((s1 - s0 - 1)) -a $((b1 - b0)) -le $((s1 - s0 + 1))

# The window's picture, for whoever looks at the test's results.
shot="$E2E_ROOT/window.png"
import -frame -window "$win" "$shot" 2>/dev/null
[ -n "${VISTREL_SCREENSHOT:-}" ] && cp "$shot" "$VISTREL_SCREENSHOT"

# --- 3. Sample Rates and About -------------------------------------------------------------------
# dialog_opens KEYS... TITLE: the keys open a window of that title, and its close box (through
# the window manager) closes it again.
dialog_opens() {
    local title=${*: -1} keys=("${@:1:$#-1}") w attempt
    for attempt in 1 2 3; do
        press "$win" "${keys[0]}"
        sleep 0.5
        [ ${#keys[@]} -gt 1 ] && xdotool key --clearmodifiers "${keys[@]:1}"
        if wait_for 10 eval 'w=$(windows_of "$VPID" "^$title\$" | head -1); [ -n "$w" ]'; then
            wmctrl -i -c "$w"
            wait_for 10 eval '[ -z "$(windows_of "$VPID" "^$title\$")" ]'
            return
        fi
        xdotool key Escape Escape # a menu left open
    done
    return 1
}
check "Setup > Sample Rates opens its dialog" dialog_opens alt+s Down Return "Sample Rates"
check "About opens its dialog" dialog_opens alt+a "About Vistrel"

# --- 4. the close, and the settings on the other build ------------------------------------------
written=$(stat -c %i "$dir/monitor.dat")
close_windows
expect "vistrel.exe ends with status 0 after Exit" "$STATUS" 0
from_windows="$dir/monitor.dat"
# A save replaces the file as a whole.
check "the close saved the settings" test "$(stat -c %i "$from_windows")" != "$written"
expect "the close kept row 1's drive" "$(record "$from_windows" 2)" "c:"
expect "the close kept row 1's threshold" "$(record "$from_windows" 6)" " $low"
expect "the close kept row 4's beep box" "$(record "$from_windows" 15)" " 0"

# same_settings A B: records 2 to 17 of the two files are the same bytes.
same_settings() { cmp -s <(head -c $((17 * 30)) "$1" | tail -c +31) <(head -c $((17 * 30)) "$2" | tail -c +31); }

dir=$(new_dir linux-reads)
cp "$from_windows" "$dir/monitor.dat"
export QT_LOGGING_RULES="vistrel.shown.info=true"
start_vistrel "$dir"
lwin=$(main_window "$VPID" 30) || { echo "FAIL - the Linux build opened no window"; cat "$VERR"; exit 1; }
wait_for 10 eval 'grep -qP "^vistrel.shown: row 4\t" "$VERR"'
check "the Linux build shows row 1's drive as the Windows build stored it" \
    grep -qP '^vistrel.shown: row 1\tc:\t' "$VERR"
written=$(stat -c %i "$dir/monitor.dat")
close_main "$VPID" "$lwin"
expect "the Linux build ends with status 0 after Exit" "$STATUS" 0
check "the Linux build saved the settings" test "$(stat -c %i "$dir/monitor.dat")" != "$written"
check "the Linux build saves the Windows build's settings as they were" \
    same_settings "$dir/monitor.dat" "$from_windows"
same_settings "$dir/monitor.dat" "$from_windows" ||
    { show_records "$from_windows"; show_records "$dir/monitor.dat"; head -20 "$VERR"; }

# The other way round: a file the Linux build wrote, with its own drives.
dir=$(new_dir linux-writes)
write_settings "$dir/monitor.dat" 2="/" 3="/tmp" 6=" 12345" 7=" 67890" 12=" 1" 14=" 1" \
    10=" 6300" 11=" 6000" 16=" 750" 17=" 2"
start_vistrel "$dir"
lwin=$(main_window "$VPID" 30) || { echo "FAIL - the Linux build opened no window"; cat "$VERR"; exit 1; }
close_main "$VPID" "$lwin"
unset QT_LOGGING_RULES
cp "$dir/monitor.dat" "$E2E_ROOT/from-linux.dat"
start_windows "$dir"
win=$(main_window "$VPID" 120) || { echo "FAIL - no window titled Vistrel"; cat "$VERR"; exit 1; }
wait_for 30 eval '[ -n "$(last_row 4)" ]'
check "the Windows build shows row 2's drive as the Linux build stored it" \
    grep -qP '^row 2\t/tmp\t' <(shown)
written=$(stat -c %i "$dir/monitor.dat")
close_windows
expect "vistrel.exe ends with status 0 after Exit" "$STATUS" 0
check "the Windows build saved the settings" test "$(stat -c %i "$dir/monitor.dat")" != "$written"
check "the Windows build saves the Linux build's settings as they were" \
    same_settings "$dir/monitor.dat" "$E2E_ROOT/from-linux.dat"
same_settings "$dir/monitor.dat" "$E2E_ROOT/from-linux.dat" ||
    { show_records "$E2E_ROOT/from-linux.dat"; show_records "$dir/monitor.dat"; shown | head; }

# --- 5. the command line -------------------------------------------------------------------------
run_windows() { # ARGS...: the program's output with its exit status last, from a pipe
    (cd "$E2E_ROOT" && timeout 60 "$wine" "$exe" "$@" 2>&1; echo "status $?") | tr -d '\r'
}
out=$(run_windows --version)
expect "vistrel.exe --version prints the version on its output" "$(head -1 <<<"$out")" \
    "Vistrel $version"
expect "vistrel.exe --version ends with status 0" "$(tail -1 <<<"$out")" "status 0"
out=$(run_windows --help)
check "vistrel.exe --help prints the usage on its output" grep -q -- '--settings-dir <DIR>' <<<"$out"
# box_says ARGS...: started as Explorer starts it, with no standard handles at all (Wine's
# start.exe), a message box titled "Vistrel" comes up, and once it is dismissed the program
# ends with status 2.
box_says() {
    (cd "$E2E_ROOT" && exec "$wine" start /wait /unix "$exe" "$@" </dev/null >/dev/null 2>&1) &
    local pid=$! box
    E2E_PIDS+=("$pid")
    wait_for 60 eval '[ -n "$(xdotool search --onlyvisible --name "^Vistrel$" 2>/dev/null)" ]'
    box=$(xdotool search --onlyvisible --name "^Vistrel$" 2>/dev/null | head -1)
    if [ -z "$box" ]; then
        echo "    no message box came up"
        return 1
    fi
    import -window root "$E2E_ROOT/box-$1.png" 2>/dev/null
    press "$box" Return
    wait_exit "$pid" 30
    [ "$STATUS" = 2 ] || { echo "    status $STATUS"; return 1; }
}
check "an unknown option, with nowhere to print, comes up in a message box" box_says --bogus
check "a --settings-dir that is no folder comes up in a message box" \
    box_says --settings-dir 'C:\no such folder'
# A folder outside every code page: the settings are kept there.
wide="$E2E_ROOT/Réglages ü 测试"
mkdir "$wide"
write_settings "$wide/monitor.dat" 2="c:" 6=" 4242"
(cd "$E2E_ROOT" && exec env WINEQT_LOGGING_RULES="vistrel.shown.info=true" \
    WINEQT_FORCE_STDERR_LOGGING=1 "$wine" "$exe" --settings-dir "$(basename "$wide")") \
    >"$E2E_ROOT/wide.out" 2>"$E2E_ROOT/wide.err" &
VPID=$! VERR="$E2E_ROOT/wide.err"
E2E_PIDS+=("$VPID")
if win=$(main_window "$VPID" 120); then
    written=$(stat -c %i "$wide/monitor.dat")
    close_windows
    expect "vistrel.exe --settings-dir 'Réglages ü 测试' ends with status 0 after Exit" "$STATUS" 0
    check "the close saved the settings into 'Réglages ü 测试'" \
        test "$(stat -c %i "$wide/monitor.dat")" != "$written"
    expect "the settings in 'Réglages ü 测试' are kept" "$(record "$wide/monitor.dat" 6)" " 4242"
else
    echo "FAIL - vistrel.exe --settings-dir 'Réglages ü 测试' opened no window:"
    tr -d '\r' <"$E2E_ROOT/wide.err" | grep -v '^vistrel.shown' | head -5
    E2E_FAILS=$((E2E_FAILS + 1))
fi
# --- 6. the reset, told in a message box ----------------------------------------------------------
dir=$(new_dir windows-bad)
head -c 600 /dev/urandom >"$dir/monitor.dat"
cp "$dir/monitor.dat" "$E2E_ROOT/bad.dat"
start_windows "$dir"
win=$(main_window "$VPID" 120) || { echo "FAIL - no window titled Vistrel"; cat "$VERR"; exit 1; }
if box=$(message_box "$VPID" 30); then
    echo "ok   - a message box tells the reset"
    import -window root "$E2E_ROOT/reset.png" 2>/dev/null
    [ -n "${VISTREL_SCREENSHOT:-}" ] && cp "$E2E_ROOT/reset.png" "${VISTREL_SCREENSHOT%.png}-reset.png"
    press "$box" Return
    check "dismissed, the box goes" wait_for 20 eval '[ -z "$(message_box "$VPID" 1)" ]'
    check "dismissed, the program runs on" alive "$VPID"
else
    echo "FAIL - no message box tells the reset"
    E2E_FAILS=$((E2E_FAILS + 1))
fi
check "the former bytes are kept in monitor.dat.bad" cmp -s "$dir/monitor.dat.bad" "$E2E_ROOT/bad.dat"
close_windows
expect "vistrel.exe ends with status 0 after Exit" "$STATUS" 0

# --- 7. a row on another machine -------------------------------------------------------------------
# metrics USED-FREE-OF-/srv/media: the exporter's answer, as the server reads it at each request.
metrics() {
    cat >"$E2E_ROOT/metrics.tmp" <<METRICS
node_filesystem_size_bytes{device="/dev/sda1",fstype="ext4",mountpoint="/"} 1.0502754304e+11
node_filesystem_free_bytes{device="/dev/sda1",fstype="ext4",mountpoint="/"} 5.5734882304e+10
node_filesystem_avail_bytes{device="/dev/sda1",fstype="ext4",mountpoint="/"} 5.0342895616e+10
node_filesystem_size_bytes{device="/dev/sdb1",fstype="xfs",mountpoint="/srv/media"} 4000000000000
node_filesystem_free_bytes{device="/dev/sdb1",fstype="xfs",mountpoint="/srv/media"} $1
node_filesystem_avail_bytes{device="/dev/sdb1",fstype="xfs",mountpoint="/srv/media"} $1
METRICS
    mv "$E2E_ROOT/metrics.tmp" "$E2E_ROOT/metrics"
}
metrics 1000000000000
python3 "$here/../answer_server.py" --metrics "$E2E_ROOT/metrics" >"$E2E_ROOT/server.out" 2>&1 &
E2E_PIDS+=("$!")
wait_for 10 grep -qs '^port ' "$E2E_ROOT/server.out" || { echo "FAIL - no answer server"; exit 1; }
port=$(sed -n 's/^port //p' "$E2E_ROOT/server.out")
dir=$(new_dir remote)
printf '# the exporter\nnas http://127.0.0.1:%s/metrics\n' "$port" >"$dir/hosts"
write_settings "$dir/monitor.dat" 2="nas:/srv/media" 3="c:" 4="c:" 5="c:" 17=" 1"
start_windows "$dir"
win=$(main_window "$VPID" 120) || { echo "FAIL - no window titled Vistrel"; cat "$VERR"; exit 1; }
figures_are() { # ROW USED TOTAL: the row's last shown figures, digits alone
    local line
    line=$(last_row "$1")
    [ "$(digits "$(cut -f3 <<<"$line")")" = "$2" ] && [ "$(digits "$(cut -f4 <<<"$line")")" = "$3" ]
}
check "row 1 shows nas:/srv/media's used space and size as the exporter gives them" \
    wait_for 30 figures_are 1 3000000000000 4000000000000
last_row 1 | grep -qP '^row 1\tnas:/srv/media\t' || echo "    row 1: $(last_row 1)"
metrics 400000000000
check "row 1 follows the exporter's new figures" wait_for 15 figures_are 1 3600000000000 4000000000000
mapfile -t offered < <(shown | grep -P '^Drive 2 offers\t' | tail -1 | cut -f2- | tr '\t' '\n')
index=-1
for i in "${!offered[@]}"; do [ "${offered[$i]}" = "nas:/" ] && index=$i; done
expect "row 2's list offers nas's filesystems after the drives" \
    "$(printf '%s\n' "${offered[@]}" | grep -n '^nas:' | tr '\n' ' ')" \
    "$((${#offered[@]} - 1)):nas:/ ${#offered[@]}:nas:/srv/media "
# The focus starts on row 1's list: Tab to row 2's, Alt+Down opens it, the mouse picks nas:/.
xdotool key --clearmodifiers Tab
press "$win" alt+Down
if [ "$index" -ge 0 ] && wait_for 5 popup_item "$index" ${#offered[@]}; then
    check "row 2 shows the figures of nas:/, picked in its list" \
        wait_for 15 figures_are 2 $((105027543040 - 55734882304)) 105027543040
else
    echo "FAIL - row 2's list did not open, or offers no nas:/"
    E2E_FAILS=$((E2E_FAILS + 1))
fi
import -frame -window "$win" "$E2E_ROOT/remote.png" 2>/dev/null
[ -n "${VISTREL_SCREENSHOT:-}" ] && cp "$E2E_ROOT/remote.png" "${VISTREL_SCREENSHOT%.png}-remote.png"
close_windows
expect "vistrel.exe ends with status 0 after Exit" "$STATUS" 0
expect "the close keeps row 1 on the other machine" "$(record "$dir/monitor.dat" 2)" "nas:/srv/media"
expect "the close keeps the drive picked in row 2" "$(record "$dir/monitor.dat" 3)" "nas:/"

dir=$(new_dir remote-password)
printf 'vps https://admin:s3cret@127.0.0.1:%s/metrics\n' "$port" >"$dir/hosts"
chmod 644 "$dir/hosts"
write_settings "$dir/monitor.dat" 2="vps:/srv/media" 17=" 1"
start_windows "$dir"
win=$(main_window "$VPID" 120) || { echo "FAIL - no window titled Vistrel"; cat "$VERR"; exit 1; }
wait_for 30 eval '[ -n "$(last_row 1)" ]'
refusal=$(tr -d '\r' <"$VERR" | grep 'holds a password' | head -1)
check "a password that Everyone may read is refused, naming the file" \
    grep -qF 'hosts file "hosts" holds a password and others may read it' <<<"$refusal"
check "the refusal says what to run: icacls with the user alone, Everyone removed" \
    grep -qP '\(icacls "hosts" /inheritance:r /grant:r "[^"]+:F" /remove:g \*S-1-1-0\)$' <<<"$refusal"
[ -n "$refusal" ] && echo "    $refusal"
expect "the row reads n/a" "$(last_row 1 | cut -f3)" "n/a"
expect "the password is not on stderr" "$(grep -c s3cret "$VERR")" 0
close_windows

# --- 8. rows on a Prometheus server's machines -----------------------------------------------------
# Debian's Prometheus, started here on 127.0.0.1 with 1 s scrapes (prometheus_server.sh), scrapes
# two machines, each an answer server serving a file of the test's: web-01 with / and /srv/media,
# db with /srv. The hosts file names the server alone.
if command -v prometheus >/dev/null; then
    free_port() {
        python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
    }
    source "$here/../prometheus_server.sh"
    # machine INSTANCE MOUNT:SIZE:FREE:AVAIL...: an exporter of those filesystems, scraped as INSTANCE.
    machine() {
        local instance=$1 file fs size free avail n=0
        file="$E2E_ROOT/metrics.${1%%:*}"
        shift
        for fs; do
            IFS=: read -r mount size free avail <<<"$fs"
            n=$((n + 1))
            for series in "size $size" "free $free" "avail $avail"; do
                printf 'node_filesystem_%s_bytes{device="/dev/vd%s",fstype="ext4",mountpoint="%s"} %s\n' \
                    ${series% *} "$n" "$mount" ${series#* }
            done
        done >"$file"
        python3 "$here/../answer_server.py" --metrics "$file" >"$file.out" 2>&1 &
        E2E_PIDS+=("$!")
        wait_for 10 grep -qs '^port ' "$file.out" || { echo "FAIL - no answer server for $instance"; exit 1; }
        MACHINE_PORT[$instance]=$(sed -n 's/^port //p' "$file.out")
        MACHINE_EVERY[$instance]=1s
    }
    machine web-01:9100 /:105027543040:55734882304:50342895616 \
        /srv/media:4000000000000:1000000000000:999000000000
    machine db:9100 /srv:2000000000000:500000000000:400000000000
    start_server
    wait_scraped
    dir=$(new_dir server)
    printf '# the Prometheus server\n*  http://127.0.0.1:%s\n' "$SERVER_PORT" >"$dir/hosts"
    write_settings "$dir/monitor.dat" 2="web-01:/srv/media" 3="c:" 4="c:" 5="c:" 17=" 1"
    start_windows "$dir"
    win=$(main_window "$VPID" 120) || { echo "FAIL - no window titled Vistrel"; cat "$VERR"; exit 1; }
    check "row 1 shows web-01:/srv/media's used space and size as the server gives them" \
        wait_for 30 figures_are 1 3000000000000 4000000000000
    last_row 1 | grep -qP '^row 1\tweb-01:/srv/media\t' || echo "    row 1: $(last_row 1)"
    wait_for 15 eval 'shown | grep -qP "^Drive 2 offers\t.*\tdb:/srv(\t|$)"'
    mapfile -t offered < <(shown | grep -P '^Drive 2 offers\t' | tail -1 | cut -f2- | tr '\t' '\n')
    index=-1
    for i in "${!offered[@]}"; do [ "${offered[$i]}" = "db:/srv" ] && index=$i; done
    drives=$(printf '%s\n' "${offered[@]}" | grep -vc ':/')
    expect "row 2's list offers the server's machines after the drives, host by host" \
        "$(printf '%s\n' "${offered[@]}" | grep -n ':/' | tr '\n' ' ')" \
        "$((drives + 1)):db:/srv $((drives + 2)):web-01:/ $((drives + 3)):web-01:/srv/media "
    xdotool key --clearmodifiers Tab
    press "$win" alt+Down
    if [ "$index" -ge 0 ] && wait_for 5 popup_item "$index" ${#offered[@]}; then
        check "row 2 shows the figures of db:/srv, picked in its list" \
            wait_for 15 figures_are 2 1500000000000 2000000000000
    else
        echo "FAIL - row 2's list did not open, or offers no db:/srv"
        E2E_FAILS=$((E2E_FAILS + 1))
    fi
    import -frame -window "$win" "$E2E_ROOT/server.png" 2>/dev/null
    [ -n "${VISTREL_SCREENSHOT:-}" ] && cp "$E2E_ROOT/server.png" "${VISTREL_SCREENSHOT%.png}-server.png"
    # A server that stops answering (SIGSTOP: its connections stay open, nothing comes back).
    kill -STOP "$SERVER_PID"
    # not_responding ROW: the row reads n/a, and its words (after its colour) say why.
    not_responding() {
        local line
        line=$(last_row "$1")
        [ "$(cut -f3 <<<"$line")" = n/a ] && cut -f6 <<<"$line" | grep -qF "not responding"
    }
    check "a stopped server makes row 1 n/a, 'not responding'" wait_for 20 not_responding 1
    check "... and row 2, on its other machine" wait_for 5 not_responding 2
    echo "    row 1: $(last_row 1)"
    import -frame -window "$win" "$E2E_ROOT/server-stopped.png" 2>/dev/null
    [ -n "${VISTREL_SCREENSHOT:-}" ] && cp "$E2E_ROOT/server-stopped.png" "${VISTREL_SCREENSHOT%.png}-server-stopped.png"
    # The close, while the server still hangs, waits for none of its answers.
    close_windows
    kill -CONT "$SERVER_PID"
    expect "vistrel.exe ends with status 0 after Exit" "$STATUS" 0
    expect "the close keeps row 1 on the server's machine" "$(record "$dir/monitor.dat" 2)" "web-01:/srv/media"
    expect "the close keeps the server's drive picked in row 2" "$(record "$dir/monitor.dat" 3)" "db:/srv"
else
    echo "FAIL - Debian's prometheus is missing (scripts/setup-deps.sh test installs it)"
    E2E_FAILS=$((E2E_FAILS + 1))
fi

finish
