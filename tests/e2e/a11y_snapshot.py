"""Reads, afresh over AT-SPI, the accessible elements that one running program shows on screen
(a new process each time, so no cached tree is ever read) and prints them as JSON: role, name,
description, extents in screen coordinates and whether the element is active (a window with the
focus), focused, checked or selected.

  a11y_snapshot.py PID                 every element shown, as one list
  a11y_snapshot.py PID NAME [ROLE]     the first shown element with that name (and role), or null;
                                       a NAME ending in "…" matches every name it begins
  a11y_snapshot.py PID --set NAME V    sets the value of the shown element with that name to V, as
                                       assistive technology does, and prints the value it reads then"""

import json
import sys

import pyatspi


class Found(Exception):
    def __init__(self, element, node):
        super().__init__()
        self.element = element
        self.node = node


def matches(element, name, role):
    if role and element["role"] != role:
        return False
    if name.endswith("\u2026") and len(name) > 1 and not name.endswith(" \u2026"):
        return element["name"].startswith(name[:-1])
    return element["name"] == name


def walk(node, out, name, role):
    try:
        states = node.getState()
        if not states.contains(pyatspi.STATE_SHOWING):
            return
        extents = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        element = {"role": node.getRoleName(), "name": node.name, "description": node.description, "x": extents.x, "y": extents.y,
                   "w": extents.width, "h": extents.height, "active": states.contains(pyatspi.STATE_ACTIVE),
                   "focused": states.contains(pyatspi.STATE_FOCUSED), "checked": states.contains(pyatspi.STATE_CHECKED),
                   "selected": states.contains(pyatspi.STATE_SELECTED)}
        count = node.childCount
    except Exception:  # an element that went away while being read
        return
    if name is None:
        out.append(element)
    elif element["w"] > 0 and matches(element, name, role):
        raise Found(element, node)
    for index in range(count):
        try:
            child = node.getChildAtIndex(index)
        except Exception:
            continue
        walk(child, out, name, role)


def main():
    pid = int(sys.argv[1])
    setting = len(sys.argv) > 2 and sys.argv[2] == "--set"
    arguments = sys.argv[3:] if setting else sys.argv[2:]
    name = arguments[0] if arguments else None
    role = None if setting else (arguments[1] if len(arguments) > 1 else None)
    desktop = pyatspi.Registry.getDesktop(0)
    out = []
    try:
        for index in range(desktop.childCount):
            application = desktop.getChildAtIndex(index)
            try:
                if application is None or application.get_process_id() != pid:
                    continue
            except Exception:
                continue
            for child in range(application.childCount):
                walk(application.getChildAtIndex(child), out, name, role)
    except Found as found:
        if setting:
            value = found.node.queryValue()
            value.currentValue = float(arguments[1])
            json.dump(value.currentValue, sys.stdout)
            return
        json.dump(found.element, sys.stdout)
        return
    json.dump(out if name is None else None, sys.stdout)


if __name__ == "__main__":
    main()
