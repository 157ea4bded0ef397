"""Listens on the accessibility bus, as a screen reader does, to what one running program says,
and writes each event as one line of JSON to a file (flushed at once): its type, the role, name,
description, screen extents and parent's name of the element it comes from, and the event's detail (a new name
or description, a state's value).

  a11y_events.py PID FILE

Runs until it is ended. The first line, {"type": "listening"}, says that the listeners are in
place: a program sends only the events someone has asked for."""

import json
import sys

import pyatspi

EVENTS = [
    "focus:",
    "object:state-changed:focused",
    "object:state-changed:selected",
    "object:selection-changed",
    "object:active-descendant-changed",
    "object:property-change:accessible-name",
    "object:property-change:accessible-description",
    "object:announcement",
]


def main():
    pid = int(sys.argv[1])
    out = open(sys.argv[2], "a", buffering=1)

    def heard(event):
        try:
            source = event.source
            if source is None or source.get_process_id() != pid:
                return
            detail = event.any_data
            extents = source.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
            parent = source.parent
            out.write(json.dumps({
                "type": event.type,
                "role": source.getRoleName(),
                "name": source.name,
                "description": source.description,
                "parent": parent.name if parent is not None else None,
                "x": extents.x, "y": extents.y, "w": extents.width, "h": extents.height,
                "detail1": event.detail1,
                "data": detail if isinstance(detail, str) else getattr(detail, "name", None),
            }) + "\n")
        except Exception as error:  # an element that went away while being read
            out.write(json.dumps({"type": "unreadable", "error": str(error)}) + "\n")

    pyatspi.Registry.registerEventListener(heard, *EVENTS)
    out.write(json.dumps({"type": "listening"}) + "\n")
    pyatspi.Registry.start()


if __name__ == "__main__":
    main()
