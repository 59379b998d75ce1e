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

# The window icon has a drawing of its own for 16 pixels, on whole pixels.
rsvg-convert -w 16 -h 16 -o vistrel-16.png vistrel-small.svg
for size in 32 48 256; do render vistrel "$size"; done
render speaker 32
for size in 16 32; do render bulb "$size"; done
for size in 16 32; do render warning "$size"; done
