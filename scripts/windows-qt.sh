#!/usr/bin/env bash
# Builds, once, the Qt that the Windows program links: QtBase for x86_64-w64-mingw32 (posix
# threads, like the rest of the Windows build), made from Debian's own qt6-base source of the
# version installed here, with the installed Qt as the host tools (moc, rcc, uic). Only Core, Gui,
# Widgets, Network (with the system's TLS, Schannel), the Windows platform plugin and the Windows
# styles, as shared libraries: Qt is LGPL, and linking it dynamically keeps the program's own
# licence.
#
# The kit goes to $VISTREL_QT_KIT (default ~/.cache/vistrel/qt-<version>-mingw), outside the
# checkout; when it is there already this does nothing. The source and the build tree live in
# $VISTREL_QT_WORK (default ~/.cache/vistrel/qt-src); the build tree is removed once the kit is
# installed. $VISTREL_QT_JOBS sets the build's parallelism (default: every core).
# `windows-qt.sh --kit-path` prints where the kit is (or goes) and does nothing else.
set -euo pipefail

fail() {
    printf 'windows-qt: %s\n' "$*" >&2
    exit 1
}

case "${1:-}" in
"") ;;
--kit-path) ;;
*) echo "usage: $0 [--kit-path]" >&2; exit 2 ;;
esac

# The target Qt must be the host Qt's version to the patch level: the host's moc writes the
# code that the target's headers compile.
host_version=$(dpkg-query -W -f='${Version}' qt6-base-dev-tools 2>/dev/null) ||
    fail "Debian's Qt tools are missing (scripts/setup-deps.sh windows-gui installs qt6-base-dev-tools)"
dpkg-query -W -f='${Status}' qt6-base-dev 2>/dev/null | grep -q 'install ok installed' ||
    fail "Debian's Qt is missing (scripts/setup-deps.sh windows-gui installs qt6-base-dev)"
qt_version=${host_version%%+*}
qt_version=${qt_version%%-*}

cache="${XDG_CACHE_HOME:-$HOME/.cache}/vistrel"
kit="${VISTREL_QT_KIT:-$cache/qt-$qt_version-mingw}"
work="${VISTREL_QT_WORK:-$cache/qt-src}"
jobs="${VISTREL_QT_JOBS:-$(nproc)}"
# Written last: a kit without them is half-installed and is built again. The stamp names the Qt,
# the recipe the way it was built, so a kit of an earlier recipe is built again too.
stamp="$kit/vistrel-kit.stamp"
recipe_file="$kit/vistrel-kit.recipe"
recipe="no Direct3D at start; network"
if [ "${1:-}" = --kit-path ]; then
    printf '%s\n' "$kit"
    exit 0
fi

if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$host_version" ] && [ -f "$recipe_file" ] &&
    [ "$(cat "$recipe_file")" = "$recipe" ]; then
    printf 'windows-qt: the Qt %s kit is ready in %s\n' "$qt_version" "$kit"
    exit 0
fi

# Only a build needs the tools.
command -v x86_64-w64-mingw32-g++-posix >/dev/null ||
    fail "the mingw-w64 cross compiler is missing (scripts/setup-deps.sh windows-gui installs it)"
for tool in apt-get dpkg-source cmake ninja perl; do
    command -v "$tool" >/dev/null || fail "$tool is missing (scripts/setup-deps.sh windows-gui installs it)"
done
[ -x /usr/lib/qt6/libexec/moc ] || fail "the host Qt has no moc at /usr/lib/qt6/libexec/moc"

started=$(date +%s)
mkdir -p "$work"
cd "$work"

# Debian's source, fetched with an apt configuration of this script's own: the machine's
# sources as deb-src entries, indexes kept here. The system's apt setup is left as it is.
source_dir="$work/qt6-base-${host_version%-*}"
if [ ! -f "$source_dir/.vistrel-unpacked" ]; then
    apt_dir="$work/apt"
    mkdir -p "$apt_dir/parts" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
    : >"$apt_dir/parts/deb-src.sources"
    for f in /etc/apt/sources.list.d/*.sources; do
        [ -e "$f" ] || continue
        # Each stanza that offers binary packages, offered again as source packages.
        awk 'BEGIN { RS = ""; ORS = "\n\n" }
             /(^|\n)Types:[^\n]*deb([ \n]|$)/ { sub(/Types:[^\n]*/, "Types: deb-src"); print }' \
            "$f" >>"$apt_dir/parts/deb-src.sources"
    done
    list=()
    for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [ -e "$f" ] && list+=("$f")
    done
    if [ ${#list[@]} -gt 0 ]; then
        sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "${list[@]}" >"$apt_dir/parts/deb-src.list"
    fi
    [ -s "$apt_dir/parts/deb-src.sources" ] || [ -s "$apt_dir/parts/deb-src.list" ] ||
        fail "found no apt sources in /etc/apt to fetch Debian's qt6-base source from"
    apt_opts=(-q -o Dir::Etc::SourceList=/dev/null -o "Dir::Etc::SourceParts=$apt_dir/parts"
        -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache")
    # apt hands downloads to its own user, who cannot write into this cache.
    [ "$(id -u)" -eq 0 ] && apt_opts+=(-o APT::Sandbox::User=root)
    apt-get "${apt_opts[@]}" update >"$work/apt-update.log" 2>&1 ||
        { cat "$work/apt-update.log" >&2; fail "apt-get update of the deb-src entries failed"; }
    rm -rf "$source_dir"
    apt-get "${apt_opts[@]}" source "qt6-base=$host_version" >"$work/apt-source.log" 2>&1 ||
        { cat "$work/apt-source.log" >&2; fail "apt-get source qt6-base=$host_version failed"; }
    [ -f "$source_dir/CMakeLists.txt" ] || fail "the qt6-base source did not unpack into $source_dir"
    touch "$source_dir/.vistrel-unpacked"
fi

# Only what the program uses; everything else is off, which also keeps the build short.
# Bundled third-party code throughout, so the kit needs no other mingw libraries. Tablet
# support is off: it needs the Wintab headers, which Debian's source leaves out. OpenGL is off
# through its input (FEATURE_opengl alone leaves dynamic OpenGL on, which then fails to build).
# Network takes TLS from Windows itself (Schannel), not from an OpenSSL the kit would have to ship.
# Direct2D (a second platform plugin) is off, and with it the DirectWrite 3 font database,
# which Qt builds only beside it; the text goes through GDI and DirectWrite as usual.
build="$work/build-$(basename "$kit")"
rm -rf "$build"
mkdir -p "$build"
cd "$build"
triple=x86_64-w64-mingw32

# No Direct3D at start. A Widgets window never draws with it: QtGui's D3D11 path serves Qt Quick
# and QRhi, so Direct3D 11 and DXGI are loaded only when first called, through these import
# libraries of the functions Qt calls, found before mingw-w64's own ones (__delayLoadHelper2
# comes from its runtime). The platform plugin asks Direct3D 9 which graphics card drives the
# screen each time it makes a window, for a crash of OpenGL windows on some two-card machines;
# this kit has no OpenGL, so the plugin is linked to a Direct3DCreate9 that answers "none", as
# a machine without Direct3D would. Under Wine either would load wined3d, OpenGL and Mesa's
# LLVM: megabytes and part of the start-up.
delay_libs="$build/delay-libs"
mkdir -p "$delay_libs"
delay_lib() { # DLL FUNCTION...
    local dll=$1
    shift
    printf 'LIBRARY %s\nEXPORTS\n' "$dll" >"$delay_libs/${dll%.dll}.def"
    printf '%s\n' "$@" >>"$delay_libs/${dll%.dll}.def"
    $triple-dlltool --input-def "$delay_libs/${dll%.dll}.def" \
        --output-delaylib "$delay_libs/lib${dll%.dll}.a" ||
        fail "could not make a delay-load library for $dll"
}
printf '%s\n' '#include <d3d9.h>' \
    'IDirect3D9* WINAPI Direct3DCreate9(UINT sdkVersion) { (void)sdkVersion; return 0; }' \
    >"$delay_libs/no_d3d9.c"
{ $triple-gcc-posix -O2 -c -o "$delay_libs/no_d3d9.o" "$delay_libs/no_d3d9.c" &&
    $triple-ar rcs "$delay_libs/libd3d9.a" "$delay_libs/no_d3d9.o"; } ||
    fail "could not build the Direct3D 9 stand-in"
delay_lib d3d11.dll D3D11CreateDevice
delay_lib dxgi.dll CreateDXGIFactory1 CreateDXGIFactory2
features_off=(dbus sql printsupport vulkan testlib concurrent xml
    androiddeployqt tabletevent zstd icu freetype fontconfig jpeg gif direct2d directwrite3
    system_zlib system_pcre2 system_png system_harfbuzz system_doubleconversion system_freetype)
args=()
for f in "${features_off[@]}"; do args+=("-DFEATURE_$f=OFF"); done
if ! cmake -G Ninja -S "$source_dir" -B "$build" \
    -DCMAKE_SYSTEM_NAME=Windows -DCMAKE_SYSTEM_PROCESSOR=x86_64 \
    -DCMAKE_C_COMPILER=$triple-gcc-posix -DCMAKE_CXX_COMPILER=$triple-g++-posix \
    -DCMAKE_RC_COMPILER=$triple-windres \
    -DCMAKE_FIND_ROOT_PATH=/usr/$triple \
    -DCMAKE_FIND_ROOT_PATH_MODE_PROGRAM=NEVER -DCMAKE_FIND_ROOT_PATH_MODE_LIBRARY=ONLY \
    -DCMAKE_FIND_ROOT_PATH_MODE_INCLUDE=ONLY -DCMAKE_FIND_ROOT_PATH_MODE_PACKAGE=ONLY \
    -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=ON \
    -DCMAKE_SHARED_LINKER_FLAGS="-L$delay_libs" -DCMAKE_MODULE_LINKER_FLAGS="-L$delay_libs" \
    -DCMAKE_INSTALL_PREFIX="$kit" \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DQT_BUILD_TESTS=OFF -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_BENCHMARKS=OFF \
    -DQT_BUILD_MANUAL_TESTS=OFF \
    -DINPUT_opengl=no -DINPUT_openssl=no -DFEATURE_schannel=ON \
    -DFEATURE_widgets=ON -DFEATURE_gui=ON -DFEATURE_accessibility=ON \
    -DFEATURE_style_windows=ON -DFEATURE_style_windowsvista=ON \
    "${args[@]}" >"$build/configure.log" 2>&1; then
    tail -60 "$build/configure.log" >&2
    fail "configuring Qt failed (whole log: $build/configure.log)"
fi
printf 'windows-qt: configured in %ss; building with %s jobs\n' "$(($(date +%s) - started))" "$jobs"
cmake --build "$build" --parallel "$jobs" >"$build/build.log" 2>&1 ||
    { tail -60 "$build/build.log" >&2; fail "building Qt failed (whole log: $build/build.log)"; }
rm -rf "$kit"
cmake --install "$build" >"$build/install.log" 2>&1 ||
    { tail -30 "$build/install.log" >&2; fail "installing Qt into $kit failed"; }
# The licence texts travel with the kit, for the program's package.
mkdir -p "$kit/licenses"
cp "$source_dir"/LICENSES/* "$kit/licenses/"
cp "$source_dir/debian/copyright" "$kit/licenses/debian-copyright"
printf '%s\n' "$recipe" >"$recipe_file"
printf '%s\n' "$host_version" >"$stamp"
cd "$work"
rm -rf "$build"

took=$(($(date +%s) - started))
printf 'windows-qt: built the Qt %s kit in %dm %02ds with %s jobs, in %s\n' \
    "$qt_version" $((took / 60)) $((took % 60)) "$jobs" "$kit"
