#!/usr/bin/env bash
# The files that make Vistrel a desktop program: the desktop entry and the AppStream metainfo
# pass their validators without a single remark, agree on the component id and name the
# program's version as their latest release, as CHANGELOG.md does; the manual page renders
# without a warning; the copyright file is in Debian's machine-readable form, grants the MIT
# licence of LICENSE word for word, and the metainfo names the same licence.
#
#     desktop_files_test.sh RESOURCES_DIR APP_ID VERSION
#
# Exit status: 0 all checks passed, 1 a check failed, 77 skipped (no validator installed).
set -uo pipefail
resources=${1:?usage: $0 resources-dir app-id version}
app_id=${2:?}
version=${3:?}
entry="$resources/$app_id.desktop"
metainfo="$resources/$app_id.metainfo.xml"
fails=0 checked=0

report() { # DESCRIPTION STATUS [OUTPUT]
    checked=$((checked + 1))
    if [ "$2" -eq 0 ]; then
        echo "ok   - $1"
    else
        echo "FAIL - $1"
        [ -n "${3-}" ] && printf '%s\n' "$3" | sed 's/^/    /'
        fails=$((fails + 1))
    fi
}

if command -v desktop-file-validate >/dev/null; then
    out=$(desktop-file-validate "$entry" 2>&1)
    [ $? -eq 0 ] && [ -z "$out" ]
    report "desktop-file-validate: no error, warning or hint" $? "$out"
else
    echo "skip - desktop-file-validate is not installed (desktop-file-utils)"
fi

if command -v appstreamcli >/dev/null; then
    out=$(appstreamcli validate --no-net "$metainfo" 2>&1)
    report "appstreamcli validate --no-net" $? "$out"
else
    echo "skip - appstreamcli is not installed (appstream)"
fi

if command -v groff >/dev/null; then
    out=$(groff -man -ww -z "$resources/vistrel.1" 2>&1)
    [ -z "$out" ]
    report "the manual page renders without a warning" $? "$out"
fi

[ "$checked" -gt 0 ] || { echo "SKIP: none of the validators is installed"; exit 77; }

# Facts the validators do not know: the names that tie the files together.
id=$(sed -n 's:.*<id>\(.*\)</id>.*:\1:p' "$metainfo")
[ "$id" = "$app_id" ]
report "component id is the desktop entry's name: $id" $?
grep -q "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "$metainfo"
report "the metainfo launches the desktop entry" $?
latest=$(grep -o '<release version="[^"]*"' "$metainfo" | head -1 | cut -d'"' -f2)
[ "$latest" = "$version" ]
report "latest release is the program's version: $latest (program $version)" $?
# The changelog's newest release (below what is still unreleased) is this version, of the day
# the metainfo gives its release.
release_date=$(grep -o '<release version="[^"]*" date="[^"]*"' "$metainfo" | head -1 |
    cut -d'"' -f4)
newest=$(grep '^## ' "$resources/../CHANGELOG.md" | grep -v -m1 '^## Unreleased$')
[ "$newest" = "## $version ($release_date)" ]
report "CHANGELOG.md's newest entry is the release: $newest ($version, $release_date)" $?
grep -q '<binary>vistrel</binary>' "$metainfo"
report "the metainfo provides the binary" $?
exec_line=$(sed -n 's/^Exec=//p' "$entry")
[ "$exec_line" = "vistrel --user-config" ]
report "the menu entry keeps the settings in the user's configuration directory: $exec_line" $?
grep -q "^\.TH VISTREL 1 .*\"Vistrel $version\"" "$resources/vistrel.1"
report "the manual page names the version" $?

# The copyright file in Debian's machine-readable format: its header first, then a paragraph
# for all files naming the holders and a licence whose text it spells out. The metainfo claims
# no licence that file does not grant.
copyright="$resources/copyright"
licence=$(awk '/^Files: \*$/ { all = 1 } all && /^License: / { print $2; exit }' "$copyright")
head -1 "$copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' &&
    grep -q '^Copyright: .' "$copyright" && [ -n "$licence" ] &&
    awk -v l="$licence" '$0 == "License: " l { text = 1; next } text && /^ ./ { found = 1 } \
        text && !/^ / { text = 0 } END { exit !found }' "$copyright"
report "the copyright file is machine-readable and spells out its licence: ${licence:-none}" $?
project_licence=$(sed -n 's:.*<project_license>\(.*\)</project_license>.*:\1:p' "$metainfo")
[ "$licence" = MIT ] && [ "$project_licence" = MIT ]
report "the metainfo's licence is the copyright file's: $project_licence ($licence)" $?
# The licence text the package carries is the one at the top of the source tree, word for word.
licence_file="$resources/../LICENSE"
packaged=$(awk '$0 == "License: MIT" { text = 1; next } text && /^ / { print; seen = 1; next } \
    seen { exit } { text = 0 }' "$copyright" | sed 's/^ //; s/^\.$//')
diff <(printf '%s\n' "$packaged") <(sed -n '/^Permission/,$p' "$licence_file") >/dev/null &&
    grep -qx 'Copyright (c) [0-9]* The Vistrel developers' "$licence_file"
report "the copyright file's MIT text is LICENSE's, which names The Vistrel developers" $?

[ "$fails" -eq 0 ] || { echo "$fails check(s) failed"; exit 1; }
echo "all checks passed"
