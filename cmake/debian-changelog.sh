#!/usr/bin/env bash
# Writes CHANGELOG.md in Debian's changelog form, compressed as Debian keeps it (gzip -9n), for
# a native package: one entry per "## VERSION (YYYY-MM-DD)" heading, its "- " items as "  * ",
# signed by the maintainer on the release's date. What stands under "## Unreleased" has no
# version yet and is left out. Without a maintainer (a build that is not
# packaged) the changelog is CHANGELOG.md itself, compressed the same way.
#
#     debian-changelog.sh CHANGELOG.md OUT.gz PACKAGE ["Full Name <address>"]
set -euo pipefail
in=${1:?usage: $0 CHANGELOG.md OUT.gz PACKAGE [MAINTAINER]}
out=${2:?}
package=${3:?}
maintainer=${4-}

if [ -z "$maintainer" ]; then
    gzip -9n -c "$in" >"$out"
    exit 0
fi

# sign DATE: the entry's trailer line.
sign() { printf '\n -- %s  %s\n' "$maintainer" "$(LC_ALL=C date -u -R -d "$1")"; }

debian=$(
    date=
    unreleased=
    while IFS= read -r line; do
        if [[ $line =~ ^##\ ([0-9][^ ]*)\ \(([0-9]{4}-[0-9]{2}-[0-9]{2})\)$ ]]; then
            [ -z "$date" ] || { sign "$date"; echo; }
            date=${BASH_REMATCH[2]}
            unreleased=
            printf '%s (%s) unstable; urgency=medium\n\n' "$package" "${BASH_REMATCH[1]}"
        elif [ "$line" = "## Unreleased" ] && [ -z "$date" ]; then
            unreleased=1
        elif [ -n "$unreleased" ] || [ -z "$date" ] || [ -z "$line" ]; then
            continue
        elif [[ $line == "- "* ]]; then
            printf '  * %s\n' "${line#- }"
        elif [[ $line == "  "* ]]; then
            printf '    %s\n' "${line#  }"
        else
            echo "debian-changelog.sh: $in: not an item of a release: $line" >&2
            exit 1
        fi
    done <"$in"
    [ -n "$date" ] || { echo "debian-changelog.sh: $in: no release heading" >&2; exit 1; }
    sign "$date"
)
printf '%s\n' "$debian" | gzip -9n >"$out"
