#!/usr/bin/env bash
# Builds the Debian package build/package/vistrel_<version>_<arch>.deb from the release build.
# Install it with: sudo apt-get install ./build/package/vistrel_*.deb
set -euo pipefail
src="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$src/scripts/setup-deps.sh" package
cmake --preset release -S "$src" >/dev/null
cmake --build "$src/build/release"
rm -rf "$src/build/package"
cpack --config "$src/build/release/CPackConfig.cmake" -B "$src/build/package"
rm -rf "$src/build/package/_CPack_Packages"
ls "$src"/build/package/vistrel_*.deb
