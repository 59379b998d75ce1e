#!/usr/bin/env bash
# Static checks over src/: clang-tidy with the committed .clang-tidy (bugprone, performance and
# naming rules) and include-what-you-use for includes that nothing uses. The Linux sources are
# checked with the default build's compile commands, the Windows backend with the cross build's;
# only configuring is needed, not a build. Fails on any finding (scripts/tidy.py says which).
set -euo pipefail
src="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
cd "$src"

cmake --preset default >/dev/null
cmake --preset windows >/dev/null
python3 scripts/tidy.py -j "${TIDY_JOBS:-$(nproc)}"
