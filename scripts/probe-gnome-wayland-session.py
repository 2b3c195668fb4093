#!/usr/bin/python3
"""One connection's remote-desktop and screen-cast sessions on a headless mutter, for
scripts/probe-gnome-wayland: mutter ends a session when the connection that made it closes,
so the calls are made here, on one connection. Prints each call's answer or error."""
import dbus
import time

bus = dbus.SessionBus()


def call(what, function, *args):
    try:
        answer = function(*args)
        print(f"{what}: {answer!r}"[:300])
        return answer
    except dbus.DBusException as e:
        print(f"{what}: error {e.get_dbus_name()}: {e.get_dbus_message()}"[:300])
        return None


def iface(name, path, interface):
    return dbus.Interface(bus.get_object(name, path), interface)


rd_name, sc_name = "org.gnome.Mutter.RemoteDesktop", "org.gnome.Mutter.ScreenCast"
state = call("DisplayConfig.GetCurrentState",
             iface("org.gnome.Mutter.DisplayConfig", "/org/gnome/Mutter/DisplayConfig",
                   "org.gnome.Mutter.DisplayConfig").GetCurrentState)
connector = str(state[1][0][0][0]) if state else ""
print("connector:", connector)
rd_path = call("RemoteDesktop.CreateSession",
               iface(rd_name, "/org/gnome/Mutter/RemoteDesktop", rd_name).CreateSession)
rd = iface(rd_name, rd_path, rd_name + ".Session")
props = dbus.Interface(bus.get_object(rd_name, rd_path), "org.freedesktop.DBus.Properties")
session_id = call("SessionId", props.Get, rd_name + ".Session", "SessionId")
sc_path = call("ScreenCast.CreateSession",
               iface(sc_name, "/org/gnome/Mutter/ScreenCast", sc_name).CreateSession,
               {"remote-desktop-session-id": session_id})
sc = iface(sc_name, sc_path, sc_name + ".Session")
stream = call("RecordMonitor", sc.RecordMonitor, connector, {})
call("RecordWindow (window-id 1)", sc.RecordWindow, {"window-id": dbus.UInt64(1)})
call("RemoteDesktop.Session.Start", rd.Start)
start = time.perf_counter()
call("NotifyPointerMotionAbsolute", rd.NotifyPointerMotionAbsolute, stream, 100.0, 100.0)
call("NotifyPointerButton", rd.NotifyPointerButton, 0x110, True)
call("NotifyPointerButton", rd.NotifyPointerButton, 0x110, False)
call("NotifyKeyboardKeysym", rd.NotifyKeyboardKeysym, dbus.UInt32(0x61), True)
call("NotifyKeyboardKeysym", rd.NotifyKeyboardKeysym, dbus.UInt32(0x61), False)
print(f"five input calls: {(time.perf_counter() - start) * 1000:.1f} ms")
call("RemoteDesktop.Session.Stop", rd.Stop)
