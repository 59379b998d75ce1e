#!/usr/bin/env bash
# Fails when a C++ file differs from what clang-format 14 makes of it with the committed
# .clang-format, and lists the files; `clang-format-14 -i FILE` mends one.
set -euo pipefail
src="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
cd "$src"

# The C++ folders, found without git: a machine set up by scripts/setup-deps.sh may have none.
mapfile -t files < <(find src tests bench fuzz -type f \( -name '*.cpp' -o -name '*.h' \) | sort)
[ ${#files[@]} -gt 0 ] || { echo "format: no C++ files found" >&2; exit 1; }
if clang-format-14 --dry-run -Werror "${files[@]}" 2>/dev/null; then
    echo "format: ${#files[@]} files as clang-format 14 writes them"
    exit 0
fi
echo "format: these files differ from clang-format 14's output:" >&2
for f in "${files[@]}"; do
    clang-format-14 --dry-run -Werror "$f" >/dev/null 2>&1 || echo "  $f" >&2
done
exit 1
