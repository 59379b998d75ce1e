#!/usr/bin/python3
"""The colours a screenshot shows for a row's figures in alarm and for the normal ones, and
whether they hold what the alarm colour must: a clear red (HSV hue within 10 degrees of red,
saturation at least 0.5, value at least 0.4) with at least 4.5:1 on the background, or where
no clear red reaches that, the most that one can have there, 3:1 at least (below that any hue
with 4.5:1); and apart from the normal figures by 3:1 or by a CIELAB difference of 40.

    alarm_ink.py SHOT.png ALARM_RECT NORMAL_RECT BG_X BG_Y     (a RECT is "X Y W H")

The ink of a figure is its pixel farthest in luminance from the background (the core of a
glyph, not its anti-aliased edge). Prints the colours and figures; exit status 1 on a failure.
"""
import colorsys
import math
import subprocess
import sys


def linear(c):
    c /= 255
    return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4


def luminance(rgb):
    r, g, b = (linear(v) for v in rgb)
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def contrast(a, b):
    la, lb = luminance(a), luminance(b)
    return (max(la, lb) + 0.05) / (min(la, lb) + 0.05)


def lab(rgb):
    r, g, b = (linear(v) for v in rgb)
    x = (0.4124 * r + 0.3576 * g + 0.1805 * b) / 0.95047
    y = 0.2126 * r + 0.7152 * g + 0.0722 * b
    z = (0.0193 * r + 0.1192 * g + 0.9505 * b) / 1.08883

    def f(t):
        return t ** (1 / 3) if t > 216 / 24389 else (24389 / 27 * t + 16) / 116
    return 116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))


def clearly_red(rgb):
    h, s, v = colorsys.rgb_to_hsv(*(c / 255 for c in rgb))
    return min(h, 1 - h) * 360 <= 10 and s >= 0.5 and v >= 0.4


def best_red_contrast(background):
    """The most that a clear red reaches on the background: one of the two ends of the reds
    from pure red, the darkest (#660000) and the palest (#ff7f7f)."""
    return max(contrast((102, 0, 0), background), contrast((255, 127, 127), background))


def pixels(png):
    ppm = subprocess.run(['convert', png, 'ppm:-'], check=True, capture_output=True).stdout
    parts = ppm.split(maxsplit=4)  # P6 width height maxval data
    width, height = int(parts[1]), int(parts[2])
    data = parts[4]
    return width, lambda x, y: tuple(data[(y * width + x) * 3:(y * width + x) * 3 + 3])


def ink(at, rect, background):
    x0, y0, w, h = rect
    lb = luminance(background)
    return max((at(x, y) for y in range(y0, y0 + h) for x in range(x0, x0 + w)),
               key=lambda c: abs(luminance(c) - lb))


def main():
    png = sys.argv[1]
    alarm_rect = tuple(int(v) for v in sys.argv[2].split())
    normal_rect = tuple(int(v) for v in sys.argv[3].split())
    _, at = pixels(png)
    background = at(int(sys.argv[4]), int(sys.argv[5]))
    alarm = ink(at, alarm_rect, background)
    normal = ink(at, normal_rect, background)
    on_background = contrast(alarm, background)
    between = contrast(alarm, normal)
    difference = math.dist(lab(alarm), lab(normal))
    red = clearly_red(alarm)
    best = best_red_contrast(background)
    wanted = min(4.5, best) if best >= 3 else 4.5
    print('alarm #%02x%02x%02x (%s), normal #%02x%02x%02x, background #%02x%02x%02x: '
          '%.2f:1 on the background (%.2f:1 wanted), %.2f:1 and a difference of %.0f from the '
          'normal' % (alarm + ('red' if red else 'not red',) + normal + background +
                      (on_background, wanted, between, difference)))
    # The contrast a screenshot shows is rounded to whole channel values: a hundredth spare.
    legible = on_background >= wanted - 0.01
    return 0 if (red or best < 3) and legible and (between >= 3 or difference >= 40) else 1


if __name__ == '__main__':
    sys.exit(main())
