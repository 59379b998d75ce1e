#!/usr/bin/env bash
# What a screen-reader user hears of a drive row, through the screen reader itself: Orca, with
# speech-dispatcher speaking through an output module of the test's own (speech-dispatcher's
# generic module, whose command writes each text it is given to a file instead of a sound card).
# With nothing changing on the drives, no change event over AT-SPI is for a value that stayed
# the same (a11y_events.py). The focused row's drive filled past its threshold: Orca says the
# alarm. Where Am I on it: the row, its drive, its figures in words and the alarm.
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh" "$@"

need_tools orca speech-dispatcher
[ -x /usr/lib/speech-dispatcher-modules/sd_generic ] ||
    skip "speech-dispatcher's generic output module is not installed"
/usr/bin/python3 -c 'import pyatspi, speechd' 2>/dev/null ||
    skip "python3-pyatspi or python3-speechd is not installed"
need_mount_namespace tmpfs
start_x
start_a11y
MiB=1048576

# speech-dispatcher, on a socket of its own, its one output module the listener; sound goes to
# ALSA's null device (it opens a sound device even for a module that makes none).
sd="$E2E_ROOT/speech"
said="$E2E_ROOT/said"
mkdir -p "$sd/modules"
: >"$said"
cat >"$sd/speechd.conf" <<EOF
LogLevel 3
LogDir "$sd"
AudioOutputMethod "alsa"
AudioALSADevice "null"
AddModule "listener" "sd_generic" "listener.conf"
DefaultModule listener
DefaultLanguage "en"
EOF
cat >"$sd/modules/listener.conf" <<EOF
GenericExecuteSynth "printf '%s\\\\n' \\'\$DATA\\' >>$said"
GenericLanguage "en" "en" "utf-8"
AddVoice "en" "MALE1" "default"
EOF
speech-dispatcher -s -t 0 -C "$sd" -c unix_socket -S "$sd/socket" \
    -m /usr/lib/speech-dispatcher-modules >"$sd/out" 2>&1 &
E2E_PIDS+=("$!")
export SPEECHD_ADDRESS="unix_socket:$sd/socket"
wait_for 10 test -S "$sd/socket" || skip "speech-dispatcher did not start: $(tail -3 "$sd/out")"

# Four rows on tmpfs drives of 8 MiB, thresholds 2 MiB, disks every second.
dirs=()
for n in 1 2 3 4; do
    dirs+=("$E2E_ROOT/d$n")
    mkdir "$E2E_ROOT/d$n"
done
dir=$(new_dir run)
write_settings "$dir/monitor.dat" 2="${dirs[0]}" 3="${dirs[1]}" 4="${dirs[2]}" 5="${dirs[3]}" \
    6=" $((2 * MiB))" 7=" $((2 * MiB))" 8=" $((2 * MiB))" 9=" $((2 * MiB))" 17=" 1"
start_in_namespace "$dir" 'for d in "$1" "$2" "$3" "$4"; do
        mount -t tmpfs -o size=8m vistrel-e2e "$d" || exit 1
    done
    exec "$5"' "${dirs[@]}"
WIN=$(main_window "$VPID") || { echo "FAIL - no main window"; cat "$VERR"; exit 1; }
wait_for 10 eval '[ -n "$(a11y row4.bar 2>/dev/null)" ]' ||
    { echo "FAIL - the window is not in the accessibility tree"; exit 1; }

# Nothing changes on the drives: over six disk samples, every event is for a change.
events=$(/usr/bin/python3 "$here/a11y_events.py" 6)
echo "    $(head -1 <<<"$events")"
tail -n +2 <<<"$events" | head -5 | sed 's/^/    /'
expect "change events for a value that stayed the same" \
    "$(sed -n 's/^events [0-9]* unchanged //p' <<<"$events")" 0

# Orca, on the desktop's accessibility bus, with speech-dispatcher; it presents the focused
# drive list of row 1 once it is up.
GSETTINGS_BACKEND=memory orca --debug-file="$E2E_ROOT/orca.debug" >"$E2E_ROOT/orca.out" 2>&1 &
E2E_PIDS+=("$!")
if ! wait_for 20 grep -q "^Drive 1: " "$said"; then
    [ "$E2E_FAILS" -eq 0 ] || finish
    skip "Orca did not present the window within 20 s (said: $(tr '\n' '|' <"$said"); $(tail -2 "$E2E_ROOT/orca.out"))"
fi
sleep 1
: >"$said"

in_ns dd if=/dev/zero of="${dirs[0]}/x" bs=1M count=3 status=none
check "Orca says the alarm as it starts on the focused row" \
    wait_for 10 grep -q "Alarm: space in use above the threshold" "$said"
echo "    said: $(tr '\n' '|' <"$said")"
sleep 2
: >"$said"

press "$WIN" KP_Enter # Orca's Where Am I (desktop layout)
wait_for 10 grep -q "Alarm" "$said"
sleep 1
heard=$(tr '\n' ' ' <"$said")
echo "    said: $heard"
check "Where Am I: the row and its drive" grep -qF "Drive 1: ${dirs[0]}" "$said"
check "Where Am I: the figures in words" grep -qF "3.00 MiB in use of 8.00 MiB" "$said"
check "Where Am I: the alarm" grep -qF "Alarm: space in use above the threshold" "$said"

# The figures move on while the alarm lasts: Where Am I says them as they are now (no speech
# meanwhile: a figure's change is no alarm).
: >"$said"
in_ns dd if=/dev/zero of="${dirs[0]}/y" bs=1M count=1 status=none
sleep 3
expect "said while the figures changed" "$(tr '\n' '|' <"$said")" ""
press "$WIN" KP_Enter
wait_for 10 grep -q "Alarm" "$said"
sleep 1
echo "    said: $(tr '\n' ' ' <"$said")"
check "Where Am I again: the figures as they are now" grep -qF "4.00 MiB in use of 8.00 MiB" "$said"

close_main "$VPID" "$WIN"
expect "exit status" "$STATUS" 0

finish
