#!/usr/bin/env python3
"""Packs PNG pictures into one Windows .ico file: vistrel.exe's icon in Explorer, the task bar
and shortcuts. Each picture is kept as PNG inside the file, as Windows Vista and later read it.

    pack-icon.py OUT.ico IN.png...
"""
import struct
import sys


def png_size(data, name):
    # The IHDR chunk comes first and holds the width and height.
    if data[:8] != b"\x89PNG\r\n\x1a\n" or data[12:16] != b"IHDR":
        sys.exit(f"pack-icon: {name} is not a PNG file")
    return struct.unpack(">II", data[16:24])


def main():
    if len(sys.argv) < 3:
        sys.exit("usage: pack-icon.py OUT.ico IN.png...")
    pictures = []
    for name in sys.argv[2:]:
        with open(name, "rb") as f:
            data = f.read()
        width, height = png_size(data, name)
        if not (1 <= width <= 256 and 1 <= height <= 256):
            sys.exit(f"pack-icon: {name} is {width}x{height}; an icon holds 1 to 256 pixels a side")
        pictures.append((width, height, data))
    pictures.sort(key=lambda p: p[0])
    # ICONDIR, then one ICONDIRENTRY a picture (256 is written as 0), then the pictures.
    out = struct.pack("<HHH", 0, 1, len(pictures))
    offset = 6 + 16 * len(pictures)
    for width, height, data in pictures:
        out += struct.pack("<BBBBHHII", width % 256, height % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    for _, _, data in pictures:
        out += data
    with open(sys.argv[1], "wb") as f:
        f.write(out)


if __name__ == "__main__":
    main()
