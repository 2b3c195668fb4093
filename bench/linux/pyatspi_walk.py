#!/usr/bin/python3
"""A careful pyatspi walk of one application's front window, for comparison with the helper's
capture: every showing object, reading what the helper's walk reads of it (role, name,
description, states, extents, text, value, actions, children).

    pyatspi_walk.py PID [WALKS]      prints "walks N objects M median_ms T"
"""
import statistics
import sys
import time

import pyatspi


def front_window(pid):
    for app in pyatspi.Registry.getDesktop(0):
        if app is None or app.get_process_id() != pid:
            continue
        windows = [w for w in app if w is not None and w.getState().contains(pyatspi.STATE_SHOWING)]
        active = [w for w in windows if w.getState().contains(pyatspi.STATE_ACTIVE)]
        return (active or windows or [None])[0]
    return None


def read(obj):
    obj.getRoleName()
    obj.name
    obj.description
    states = obj.getState()
    interfaces = pyatspi.listInterfaces(obj)
    if "Component" in interfaces:
        obj.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    if "Text" in interfaces:
        text = obj.queryText()
        text.getText(0, -1)
    if "Value" in interfaces:
        value = obj.queryValue()
        (value.currentValue, value.minimumValue, value.maximumValue)
    if "Action" in interfaces:
        action = obj.queryAction()
        [action.getName(i) for i in range(action.nActions)]
    return states


def walk(obj):
    count = 1
    states = read(obj)
    if not states.contains(pyatspi.STATE_SHOWING):
        return count
    for child in obj:
        if child is not None:
            count += walk(child)
    return count


def main():
    pid = int(sys.argv[1])
    walks = int(sys.argv[2]) if len(sys.argv) > 2 else 10
    window = front_window(pid)
    if window is None:
        print("no window of process %d" % pid, file=sys.stderr)
        return 1
    walk(window)  # the first walk fills pyatspi's caches, as the helper's first capture does
    times, objects = [], 0
    for _ in range(walks):
        start = time.perf_counter()
        objects = walk(window)
        times.append((time.perf_counter() - start) * 1000)
    print("walks %d objects %d median_ms %.1f" % (walks, objects, statistics.median(times)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
