#!/usr/bin/env bash
# The alarm colour on every colour scheme that qt6ct ships, in the real window: the figures of a
# row in alarm are a clear red, read on the window's background (4.5:1, or on a mid grey such
# as dusk's, where no clear red reaches that, the most that one can) and stand apart from the
# normal figures of the next row (3:1, or clearly another colour), as a screenshot shows them.
source "$(dirname "$0")/lib.sh" "$@"
schemes=(/usr/share/qt6ct/colors/*.conf)
[ -e "${schemes[0]}" ] || skip "qt6ct is not installed (its colour schemes are what is tested)"
[ -e /usr/lib/x86_64-linux-gnu/qt6/plugins/platformthemes/libqt6ct.so ] ||
    ls /usr/lib/*/qt6/plugins/platformthemes/libqt6ct.so >/dev/null 2>&1 ||
    skip "qt6ct's platform theme plugin is not installed"
/usr/bin/python3 -c 'import pyatspi' 2>/dev/null || skip "python3-pyatspi is not installed"
command -v import >/dev/null || skip "imagemagick is not installed"
start_x
start_a11y

export XDG_CONFIG_HOME="$E2E_ROOT/config"
mkdir -p "$XDG_CONFIG_HOME/qt6ct"
for scheme in "${schemes[@]}"; do
    name=$(basename "$scheme" .conf)
    printf '[Appearance]\ncolor_scheme_path=%s\ncustom_palette=true\nstyle=Fusion\n' "$scheme" \
        >"$XDG_CONFIG_HOME/qt6ct/qt6ct.conf"
    dir=$(new_dir "scheme-$name")
    # Row 1 in alarm (a threshold of 1 byte), row 2 not (a threshold beyond any drive).
    write_settings "$dir/monitor.dat" 7=" 999999999999999"
    start_vistrel "$dir" env QT_QPA_PLATFORMTHEME=qt6ct
    win=$(main_window "$VPID") || { echo "FAIL - $name: no main window"; cat "$VERR"; exit 1; }
    settled_geometry "$win" >/dev/null
    rows="$E2E_ROOT/rows-$name.txt"
    wait_for 10 eval '"$A11Y_PY" "$(dirname "$0")/a11y_rows.py" >"$rows" 2>/dev/null &&
        grep -q "^figure: Drive 2 space in use" "$rows"'
    alarm=$(sed -n 's/^figure: Drive 1 space in use: .* @ //p' "$rows")
    normal=$(sed -n 's/^figure: Drive 2 space in use: .* @ //p' "$rows")
    read -r ax ay _ _ <<<"$alarm"
    shot="$E2E_ROOT/$name.png"
    import -window root "$shot"
    # The background: left of row 1's used figure, in the gap beside its drive list.
    verdict=$("$A11Y_PY" "$(dirname "$0")/alarm_ink.py" "$shot" "$alarm" "$normal" \
        $((ax - 3)) $((ay + 2)))
    check "$name: $verdict" test "$?" -eq 0
    [ -n "${E2E_SHOTS-}" ] && cp "$shot" "$E2E_SHOTS/"
    close_main "$VPID" "$win"
done
finish
