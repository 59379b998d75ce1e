#!/usr/bin/env bash
# Builds the Debian package build/package/vistrel_<version>_<arch>.deb from the release build.
# The maintainer is taken from DEBFULLNAME and DEBEMAIL, as Debian's own tools take it:
#     DEBFULLNAME='Your Name' DEBEMAIL=you@example.org ./scripts/package.sh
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
rm -rf "$src/build/package"
cpack --config "$src/build/release/CPackConfig.cmake" -B "$src/build/package"
rm -rf "$src/build/package/_CPack_Packages"
ls "$src"/build/package/vistrel_*.deb
