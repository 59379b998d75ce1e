#!/usr/bin/python3
"""What a screen reader hears of the Sample Rates window, read with pyatspi from the desktop's
accessibility bus: its lines of text ("1 ... sample every ..."), then each slider's name and
value, one a line:

    line: TEXT
    slider: NAME = VALUE

The session bus is $DBUS_SESSION_BUS_ADDRESS; the program must run with
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1. Exit status 2 while the window is not in the tree.
"""
import sys

import pyatspi


def walk(node, lines, sliders):
    role = node.getRole()
    if role == pyatspi.ROLE_LABEL and node.name.startswith('1 '):
        lines.append('line: %s' % node.name)
    elif role == pyatspi.ROLE_SLIDER:
        sliders.append('slider: %s = %g' % (node.name, node.queryValue().currentValue))
    for child in node:
        if child is not None:
            walk(child, lines, sliders)


def main():
    for app in pyatspi.Registry.getDesktop(0):
        if app is None or app.name != 'Vistrel':
            continue
        for window in app:
            if window is not None and window.name == 'Sample Rates':
                lines, sliders = [], []
                walk(window, lines, sliders)
                print('\n'.join(lines + sliders))
                return 0
    return 2


if __name__ == '__main__':
    sys.exit(main())
