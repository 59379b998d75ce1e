#!/usr/bin/python3
"""Reads the program's window through the accessibility tree (AT-SPI over D-Bus), as a screen
reader would, and prints what a test asks for.

    a11y_read.py dump            every node: role, name, description, value
    a11y_read.py get KEY...      one line per key:
        rowN.used rowN.total     the figures' texts of drive row N (1 to 4)
        rowN.bar                 the row's bar: its share in use, percent with one decimal
        rowN.desc                the figures' description
        rowN.items               the row's drive list entries, separated by "|"
        rowN.drive               the row's drive, as its list's name says it
        load.value physical.value virtual.value   the gauges' shares, the same way
        load.desc physical.desc virtual.desc ...
        load.extents rowN.extents  a bar's place on the screen: x y width height
        physical.total virtual.total   the captions beside "of"

The session bus is $DBUS_SESSION_BUS_ADDRESS; the program must run with
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1. Exit status 2 when the window is not in the tree (yet).
"""
import re
import sys
import time

import dbus

ACC = 'org.a11y.atspi.Accessible'
GAUGES = {
    'Percent Total Memory Load': 'load',
    'Percent Physical Memory Used': 'physical',
    'Percent Virtual Memory Used': 'virtual',
}


class Node:
    def __init__(self, bus, name, path):
        obj = bus.get_object(name, path, introspect=False)
        props = dbus.Interface(obj, 'org.freedesktop.DBus.Properties')
        acc = dbus.Interface(obj, ACC)
        self.name = str(props.Get(ACC, 'Name'))
        self.desc = str(props.Get(ACC, 'Description'))
        self.role = str(acc.GetRoleName())
        self.value = None
        self.x = 0
        self.extents = (0, 0, 0, 0)
        interfaces = acc.GetInterfaces()
        if 'org.a11y.atspi.Value' in interfaces:
            self.value = float(props.Get('org.a11y.atspi.Value', 'CurrentValue'))
        if 'org.a11y.atspi.Component' in interfaces:
            comp = dbus.Interface(obj, 'org.a11y.atspi.Component')
            self.extents = tuple(int(v) for v in comp.GetExtents(dbus.UInt32(0)))
            self.x = self.extents[0]
        self.children = [Node(bus, n, p) for (n, p) in acc.GetChildren()]


def tree():
    session = dbus.SessionBus()
    address = session.get_object('org.a11y.Bus', '/org/a11y/bus').GetAddress(
        dbus_interface='org.a11y.Bus')
    bus = dbus.bus.BusConnection(address)
    root = Node(bus, 'org.a11y.atspi.Registry', '/org/a11y/atspi/accessible/root')
    for app in root.children:
        if app.name == 'Vistrel':
            for frame in app.children:
                if frame.role == 'frame' and frame.name == 'Vistrel':
                    return frame
    return None


def share(bar):
    """A gauge's share in use, in percent: its value where it offers one, else the share its
    description gives ("... (9.4 %)", or "5 %" for the load)."""
    if bar.value is not None:
        return '%.1f' % bar.value
    m = re.search(r'\(([0-9]+(?:[.,][0-9]+)?) %\)', bar.desc) or \
        re.fullmatch(r'([0-9]+) %', bar.desc)
    return '%.1f' % float(m.group(1).replace(',', '.')) if m else ''


def facts(frame):
    """The figures by key, read in the tree's order."""
    out = {}
    flat = []

    def collect(node):
        flat.append(node)
        if node.role in ('filler', 'panel'):
            for child in node.children:
                collect(child)

    for child in frame.children:
        collect(child)
    items, title = [], None
    for node in flat:
        figure = re.fullmatch(r'Drive (\d) (space in use|size): (.*)', node.name)
        if node.role == 'combo box':
            items = [i.name for lst in node.children for i in lst.children]
            row = re.fullmatch(r'Drive (\d)(?:: .*)?', node.name)
            if row:
                out['row%s.items' % row.group(1)] = '|'.join(items)
                out['row%s.drive' % row.group(1)] = node.name.partition(': ')[2]
        elif node.role == 'label' and node.name in GAUGES:
            title = GAUGES[node.name]
        elif node.role == 'label' and title and re.fullmatch(r' ?[0-9]+ k', node.name):
            out[title + '.total'] = node.name
        elif node.role == 'label' and figure:
            row = 'row' + figure.group(1)
            out[row + ('.used' if figure.group(2) == 'space in use' else '.total')] = \
                figure.group(3)
            out[row + '.desc'] = node.desc
        elif node.role == 'progress bar':
            m = re.fullmatch(r'Drive (\d) space', node.name)
            key = 'row' + m.group(1) if m else GAUGES.get(node.name)
            if key:
                out[key + '.bar' if m else key + '.value'] = share(node)
                out[key + '.extents'] = '%d %d %d %d' % node.extents
                if not m:
                    out[key + '.desc'] = node.desc
    return out


def main():
    # The tree may change while it is walked (a widget's object gone between two calls on a
    # loaded machine): such a read is made again, twice at most.
    for attempt in range(3):
        try:
            frame = tree()
            if frame is None:
                return 2
            if sys.argv[1:2] == ['dump']:
                def show(node, depth):
                    print('%s%s %r desc=%r value=%s' % ('  ' * depth, node.role, node.name,
                                                        node.desc, node.value))
                    for child in node.children:
                        show(child, depth + 1)
                show(frame, 0)
                return 0
            known = facts(frame)
            break
        except dbus.DBusException as error:
            if attempt == 2:
                print('accessibility bus: %s' % error, file=sys.stderr)
                return 2
            time.sleep(0.1)
    for key in sys.argv[2:]:
        print(known.get(key, ''))
    return 0


if __name__ == '__main__':
    sys.exit(main())
