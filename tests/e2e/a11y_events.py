#!/usr/bin/python3
"""Listens to the main window's change events over AT-SPI, as a screen reader does (pyatspi),
for SECONDS, and tells which of them changed nothing: a name, description or value that reads
the same as before the event (each object's properties are read once at the start, and again
at each event).

    a11y_events.py SECONDS [READY_FILE]   READY_FILE is written once the listener listens

Prints "events N unchanged M", then one line for each event that changed nothing:
"unchanged: TYPE ROLE 'NAME' = VALUE". Exit status 2 when the window is not in the tree.
"""
import sys

import pyatspi
from gi.repository import GLib

KINDS = {
    'object:property-change:accessible-name': 'name',
    'object:property-change:accessible-description': 'description',
    'object:property-change:accessible-value': 'value',
    'object:value-changed': 'value',
}


def key(node):
    return node.path  # one application: its objects' paths tell them apart


def read(node, kind):
    if kind == 'name':
        return node.name
    if kind == 'description':
        return node.description
    try:
        return node.queryValue().currentValue
    except NotImplementedError:
        return None


def frame():
    for app in pyatspi.Registry.getDesktop(0):
        if app is None or app.name != 'Vistrel':
            continue
        for child in app:
            if child is not None and child.getRole() == pyatspi.ROLE_FRAME and \
                    child.name == 'Vistrel':
                return child
    return None


def main():
    seconds = float(sys.argv[1])
    window = frame()
    if window is None:
        return 2
    known = {}

    def snapshot(node):
        known[key(node)] = {kind: read(node, kind) for kind in ('name', 'description', 'value')}
        for child in node:
            if child is not None:
                snapshot(child)

    snapshot(window)
    counts = {'events': 0, 'unchanged': 0}
    unchanged = []

    def on_event(event):
        kind = KINDS.get(event.type)
        source = event.source
        if kind is None or source is None:
            return
        try:
            now = read(source, kind)
            role = source.getRoleName()
        except Exception:  # an object gone meanwhile
            return
        counts['events'] += 1
        before = known.setdefault(key(source), {})
        if kind in before and before[kind] == now:
            counts['unchanged'] += 1
            unchanged.append('unchanged: %s %s %r = %r' % (event.type, role, source.name, now))
        before[kind] = now

    pyatspi.Registry.registerEventListener(on_event, *KINDS)
    if len(sys.argv) > 2:
        GLib.idle_add(lambda: open(sys.argv[2], 'w').close())
    GLib.timeout_add(int(seconds * 1000), lambda: pyatspi.Registry.stop())
    pyatspi.Registry.start()
    print('events %d unchanged %d' % (counts['events'], counts['unchanged']))
    for line in unchanged[:20]:
        print(line)
    return 0


if __name__ == '__main__':
    sys.exit(main())
