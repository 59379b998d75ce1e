#!/usr/bin/env bash
# The whole Windows program under Wine, as a user meets it (tests/e2e/windows/gui_test.sh), from
# the zip that scripts/package-windows.sh packs. On a machine without the Qt kit for Windows
# that script builds it first (scripts/windows-qt.sh, minutes; cached outside the checkout
# after that), so every machine and every CI run tests what the zip ships.
set -euo pipefail
src="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
cd "$src"

say() { printf 'windows-gui: %s\n' "$*"; }
fail() {
    say "$*" >&2
    exit 1
}

if [ ! -f LICENSE ]; then
    say "skipped: there is no LICENSE file yet, which the Windows package must hold"
    exit 0
fi
linux="$src/build/default/vistrel"
[ -x "$linux" ] || fail "no Linux program at $linux to exchange settings files with (scripts/test.sh builds it first)"
command -v wine >/dev/null || fail "Wine is missing (scripts/setup-deps.sh test installs it)"

scripts/package-windows.sh
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/windows-gui/CMakeCache.txt)
zip="$src/build/package/vistrel-$version-windows-x86_64.zip"

# A Wine prefix of the build tree's own, which the test makes on its first run.
export WINEPREFIX="$src/build/windows-gui/wineprefix"
status=0
bash tests/e2e/windows/gui_test.sh "$zip" "$linux" || status=1
# The user's own paths: the controls driven as a user drives them, and the faults.
bash tests/e2e/windows/user_paths_test.sh "$zip" "$linux" || status=1
# The same in a Wine prefix as wineboot makes it, without the Arial the one above maps.
WINEPREFIX="$src/build/windows-gui/wineprefix-stock" VISTREL_WINE_STOCK_PREFIX=1 \
    bash tests/e2e/windows/user_paths_test.sh "$zip" "$linux" || status=1
exit "$status"
