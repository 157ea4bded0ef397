"""Listens on the accessibility bus as a screen reader does and prints, one JSON line each, the
events that one process sends, with what a screen reader reads of their source then.

  atspi_events.py PID

The first line is {"ready": true}, once the listeners are registered. Each event after it is
{"type", "detail1", "role", "name", "states"}: the event's type ("object:state-changed:showing",
"object:state-changed:focused", "object:property-change:accessible-name", "focus:", …), its first
detail, and its source's role name, name and state names, read when the event arrives."""

import json
import sys

import pyatspi

PID = int(sys.argv[1])
EVENTS = [
    "object:state-changed:showing",
    "object:state-changed:focused",
    "object:state-changed:selected",
    "object:state-changed:checked",
    "object:property-change:accessible-name",
    "object:selection-changed",
    "object:active-descendant-changed",
    "focus:",
    "window:activate",
]


def emit(line):
    sys.stdout.write(json.dumps(line) + "\n")
    sys.stdout.flush()


def on_event(event):
    try:
        application = event.host_application
        if application is None or application.get_process_id() != PID:
            return
    except Exception:
        return
    line = {"type": event.type, "detail1": event.detail1, "role": "", "name": "", "states": []}
    try:
        source = event.source
        line["role"] = source.getRoleName()
        line["name"] = source.name or ""
        line["states"] = sorted(pyatspi.stateToString(s) for s in source.getState().getStates())
    except Exception:  # a source that went away while being read
        pass
    emit(line)


def main():
    for kind in EVENTS:
        pyatspi.Registry.registerEventListener(on_event, kind)
    emit({"ready": True})
    pyatspi.Registry.start()


main()
