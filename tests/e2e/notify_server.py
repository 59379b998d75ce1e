#!/usr/bin/python3
"""A desktop notification service of the test's own, on the session bus
($DBUS_SESSION_BUS_ADDRESS), as a notification daemon of a desktop would offer it.

    notify_server.py serve LOG READY [--late SECONDS] [CAPABILITY...]
        owns org.freedesktop.Notifications and answers GetCapabilities (the capabilities
        given, "actions" and "body" when none are), GetServerInformation, Notify (SECONDS
        after the call with --late, as a busy desktop may) and CloseNotification. Every
        Notify (when it is called) and CloseNotification is appended to LOG as one line of
        tab-separated fields:
            Notify <id> <app> <replaces_id> <icon> <summary> <body> <actions|...> <hints> <timeout>
            Answered <id>              (with --late: the late answer sent)
            CloseNotification <id>
        with the hints as key=value pairs joined by ",". READY is written once the name is
        owned. A closed notice is signalled (NotificationClosed, reason 3).
    notify_server.py invoke ID KEY
        makes the running service send ActionInvoked(ID, KEY), as a click on the action does.
    notify_server.py forge ID KEY
        sends ActionInvoked(ID, KEY) from a connection of its own, as any other program on
        the bus could, not from the service.
    notify_server.py notify SUMMARY
        shows a notice of another program's through the running service; prints its id.
"""
import sys

import dbus
import dbus.lowlevel
import dbus.service

NAME = 'org.freedesktop.Notifications'
PATH = '/org/freedesktop/Notifications'
TEST = 'org.vistrel.TestNotifications'


def line(log, *fields):
    with open(log, 'a') as out:
        out.write('\t'.join(str(f).replace('\t', ' ').replace('\n', ' ') for f in fields) + '\n')


def hint_text(hints):
    return ','.join('%s=%s' % (k, int(v) if isinstance(v, dbus.Byte) else v)
                    for k, v in sorted(hints.items()))


def serve(log, ready, capabilities, late=0.0):
    from dbus.mainloop.glib import DBusGMainLoop
    from gi.repository import GLib

    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()

    class Service(dbus.service.Object):
        def __init__(self):
            super().__init__(bus, PATH)
            self.next_id = 0
            self.open = set()

        @dbus.service.method(NAME, in_signature='', out_signature='as')
        def GetCapabilities(self):
            return capabilities or ['actions', 'body']

        @dbus.service.method(NAME, in_signature='', out_signature='ssss')
        def GetServerInformation(self):
            return ('vistrel-test', 'vistrel', '1.0', '1.2')

        @dbus.service.method(NAME, in_signature='susssasa{sv}i', out_signature='u',
                             async_callbacks=('answer', 'fail'))
        def Notify(self, app, replaces, icon, summary, body, actions, hints, timeout, answer,
                   fail):
            if replaces and replaces in self.open:
                nid = replaces
            else:
                self.next_id += 1
                nid = self.next_id
            self.open.add(nid)
            line(log, 'Notify', nid, app, replaces, icon, summary, body, '|'.join(actions),
                 hint_text(hints), timeout)
            if late:
                def answer_late():
                    line(log, 'Answered', nid)
                    answer(nid)
                    return False
                GLib.timeout_add(int(late * 1000), answer_late)
            else:
                answer(nid)

        @dbus.service.method(NAME, in_signature='u', out_signature='')
        def CloseNotification(self, nid):
            line(log, 'CloseNotification', nid)
            if nid in self.open:
                self.open.discard(nid)
                self.NotificationClosed(nid, 3)

        @dbus.service.signal(NAME, signature='uu')
        def NotificationClosed(self, nid, reason):
            pass

        @dbus.service.signal(NAME, signature='us')
        def ActionInvoked(self, nid, key):
            pass

        @dbus.service.method(TEST, in_signature='us', out_signature='')
        def Invoke(self, nid, key):
            self.ActionInvoked(nid, key)

    service = Service()
    name = dbus.service.BusName(NAME, bus, do_not_queue=True)
    with open(ready, 'w') as out:
        out.write('ready\n')
    GLib.MainLoop().run()
    del service, name


def invoke(nid, key):
    proxy = dbus.SessionBus().get_object(NAME, PATH, introspect=False)
    proxy.Invoke(dbus.UInt32(nid), key, dbus_interface=TEST)


def forge(nid, key):
    bus = dbus.SessionBus()
    signal = dbus.lowlevel.SignalMessage(PATH, NAME, 'ActionInvoked')
    signal.append(dbus.UInt32(nid), key)
    bus.send_message(signal)
    bus.flush()


def notify(summary):
    proxy = dbus.SessionBus().get_object(NAME, PATH, introspect=False)
    print(int(proxy.Notify('another', dbus.UInt32(0), '', summary, '',
                           dbus.Array([], signature='s'), dbus.Dictionary({}, signature='sv'),
                           dbus.Int32(-1), dbus_interface=NAME)))


def main():
    if sys.argv[1:2] == ['serve']:
        rest = sys.argv[4:]
        late = 0.0
        if rest[:1] == ['--late']:
            late = float(rest[1])
            rest = rest[2:]
        serve(sys.argv[2], sys.argv[3], rest, late)
    elif sys.argv[1:2] == ['invoke']:
        invoke(int(sys.argv[2]), sys.argv[3])
    elif sys.argv[1:2] == ['forge']:
        forge(int(sys.argv[2]), sys.argv[3])
    elif sys.argv[1:2] == ['notify']:
        notify(sys.argv[2])
    else:
        print(__doc__, file=sys.stderr)
        return 2
    return 0


if __name__ == '__main__':
    sys.exit(main())
