#!/usr/bin/env bash
# Installs the Debian 12 packages Vistrel needs. `run` is enough to build and start the program;
# `test` adds what the test suite uses (Xvfb, a window manager, a screen reader and its speech
# server, the Windows cross build, Wine, the checkers of the desktop entry, metainfo and manual
# page, clang-tidy, include-what-you-use and clang-format for the static checks); `package` what building the Debian package needs
# (dpkg-shlibdeps finds its dependencies); `windows-gui` what building the Windows program and its
# Qt needs (the cross compiler, Debian's Qt as the host tools, dpkg-source for Qt's source).
# Packages already present are not asked for again, so a second run costs nothing.
set -euo pipefail

run_pkgs=(cmake ninja-build g++ pkg-config qt6-base-dev libcanberra-dev libasound2-dev
    sound-theme-freedesktop fonts-liberation)
test_pkgs=("${run_pkgs[@]}" googletest libgtest-dev libgmock-dev libbenchmark-dev xvfb openbox
    xdotool x11-utils wmctrl imagemagick clang-14 libclang-rt-14-dev util-linux python3 openssl
    prometheus-node-exporter prometheus dbus-daemon at-spi2-core python3-dbus python3-gi python3-pyatspi
    orca speech-dispatcher python3-speechd qt6ct attr acl strace
    g++-mingw-w64-x86-64-posix mingw-w64-x86-64-dev wine wine64 appstream desktop-file-utils
    groff-base gcc libsm-dev libice-dev libx11-dev clang-tidy-14 clang-format-14 iwyu lintian
    devscripts)
package_pkgs=("${run_pkgs[@]}" dpkg-dev file)
windows_gui_pkgs=(cmake ninja-build g++-mingw-w64-x86-64-posix mingw-w64-x86-64-dev qt6-base-dev
    qt6-base-dev-tools dpkg-dev perl xz-utils)

case "${1:-run}" in
run) pkgs=("${run_pkgs[@]}") ;;
test) pkgs=("${test_pkgs[@]}") ;;
package) pkgs=("${package_pkgs[@]}") ;;
windows-gui) pkgs=("${windows_gui_pkgs[@]}") ;;
*) echo "usage: $0 [run|test|package|windows-gui]" >&2; exit 2 ;;
esac

missing=()
for p in "${pkgs[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then sudo=(); else sudo=(sudo); fi
echo "Installing: ${missing[*]}"
"${sudo[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
