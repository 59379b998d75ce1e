#!/usr/bin/env bash
# Builds Vistrel and starts it. The settings file monitor.dat is kept in the directory this is
# started from. What the set-up and the build print goes to stderr, so stdout is the program's
# own: `./scripts/run.sh --help` prints the usage alone.
set -euo pipefail
src="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$src/scripts/setup-deps.sh" run >&2
cmake --preset release -S "$src" >/dev/null
cmake --build "$src/build/release" >&2
exec "$src/build/release/vistrel" "$@"
