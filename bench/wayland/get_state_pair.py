#!/usr/bin/env python3
"""computer_get_state on one application through the helper's wire, on an X11 desktop and on a
Wayland one at the same time, interleaved: one X11 capture, one Wayland capture, and so on, so
that both see the same load on the machine. Without and with a screenshot, prints the median,
minimum and maximum of each, the elements each tree has, and the CPU time the application and
the display server (Xvfb, sway) spent per capture of either desktop; then the ratio of the
medians, Wayland over X11, for both kinds of capture. A capture asked for a screenshot that
comes back without one stops the run: its time would not be a capture's.

    get_state_pair.py X11_HELPER WAYLAND_HELPER [CAPTURES] [APP]

APP is the application's command (default gtk3-widget-factory), which is also the name the
helper is asked for. The X11 helper runs in the environment whose DISPLAY and session bus are
in NIVRA_X11_DISPLAY and NIVRA_X11_DBUS; the Wayland helper in this process's own
environment."""
import json
import os
import statistics
import subprocess
import sys
import time


class Helper:
    def __init__(self, path, env, app):
        self.app = app
        self.process = subprocess.Popen([path, "__computer"], stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, text=True, env=env)

    def get_state(self, screenshot):
        line = json.dumps({"id": 1, "op": "tool", "tool": "computer_get_state",
                           "session": "bench", "args": {"app": self.app,
                                                        "screenshot": screenshot}})
        start = time.perf_counter()
        self.process.stdin.write(line + "\n")
        self.process.stdin.flush()
        answer = json.loads(self.process.stdout.readline())
        elapsed = (time.perf_counter() - start) * 1000
        if not answer.get("ok"):
            sys.exit("get_state failed: " + json.dumps(answer)[:300])
        result = answer["result"]
        if screenshot and "screenshot" not in result:
            sys.exit("get_state gave no screenshot: " + json.dumps(result.get("warnings")))
        return elapsed, result["elements"]


def x11_environment():
    env = {k: v for k, v in os.environ.items()
           if k not in ("WAYLAND_DISPLAY", "SWAYSOCK", "XDG_SESSION_TYPE", "XDG_CURRENT_DESKTOP")}
    env["DISPLAY"] = os.environ["NIVRA_X11_DISPLAY"]
    env["DBUS_SESSION_BUS_ADDRESS"] = os.environ["NIVRA_X11_DBUS"]
    return env


def cpu_ms(pid):
    """User and system time of `pid` so far; 0 once it is gone."""
    try:
        with open(f"/proc/{pid}/stat") as stat:
            fields = stat.read().rsplit(")", 1)[1].split()
    except OSError:
        return 0.0
    return (int(fields[11]) + int(fields[12])) * 1000 / os.sysconf("SC_CLK_TCK")


def desktop_processes(app):
    """The application's and the display server's pids on each desktop: the application's by
    whether it was started with a Wayland display."""
    found = {"x11": {}, "wayland": {}}
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open(f"/proc/{pid}/cmdline", "rb") as f:
                command = os.path.basename(f.read().split(b"\0")[0].decode())
            with open(f"/proc/{pid}/environ", "rb") as f:
                wayland = b"\0WAYLAND_DISPLAY=" in b"\0" + f.read()
        except OSError:
            continue
        if command == app:
            found["wayland" if wayland else "x11"]["app"] = int(pid)
        elif command in ("Xvfb", "sway"):
            found["x11" if command == "Xvfb" else "wayland"][command] = int(pid)
    return found


def capture_round(helpers, screenshot, captures, watched):
    times = {name: [] for name in helpers}
    cpu = {name: 0.0 for name in helpers}
    elements = {}
    for helper in helpers.values():  # warm-up: caches, connections, the overlay
        helper.get_state(screenshot)
    for _ in range(captures):
        for name, helper in helpers.items():
            before = {pid: cpu_ms(pid) for pid in watched[name].values()}
            ms, elements[name] = helper.get_state(screenshot)
            times[name].append(ms)
            cpu[name] += sum(cpu_ms(pid) - spent for pid, spent in before.items())
    medians = {name: statistics.median(t) for name, t in times.items()}
    kind = f"screenshot={str(screenshot).lower():5}"
    for name, t in times.items():
        print(f"{kind} {name:7} median {medians[name]:7.1f} ms  min {min(t):7.1f}  "
              f"max {max(t):7.1f}  elements {elements[name]}  "
              f"{'+'.join(watched[name])} CPU {cpu[name] / captures:5.1f} ms a capture")
    return medians["wayland"] / medians["x11"]


def main():
    x11_path, wayland_path = sys.argv[1], sys.argv[2]
    captures = int(sys.argv[3]) if len(sys.argv) > 3 else 30
    app = sys.argv[4] if len(sys.argv) > 4 else "gtk3-widget-factory"
    helpers = {"x11": Helper(x11_path, x11_environment(), app),
               "wayland": Helper(wayland_path, dict(os.environ), app)}
    watched = desktop_processes(app)
    ratios = {screenshot: capture_round(helpers, screenshot, captures, watched)
              for screenshot in (False, True)}
    print(f"get_state of {app}, Wayland / X11 (medians of {captures} captures each): "
          f"without a screenshot {ratios[False]:.2f}, with a screenshot {ratios[True]:.2f}")
    for helper in helpers.values():
        helper.process.stdin.close()
        helper.process.wait()


if __name__ == "__main__":
    main()
