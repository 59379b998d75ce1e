#!/usr/bin/python3
"""Prints the texts of the program's dialogs as the accessibility tree gives them to a screen
reader: one line per dialog or alert, its title and then the name of every label in it,
separated by " | ". Exit status 2 while the program is not in the tree. See a11y_read.py.
"""
import sys

import dbus

from a11y_read import Node


def texts(node):
    out = [node.name] if node.role == 'label' and node.name else []
    for child in node.children:
        out += texts(child)
    return out


def main():
    session = dbus.SessionBus()
    address = session.get_object('org.a11y.Bus', '/org/a11y/bus').GetAddress(
        dbus_interface='org.a11y.Bus')
    bus = dbus.bus.BusConnection(address)
    root = Node(bus, 'org.a11y.atspi.Registry', '/org/a11y/atspi/accessible/root')
    apps = [app for app in root.children if app.name == 'Vistrel']
    if not apps:
        return 2
    for app in apps:
        for window in app.children:
            if window.role in ('dialog', 'alert', 'alert message'):
                print(' | '.join([window.name] + texts(window)))
    return 0


if __name__ == '__main__':
    try:
        sys.exit(main())
    except dbus.DBusException as error:
        print('accessibility bus: %s' % error, file=sys.stderr)
        sys.exit(2)
