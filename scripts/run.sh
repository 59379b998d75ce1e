#!/usr/bin/env bash
# Builds Vistrel and starts it. The settings file monitor.dat is kept in the directory this is
# started from.
set -euo pipefail
src="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$src/scripts/setup-deps.sh" run
cmake --preset release -S "$src" >/dev/null
cmake --build "$src/build/release"
exec "$src/build/release/vistrel" "$@"
