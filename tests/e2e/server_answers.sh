# Set-up of the tests of a Prometheus server's bad answers, sourced after lib.sh: a server of the
# test's own (tests/e2e/answer_server.py --api) answers for one machine, web, as a word in a file
# says, and the program watches web:/srv/media in row 1, asking every half second. `answer WORD
# CAUSE` checks that each bad answer makes the row n/a with the cause in its words, never a
# figure, and that the figures come back with the first good answer.

need_tools python3
start_x
start_a11y

tree_ready() { [ -n "$(a11y row4.bar 2>/dev/null)" ]; }
row_has() { a11y row1.desc 2>/dev/null | grep -qF -- "$1"; }
used_is() { [ "$(a11y row1.used 2>/dev/null | tr -d ,)" = "$1" ]; }

mode="$E2E_ROOT/mode"
echo good >"$mode"
python3 "$(dirname "$0")/answer_server.py" --api "$mode" >"$E2E_ROOT/server.out" 2>&1 &
E2E_PIDS+=("$!")
wait_for 10 grep -qs '^port ' "$E2E_ROOT/server.out" || { echo "FAIL - no answer server"; exit 1; }
port=$(sed -n 's/^port //p' "$E2E_ROOT/server.out")

dir=$(new_dir answers)
printf '* http://127.0.0.1:%s/prometheus/\n' "$port" >"$dir/hosts"
write_settings "$dir/monitor.dat" 2="web:/srv/media" 17=" 0.5"
start_vistrel "$dir"
win=$(main_window "$VPID") || { echo "FAIL - no main window"; cat "$VERR"; exit 1; }
wait_for 10 tree_ready || { echo "FAIL - the window is not in the accessibility tree"; exit 1; }

check "a good answer gives the figures" wait_for 10 used_is 3000000000000
check "the list offers the machine" wait_for 5 eval 'a11y row1.items | grep -qF "web:/srv/media"'

# answer WORD CAUSE: the server answers as WORD says; the row is n/a with CAUSE in its words,
# then the figures come back with a good answer.
answer() {
    echo "$1" >"$mode"
    check "$1: the row says '$2'" wait_for 6 row_has "$2"
    expect "$1: its figures read n/a" "$(a11y row1.used)" "n/a"
    echo good >"$mode"
    check "$1: the figures come back" wait_for 6 used_is 3000000000000
}
