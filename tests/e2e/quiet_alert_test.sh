#!/usr/bin/env bash
# The alert where no sound can be played (no sound server in the session here, and no sound card
# on most test machines): a row above its threshold with its beep box ticked rings at every disk
# sample, and stderr stays free of the sound libraries' complaints.
source "$(dirname "$0")/lib.sh" "$@"
start_x

dir=$(new_dir alert)
# Row 1 watches the root with a threshold of 1 byte and its beep box ticked; a disk sample a
# second.
write_settings "$dir/monitor.dat" 12=" 1" 17=" 1"
start_vistrel "$dir"
win=$(main_window "$VPID") || { echo "FAIL - no main window"; cat "$VERR"; exit 1; }
sleep 3.5 # three disk samples, each with its alert
close_main "$VPID" "$win"
expect "exit status" "$STATUS" 0
echo "    stderr: $(wc -l <"$VERR") line(s)"
check "no ALSA lines on stderr" test -z "$(grep -i 'alsa' "$VERR")"
check "nothing from the sound libraries on stderr" \
    test -z "$(grep -v -e '^vistrel: ' -e '^QStandardPaths: ' "$VERR")"
finish
