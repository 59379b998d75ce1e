#!/bin/sh
# Regenerate the PNG icons from their SVG sources.
# The PNGs are committed, so the build itself does not need rsvg-convert;
# run this only after editing an SVG.
set -eu

cd "$(dirname "$0")/icons"

command -v rsvg-convert >/dev/null 2>&1 || {
    echo "render-icons.sh: rsvg-convert not found (package librsvg2-bin)" >&2
    exit 1
}

render() { # render NAME SIZE
    rsvg-convert -w "$2" -h "$2" -o "$1-$2.png" "$1.svg"
}

for size in 16 32 48 256; do render vistrel "$size"; done
render speaker 32
for size in 16 32; do render bulb "$size"; done
for size in 16 32; do render warning "$size"; done
