#!/usr/bin/env bash
# Builds the Debian package build/package/vistrel_<version>_<arch>.deb (or in OUTDIR) from the
# release build. The maintainer is taken from DEBFULLNAME and DEBEMAIL, as Debian's own tools
# take it:
#     DEBFULLNAME='Your Name' DEBEMAIL=you@example.org ./scripts/package.sh [OUTDIR]
# Install it with: sudo apt-get install ./build/package/vistrel_*.deb
set -euo pipefail
src="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
if [ -z "${DEBFULLNAME-}" ] || [ -z "${DEBEMAIL-}" ]; then
    echo "package.sh: set DEBFULLNAME and DEBEMAIL to the maintainer's name and address" >&2
    exit 2
fi
"$src/scripts/setup-deps.sh" package
cmake --preset release -S "$src" -DVISTREL_MAINTAINER="$DEBFULLNAME <$DEBEMAIL>" >/dev/null
cmake --build "$src/build/release"
out=$(realpath -m "${1:-$src/build/package}")
rm -rf "$out"
cpack --config "$src/build/release/CPackConfig.cmake" -B "$out"
rm -rf "$out/_CPack_Packages"
ls "$out"/vistrel_*.deb
