#!/usr/bin/env bash
# Builds what the Windows program needs, Qt for Windows included (scripts/windows-qt.sh: once,
# long), the Linux program, and the zip, then tests the Windows program under Wine. Once the kit
# is built, scripts/test.sh runs the same test on every run.
set -euo pipefail
src="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$src"
scripts/setup-deps.sh test
scripts/setup-deps.sh windows-gui
scripts/windows-qt.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)" --target vistrel
bash scripts/test.d/windows-gui.sh
