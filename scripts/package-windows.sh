#!/usr/bin/env bash
# Builds the program for 64-bit Windows and packs it as
# build/package/vistrel-<version>-windows-x86_64.zip: one folder holding vistrel.exe, the Qt
# DLLs and plugins it loads, the mingw runtime DLLs they need, the licence texts and a README.
# Unzipped anywhere on Windows 10 or later (or under Wine) it runs as it is; it needs nothing but
# what Windows itself has, which is checked here, DLL by DLL.
#
# Qt comes from scripts/windows-qt.sh (built once, cached outside the checkout).
set -euo pipefail
src="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$src"

fail() {
    printf 'package-windows: %s\n' "$*" >&2
    exit 1
}

scripts/setup-deps.sh windows-gui
# The program's own licence goes into the package with it.
[ -f "$src/LICENSE" ] || fail "there is no LICENSE file at the top of the checkout to ship"
scripts/windows-qt.sh
kit=$(scripts/windows-qt.sh --kit-path)

build="$src/build/windows-gui"
cmake --preset windows-gui -DVISTREL_QT_KIT="$kit" >/dev/null
cmake --build --preset windows-gui -j "${VISTREL_JOBS:-$(nproc)}"

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[ -n "$version" ] || fail "no project version in $build/CMakeCache.txt"
name="vistrel-$version-windows-x86_64"
stage="$build/package/$name"
rm -rf "$build/package"
mkdir -p "$stage/platforms" "$stage/styles" "$stage/tls" "$stage/licenses"

triple=x86_64-w64-mingw32
objdump=$triple-objdump
cp "$build/vistrel.exe" "$stage/"
# The requests to other machines, with Qt Network, loaded only for a hosts file that names one.
cp "$build/vistrel-fetch.dll" "$stage/"
# The plugins Qt loads for a window: the Windows platform and the Windows 10 style.
cp "$kit/plugins/platforms/qwindows.dll" "$stage/platforms/"
cp "$kit/plugins/styles/qwindowsvistastyle.dll" "$stage/styles/"
# TLS for the hosts file's https exporters, from Windows itself (Schannel).
cp "$kit/plugins/tls/qschannelbackend.dll" "$stage/tls/"

# The DLLs Windows 10 has of its own in System32 (and that Wine provides): what the program and
# its Qt may import and need not ship. Anything else they import must come from the kit or the
# runtime, or the package would not start on a plain Windows.
# The api-ms-win-* names are API sets, which the loader of Windows 8 and later maps to its own
# DLLs; shcore.dll came with Windows 8.1.
windows_dlls=" advapi32.dll authz.dll bcrypt.dll comctl32.dll comdlg32.dll crypt32.dll d3d11.dll
    d3d9.dll dnsapi.dll dwmapi.dll dwrite.dll dxgi.dll gdi32.dll imm32.dll iphlpapi.dll
    kernel32.dll mpr.dll msvcrt.dll netapi32.dll ole32.dll oleaut32.dll secur32.dll setupapi.dll
    shcore.dll shell32.dll shlwapi.dll user32.dll userenv.dll uxtheme.dll version.dll winhttp.dll
    winmm.dll ws2_32.dll wtsapi32.dll
    api-ms-win-core-synch-l1-2-0.dll api-ms-win-core-winrt-l1-1-0.dll
    api-ms-win-core-winrt-string-l1-1-0.dll"
windows_dlls=" $(echo $windows_dlls) " # one space around each name
runtime_dir() { # the folder of one of the mingw runtime's DLLs
    local found
    found=$($triple-g++-posix -print-file-name="$1")
    [ "$found" != "$1" ] && [ -f "$found" ] && dirname "$found"
}
dll_dirs=("$kit/bin")
for dll in libstdc++-6.dll libwinpthread-1.dll; do
    dir=$(runtime_dir "$dll") || fail "the mingw runtime has no $dll"
    dll_dirs+=("$dir")
done
shipped=()
todo=("$stage/vistrel.exe" "$stage/vistrel-fetch.dll" "$stage/platforms/qwindows.dll" "$stage/styles/qwindowsvistastyle.dll"
    "$stage/tls/qschannelbackend.dll")
while [ ${#todo[@]} -gt 0 ]; do
    file=${todo[0]}
    todo=("${todo[@]:1}")
    imports=$($objdump -p "$file" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr 'A-Z' 'a-z')
    for dll in $imports; do
        case "$windows_dlls" in *" $dll "*) continue ;; esac
        # Already in the package, under the name it was found by.
        found=
        for f in "${shipped[@]}"; do
            [ "$(basename "$f" | tr 'A-Z' 'a-z')" = "$dll" ] && found=$f
        done
        [ -n "$found" ] && continue
        for dir in "${dll_dirs[@]}"; do
            for f in "$dir"/*; do
                [ "$(basename "$f" | tr 'A-Z' 'a-z')" = "$dll" ] && found=$f
            done
            [ -n "$found" ] && break
        done
        [ -n "$found" ] ||
            fail "$(basename "$file") needs $dll, which neither Windows nor the package provides"
        cp "$found" "$stage/"
        shipped+=("$found")
        todo+=("$stage/$(basename "$found")")
    done
done

# Symbol tables are of no use on a user's machine (the runtime's DLLs come with all of theirs).
find "$stage" -name '*.exe' -o -name '*.dll' | while read -r f; do
    $triple-strip --strip-unneeded "$f"
done

# Licences: the program's, Qt's (LGPL 3, the kit's sources are Debian's qt6-base), and the
# runtime's (GCC's runtime library exception; winpthreads' MIT and BSD terms), as Debian
# ships them with the packages the DLLs come from.
cp "$src/LICENSE" "$stage/LICENSE.txt"
cp "$kit/licenses/LGPL-3.0-only.txt" "$stage/licenses/Qt-LGPL-3.0.txt"
cp "$kit/licenses/GPL-3.0-only.txt" "$stage/licenses/Qt-GPL-3.0.txt"
cp "$kit/licenses/debian-copyright" "$stage/licenses/Qt-copyright.txt"
for f in "${shipped[@]}"; do
    case "$(basename "$f")" in Qt6*) continue ;; esac
    pkg=$(dpkg -S "$(readlink -f "$f")" 2>/dev/null | sed -n '1s/:.*//p')
    [ -n "$pkg" ] && [ -f "/usr/share/doc/$pkg/copyright" ] ||
        fail "found no licence text for $(basename "$f") (no Debian package holds it)"
    cp "/usr/share/doc/$pkg/copyright" "$stage/licenses/$(basename "$f" .dll)-copyright.txt"
done

qt_source_version=$(cut -d' ' -f1 "$kit/vistrel-kit.stamp")
sed -e "s/@VERSION@/$version/g" -e "s/@QT_SOURCE_VERSION@/$qt_source_version/g" \
    "$src/resources/windows/README.txt" >"$stage/README.txt"
# Windows' own editor wants CR LF.
sed -i 's/$/\r/' "$stage/README.txt" "$stage/LICENSE.txt"

mkdir -p "$src/build/package"
zip="$src/build/package/$name.zip"
rm -f "$zip"
(cd "$build/package" && cmake -E tar cf "$zip" --format=zip "$name")
printf 'package-windows: %s (%s bytes)\n' "$zip" "$(stat -c %s "$zip")"
(cd "$build/package" && find "$name" -type f | sort | sed 's/^/    /')
