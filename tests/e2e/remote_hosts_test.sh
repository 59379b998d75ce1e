#!/usr/bin/env bash
# The hosts file and bad answers, as a user meets them (no exporter needed: a server of the
# test's own, tests/e2e/answer_server.py, answers badly on purpose on 127.0.0.1):
#  1. Bad lines are named on stderr with the file and their number; the good ones still count.
#  2. A hosts file that holds a password and others may read is refused with "chmod 600", and
#     the password is nowhere: not on stderr, not in a row's words.
#  3. Each bad answer makes its row n/a with the cause in its words: NaN, an answer over 4 MiB,
#     a redirect (not followed), garbage, a series twice, a size below the free bytes, an answer
#     that never ends, a compressed one that was not asked for.
source "$(dirname "$0")/lib.sh" "$@"

need_tools python3
start_x
start_a11y

tree_ready() { [ -n "$(a11y row4.bar 2>/dev/null)" ]; }
row_has() { a11y "row$1.$2" 2>/dev/null | grep -qF -- "$3"; }
used_is() { [ "$(a11y "row$1.used" 2>/dev/null | tr -d ,)" = "$2" ]; }
start_window() { # DIR [ARG...]
    local dir=$1
    shift
    start_vistrel "$dir" env QT_QPA_PLATFORM=xcb "$@"
    win=$(main_window "$VPID") || { echo "FAIL - no main window"; cat "$VERR"; exit 1; }
    wait_for 10 tree_ready || { echo "FAIL - the window is not in the accessibility tree"; exit 1; }
}

python3 "$(dirname "$0")/answer_server.py" >"$E2E_ROOT/server.out" 2>&1 &
E2E_PIDS+=("$!")
wait_for 10 grep -qs '^port ' "$E2E_ROOT/server.out" || { echo "FAIL - no answer server"; exit 1; }
port=$(sed -n 's/^port //p' "$E2E_ROOT/server.out")
url="http://127.0.0.1:$port"

# --- 1. bad lines ---------------------------------------------------------------------------
dir=$(new_dir lines)
cat >"$dir/hosts" <<HOSTS
# NAME URL
good $url/metrics
bad:name $url/metrics
nourl
http $url:99999/metrics
HOSTS
write_settings "$dir/monitor.dat" 2="good:/srv/media" 17=" 1"
start_window "$dir"
check "the good line counts" wait_for 10 used_is 1 3000000000000
expect "stderr names the three bad lines" "$(grep -c '"hosts", line [345]: ' "$VERR")" 3
check "line 4 says why" grep -q 'line 4: the line has a NAME but no URL' "$VERR"
close_main "$VPID" "$win"

# --- 2. a password others may read ------------------------------------------------------------
dir=$(new_dir password)
printf 'vps https://admin:s3cret@127.0.0.1:%s/metrics\n' "$port" >"$dir/hosts"
chmod 644 "$dir/hosts"
write_settings "$dir/monitor.dat" 2="vps:/srv/media" 17=" 1"
start_window "$dir"
check "the file is refused with chmod 600" grep -qF 'chmod 600 "hosts"' "$VERR"
check "the row says its host is not there" wait_for 5 row_has 1 desc "vps: no such host in hosts"
expect "the password is not on stderr" "$(grep -c s3cret "$VERR")" 0
expect "nor in the row's words" "$(a11y row1.desc | grep -c s3cret)" 0
close_main "$VPID" "$win"
expect "the record keeps the drive, without a password" "$(record "$dir/monitor.dat" 2)" \
    "vps:/srv/media"

# --- 3. bad answers ---------------------------------------------------------------------------
dir=$(new_dir answers)
cat >"$dir/hosts" <<HOSTS
nan $url/nan
big $url/large
redir $url/redirect
junk $url/garbage
HOSTS
write_settings "$dir/monitor.dat" 2="nan:/srv/media" 3="big:/srv/media" 4="redir:/srv/media" \
    5="junk:/srv/media" 17=" 1"
start_window "$dir"
check "NaN is refused" wait_for 10 row_has 1 desc "nan: /srv/media: the answer gives NaN as its size"
check "an answer over 4 MiB is cut off" wait_for 5 row_has 2 desc "big: answer too large"
check "a redirect is not followed" wait_for 5 row_has 3 desc "redir: the exporter redirects elsewhere"
check "garbage is no answer" wait_for 5 row_has 4 desc "junk: the answer is not in the exporter's text format"
for row in 1 2 3 4; do
    expect "row $row reads n/a" "$(a11y "row$row.used")" "n/a"
done
check "the program still runs" alive "$VPID"
close_main "$VPID" "$win"

dir=$(new_dir more-answers)
cat >"$dir/hosts" <<HOSTS
twice $url/twice
below $url/below
endless $url/endless
gzip $url/gzip
HOSTS
write_settings "$dir/monitor.dat" 2="twice:/srv/media" 3="below:/srv/media" \
    4="endless:/srv/media" 5="gzip:/srv/media" 17=" 1"
start_window "$dir"
check "a series given twice is refused" \
    wait_for 10 row_has 1 desc "twice: /srv/media: the answer gives the same series twice"
check "a size below the free bytes is refused" \
    wait_for 5 row_has 2 desc "below: /srv/media: the answer gives more free bytes than its size"
check "an answer that never ends is cut off" wait_for 5 row_has 3 desc "endless: answer too large"
check "a compressed answer not asked for is not inflated" \
    wait_for 5 row_has 4 desc "gzip: the answer is not in the exporter's text format"
check "the program still runs" alive "$VPID"
close_main "$VPID" "$win"

finish
