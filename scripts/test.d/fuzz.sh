#!/usr/bin/env bash
# Fuzzes the settings load for a bounded time (FUZZ_SECONDS, 60 by default), starting from a few
# settings files made here, then the readers of node exporters' answers, of the hosts file and of a Prometheus server's JSON
# (EXPORTER_FUZZ_SECONDS, 30 by default). Exits non-zero when an input crashes, hangs or trips a sanitizer;
# such inputs are kept in build/fuzz/artifacts/ to be replayed with the target.
set -euo pipefail
src="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
cd "$src"

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target settings_load_fuzz exporter_answer_fuzz

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir "$work/corpus" "$work/tmp" "$work/answers"
artifacts="$src/build/fuzz/artifacts"
mkdir -p "$artifacts"

# The settings records as the end-to-end tests write them.
source "$src/tests/e2e/settings.sh"
settings() { # the 16 texts of records 2 to 17
    head -c 30 /dev/zero
    for text in "$@"; do one_record "$text"; done
}
settings "${DEFAULT_TEXTS[@]}" >"$work/corpus/defaults"
settings "/home [Home]" / /media/usb / " 123456789" " 5000000000000" "abc" " 1" " 6315.5" \
    "1E+10" " 0.5" " 1" " 2" " 0" " 250" " 0.5" >"$work/corpus/changed"

TMPDIR="$work/tmp" build/fuzz/fuzz/settings_load_fuzz -max_total_time="${FUZZ_SECONDS:-60}" \
    -max_len=1024 -timeout=10 -print_final_stats=1 -artifact_prefix="$artifacts/" "$work/corpus"

# An exporter's answer of a few filesystems, and a hosts file.
fs_line() { # series mountpoint value
    printf 'node_filesystem_%s{device="/dev/sda1",fstype="ext4",mountpoint="%s"} %s\n' "$@"
}
{
    printf '# HELP node_filesystem_size_bytes Filesystem size in bytes.\n'
    printf '# TYPE node_filesystem_size_bytes gauge\n'
    fs_line size_bytes / 1.0502754304e+11
    fs_line free_bytes / 5.5734882304e+10
    fs_line avail_bytes / 5.0342895616e+10
    fs_line device_error / 0
    fs_line size_bytes '/srv/my \"disk\\' 4096 1700000000000
    fs_line free_bytes '/srv/my \"disk\\' NaN
    fs_line avail_bytes '/srv/my \"disk\\' +Inf
    printf 'go_goroutines 8\n'
} >"$work/answers/exporter"
printf '# NAME URL\nnas http://nas.local:9100/metrics\nvps https://u:p%%40@[::1]:9100/ ca=ca.pem\n' \
    >"$work/answers/hosts"
# A Prometheus server's answers: the rows' query, the listing, an error.
cat >"$work/answers/server" <<'JSON'
{"status":"success","data":{"resultType":"vector","result":[
 {"metric":{"__name__":"up","instance":"web-03:9100","job":"node"},"value":[1700000001.5,"1"]},
 {"metric":{"vistrel_sample":"time","instance":"web-03:9100","job":"node"},"value":[1700000001.5,"1700000000.25"]},
 {"metric":{"__name__":"node_filesystem_size_bytes","instance":"web-03:9100","mountpoint":"/srv","fstype":"ext4","device":"/dev/sda1"},"value":[1700000001.5,"1.0502754304e+11"]},
 {"metric":{"__name__":"node_filesystem_free_bytes","instance":"web-03:9100","mountpoint":"/srv","fstype":"ext4","device":"/dev/sda1"},"value":[1700000001.5,"5573488230"]},
 {"metric":{"__name__":"node_filesystem_avail_bytes","instance":"web-03:9100","mountpoint":"/srv","fstype":"ext4","device":"/dev/sda1"},"value":[1700000001.5,"NaN"]},
 {"metric":{"instance":"db:9100","mountpoint":"/my \"disk\"\u00e9","fstype":"xfs","device":"/dev/vda"},"value":[1700000001.5,"+Inf"]}
]},"warnings":[]}
JSON
printf '{"status":"error","errorType":"bad_data","error":"parse error"}' >"$work/answers/server-error"

TMPDIR="$work/tmp" build/fuzz/fuzz/exporter_answer_fuzz -max_total_time="${EXPORTER_FUZZ_SECONDS:-30}" \
    -max_len=4096 -timeout=10 -print_final_stats=1 -artifact_prefix="$artifacts/" "$work/answers"
