#!/usr/bin/python3
"""Round trips to the GTK 3 widget factory's application object on the accessibility bus
(GetRoleName, 300 of them), without the helper: how fast the application answers on the
desktop it runs on. Run it inside scripts/linux-desktop-session or
scripts/wayland-desktop-session; needs python3-dbus (Debian's, hence /usr/bin/python3)."""
import statistics
import time

import dbus


def factory(bus):
    registry = dbus.Interface(bus.get_object("org.a11y.atspi.Registry",
                                             "/org/a11y/atspi/accessible/root"),
                              "org.a11y.atspi.Accessible")
    for name, path in registry.GetChildren():
        properties = dbus.Interface(bus.get_object(name, path), "org.freedesktop.DBus.Properties")
        if "factory" in str(properties.Get("org.a11y.atspi.Accessible", "Name")).lower():
            return dbus.Interface(bus.get_object(name, path), "org.a11y.atspi.Accessible")
    raise SystemExit("the widget factory is not on the accessibility bus")


def main():
    session = dbus.SessionBus()
    address = dbus.Interface(session.get_object("org.a11y.Bus", "/org/a11y/bus"),
                             "org.a11y.Bus").GetAddress()
    application = factory(dbus.bus.BusConnection(address))
    times = []
    for _ in range(300):
        start = time.perf_counter()
        application.GetRoleName()
        times.append((time.perf_counter() - start) * 1e6)
    print(f"GetRoleName round trip: median {statistics.median(times):.0f} us, "
          f"min {min(times):.0f} us, max {max(times):.0f} us")


if __name__ == "__main__":
    main()
