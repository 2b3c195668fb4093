#!/usr/bin/env python3
"""computer_get_state on the GTK 3 widget factory through the helper's wire, on an X11 desktop
and on a Wayland one at the same time, interleaved: one X11 capture, one Wayland capture, and
so on, so that both see the same load on the machine. Prints the median, minimum and maximum
of each, the elements each tree has, and the ratio of the medians, without and with a
screenshot.

    get_state_pair.py X11_HELPER WAYLAND_HELPER [CAPTURES]

The X11 helper runs in the environment whose DISPLAY and session bus are in NIVRA_X11_DISPLAY
and NIVRA_X11_DBUS; the Wayland helper in this process's own environment."""
import json
import os
import statistics
import subprocess
import sys
import time


class Helper:
    def __init__(self, path, env):
        self.process = subprocess.Popen([path, "__computer"], stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, text=True, env=env)

    def get_state(self, screenshot):
        line = json.dumps({"id": 1, "op": "tool", "tool": "computer_get_state",
                           "session": "bench", "args": {"app": "gtk3-widget-factory",
                                                        "screenshot": screenshot}})
        start = time.perf_counter()
        self.process.stdin.write(line + "\n")
        self.process.stdin.flush()
        answer = json.loads(self.process.stdout.readline())
        elapsed = (time.perf_counter() - start) * 1000
        if not answer.get("ok"):
            sys.exit("get_state failed: " + json.dumps(answer)[:300])
        return elapsed, answer["result"]["elements"]


def x11_environment():
    env = {k: v for k, v in os.environ.items()
           if k not in ("WAYLAND_DISPLAY", "SWAYSOCK", "XDG_SESSION_TYPE", "XDG_CURRENT_DESKTOP")}
    env["DISPLAY"] = os.environ["NIVRA_X11_DISPLAY"]
    env["DBUS_SESSION_BUS_ADDRESS"] = os.environ["NIVRA_X11_DBUS"]
    return env


def main():
    x11_path, wayland_path = sys.argv[1], sys.argv[2]
    captures = int(sys.argv[3]) if len(sys.argv) > 3 else 30
    helpers = {"x11": Helper(x11_path, x11_environment()),
               "wayland": Helper(wayland_path, dict(os.environ))}
    for screenshot in (False, True):
        times = {name: [] for name in helpers}
        elements = {}
        for name, helper in helpers.items():  # warm-up: caches, connections, the overlay
            helper.get_state(screenshot)
        for _ in range(captures):
            for name, helper in helpers.items():
                ms, elements[name] = helper.get_state(screenshot)
                times[name].append(ms)
        medians = {name: statistics.median(t) for name, t in times.items()}
        for name, t in times.items():
            print(f"screenshot={str(screenshot).lower():5} {name:7} median {medians[name]:7.1f} ms"
                  f"  min {min(t):7.1f}  max {max(t):7.1f}  elements {elements[name]}")
        print(f"screenshot={str(screenshot).lower():5} wayland/x11 {medians['wayland'] / medians['x11']:.2f}")
    for helper in helpers.values():
        helper.process.stdin.close()
        helper.process.wait()


if __name__ == "__main__":
    main()
