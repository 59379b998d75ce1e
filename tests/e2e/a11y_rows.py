#!/usr/bin/python3
"""What a screen reader hears of the main window's drive lists and gauges, read with pyatspi,
the AT-SPI client library that screen readers use, from the desktop's accessibility bus (so
through the bridge as it passes the tree on, not through Qt's own interfaces). One line each,
in the tree's order:

    combo: NAME               a drive list
    gauge: NAME = VALUE       a progress bar and its current value (empty where it has none)
    figure: NAME @ X Y W H    a row's figure and its place on the screen

The session bus is $DBUS_SESSION_BUS_ADDRESS; the program must run with
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1. Exit status 2 while the window is not in the tree.
"""
import sys

import pyatspi


def walk(node, out):
    role = node.getRole()
    if role == pyatspi.ROLE_COMBO_BOX:
        out.append('combo: %s' % node.name)
        return  # its entries are not what it reads as
    if role == pyatspi.ROLE_PROGRESS_BAR:
        try:
            value = '%.1f' % node.queryValue().currentValue
        except NotImplementedError:
            value = ''
        out.append('gauge: %s = %s' % (node.name, value))
    if role == pyatspi.ROLE_LABEL and node.name.startswith('Drive '):
        box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        out.append('figure: %s @ %d %d %d %d' % (node.name, box.x, box.y, box.width, box.height))
    for child in node:
        if child is not None:
            walk(child, out)


def main():
    for app in pyatspi.Registry.getDesktop(0):
        if app is None or app.name != 'Vistrel':
            continue
        for frame in app:
            if frame is not None and frame.getRole() == pyatspi.ROLE_FRAME and \
                    frame.name == 'Vistrel':
                out = []
                walk(frame, out)
                print('\n'.join(out))
                return 0
    return 2


if __name__ == '__main__':
    sys.exit(main())
