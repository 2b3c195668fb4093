#!/usr/bin/python3
"""The GTK 3 widget factory's answers on the accessibility bus, without the helper: how fast the
application answers on the desktop it runs on. Two measures:

- 300 GetRoleName calls to its application object, one after the other: the median, the mean
  and the 90th percentile (a call that arrives while the application draws a frame waits for
  it, which shows in the mean and the tail rather than in the median);
- a walk like a capture's: GetChildren and GetExtents on each object from the application
  down, one call at a time, for the first 400 objects, five times: the median walk;
- the same walk a level of the tree at a time: the calls for every object of a level sent
  together, then their answers awaited (how much of the walk is waiting for the application);

with the CPU time the application spent per second meanwhile. With --unshown (on sway), then
the same again with the application's windows moved to a workspace no output shows, where the
compositor asks it for no frames, and back.

    atspi_round_trip.py [--unshown]

Run it inside scripts/linux-desktop-session or scripts/wayland-desktop-session; needs
python3-dbus (Debian's, hence /usr/bin/python3)."""
import json
import os
import statistics
import subprocess
import sys
import time

import dbus
import dbus.mainloop.glib
from gi.repository import GLib

ACCESSIBLE = "org.a11y.atspi.Accessible"
COMPONENT = "org.a11y.atspi.Component"
WALKED_OBJECTS = 400


def factory(bus):
    registry = dbus.Interface(bus.get_object("org.a11y.atspi.Registry",
                                             "/org/a11y/atspi/accessible/root"), ACCESSIBLE)
    for name, path in registry.GetChildren():
        properties = dbus.Interface(bus.get_object(name, path), "org.freedesktop.DBus.Properties")
        if "factory" in str(properties.Get(ACCESSIBLE, "Name")).lower():
            return name, path
    raise SystemExit("the widget factory is not on the accessibility bus")


def walk(bus, name, path):
    """Visits objects depth first, as a capture does; returns how many it visited."""
    pending, visited = [(name, path)], 0
    while pending and visited < WALKED_OBJECTS:
        name, path = pending.pop()
        target = bus.get_object(name, path, introspect=False)
        children = target.GetChildren(dbus_interface=ACCESSIBLE)
        try:
            target.GetExtents(dbus.UInt32(0), dbus_interface=COMPONENT)
        except dbus.DBusException:
            pass  # the application object has no extents
        visited += 1
        pending.extend(reversed([(str(n), str(p)) for n, p in children]))
    return visited


def walk_by_level(bus, name, path):
    """The same walk, each level's calls sent at once; returns how many objects it visited."""
    level, visited, loop = [(name, path)], 0, GLib.MainLoop()
    while level and visited < WALKED_OBJECTS:
        level = level[:WALKED_OBJECTS - visited]
        children, waiting = [[] for _ in level], [2 * len(level)]

        def answered(*_):
            waiting[0] -= 1
            if waiting[0] == 0:
                loop.quit()

        for i, (n, p) in enumerate(level):
            target = bus.get_object(n, p, introspect=False)
            target.GetChildren(dbus_interface=ACCESSIBLE, error_handler=answered,
                               reply_handler=lambda found, i=i: (children[i].extend(found),
                                                                 answered()))
            target.GetExtents(dbus.UInt32(0), dbus_interface=COMPONENT,
                              reply_handler=answered, error_handler=answered)
        loop.run()
        visited += len(level)
        level = [(str(n), str(p)) for found in children for n, p in found]
    return visited


def cpu_ms(pid):
    with open(f"/proc/{pid}/stat") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) * 1000 / os.sysconf("SC_CLK_TCK")


def timed_walks(what, walker, bus, name, path):
    walks = []
    for _ in range(5):
        start = time.perf_counter()
        visited = walker(bus, name, path)
        walks.append((time.perf_counter() - start) * 1000)
    print(f"{what}, {visited} objects: median {statistics.median(walks):.1f} ms, "
          f"min {min(walks):.1f} ms")


def measure(bus, name, path, pid):
    application = dbus.Interface(bus.get_object(name, path), ACCESSIBLE)
    start_cpu, began = cpu_ms(pid), time.perf_counter()
    times = []
    for _ in range(300):
        start = time.perf_counter()
        application.GetRoleName()
        times.append((time.perf_counter() - start) * 1e6)
    times.sort()
    print(f"GetRoleName round trip: median {statistics.median(times):.0f} us, "
          f"mean {statistics.mean(times):.0f} us, 90% {times[len(times) * 9 // 10]:.0f} us, "
          f"max {times[-1]:.0f} us")
    timed_walks("walk (GetChildren and GetExtents each, one call at a time)", walk, bus, name,
                path)
    timed_walks("the same walk a level at a time", walk_by_level, bus, name, path)
    print(f"the application's CPU meanwhile: "
          f"{(cpu_ms(pid) - start_cpu) / (time.perf_counter() - began):.0f} ms a second")


def swaymsg(*arguments):
    return subprocess.run(["swaymsg", "-s", os.environ["SWAYSOCK"], *arguments], check=True,
                          stdout=subprocess.PIPE, text=True).stdout


def shown_workspace():
    workspaces = json.loads(swaymsg("-t", "get_workspaces"))
    return next(w["name"] for w in workspaces if w["visible"])


def main():
    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    session = dbus.SessionBus()
    address = dbus.Interface(session.get_object("org.a11y.Bus", "/org/a11y/bus"),
                             "org.a11y.Bus").GetAddress()
    bus = dbus.bus.BusConnection(address)
    name, path = factory(bus)
    pid = int(bus.get_object("org.freedesktop.DBus", "/org/freedesktop/DBus").
              GetConnectionUnixProcessID(name, dbus_interface="org.freedesktop.DBus"))
    measure(bus, name, path, pid)
    if "--unshown" not in sys.argv[1:]:
        return
    shown = shown_workspace()
    swaymsg(f"[pid={pid}] move to workspace nivra-unshown")
    time.sleep(1)
    print("its windows on a workspace no output shows:")
    measure(bus, name, path, pid)
    swaymsg(f"[pid={pid}] move to workspace {shown}")


if __name__ == "__main__":
    main()
