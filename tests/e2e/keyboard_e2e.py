"""Kadrill Lab by keys alone, as a designer who cannot use a pointer works it, checked by what a
screen reader hears: a font made from the new-font sheet, two letters drawn on the canvas with its
cell cursor (Shift extending, Space applying, undo and redo), and two pairs kerned with the chip
lists and the step buttons. No pointer event is sent; the window is given the X focus once, as a
window manager would. Every key is counted per step and printed; each step leaves a screenshot.

An AT-SPI listener on the private bus (a11y_events.py) records what the program says: the focus
reaching the canvas and the chips, and the canvas's description following the cursor.

Runs inside xvfb-run and dbus-run-session:

  keyboard_e2e.py KADRILL_LAB KADRILL SHOTS_FOLDER
"""

import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
APP, TOOL, SHOTS = (os.path.abspath(p) for p in sys.argv[1:4])
# The end-to-end test's helpers (App, shot, wait_for, …) read their arguments at import.
sys.argv = [sys.argv[0], APP, TOOL, "0", SHOTS, os.path.join(HERE, "..", "..")]
sys.path.insert(0, HERE)
import kadrill_lab_e2e as e2e  # noqa: E402

keys_per_step = {}


class Heard:
    """The events the listener has written, read as they come."""

    def __init__(self, app, root):
        self.path = os.path.join(root, "a11y-events.jsonl")
        self.listener = subprocess.Popen(["/usr/bin/python3", os.path.join(HERE, "a11y_events.py"), str(app.process.pid), self.path],
                                         env=app.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.read = 0
        e2e.wait_for("the accessibility listener", lambda: any(e["type"] == "listening" for e in self.all()))
        self.read = len(self.all())

    def all(self):
        if not os.path.isfile(self.path):
            return []
        with open(self.path) as lines:
            events = [json.loads(line) for line in lines if line.endswith("\n")]
        # An element gone before the listener could read it says nothing to wait for.
        return [e for e in events if "role" in e or e["type"] == "listening"]

    def new(self):
        events = self.all()
        fresh, self.read = events[self.read:], len(events)
        return fresh

    def wait(self, what, predicate, timeout=e2e.TIMEOUT):
        """Waits for an event that satisfies the predicate; the events up to it are taken, the ones
        after it stay for the next look."""
        def found():
            events = self.all()
            for index in range(self.read, len(events)):
                if predicate(events[index]):
                    self.read = index + 1
                    return events[index]
            return None
        return e2e.wait_for(what, found, timeout)

    def stop(self):
        self.listener.kill()
        self.listener.wait()


def key(app, *names):
    for name in names:
        app.key(name)
        keys_per_step[e2e.step_name] = keys_per_step.get(e2e.step_name, 0) + 1


def type_text(app, text):
    app.type(text)
    keys_per_step[e2e.step_name] = keys_per_step.get(e2e.step_name, 0) + len(text)


def focused(event):
    return event["type"] == "focus:" or (event["type"] == "object:state-changed:focused" and event["detail1"] == 1)


def focus_by_tab(app, heard, what, predicate, backwards=False, limit=60):
    """Presses Tab (or Shift+Tab) until the focus reaches what the predicate accepts. After each
    press it waits for the focus to move and the events to stop coming, so that an event that
    arrives late is never taken for the place of the next press."""
    for _ in range(limit):
        key(app, "shift+Tab" if backwards else "Tab")
        events = [heard.wait(f"the focus to move on the way to {what}", focused)]
        quiet_since = time.monotonic()
        while time.monotonic() - quiet_since < 0.4:
            time.sleep(0.05)
            later = heard.new()
            if later:
                events += later
                quiet_since = time.monotonic()
        event = [e for e in events if focused(e)][-1]
        if event["role"] == "list":
            # A list hands the focus on to its current item just after; the listener may lag.
            list_name = event["name"]
            try:
                event = heard.wait(f"the current item of {list_name}",
                                   lambda e: focused(e) and e["role"] == "list item" and e.get("parent") == list_name, timeout=5)
            except e2e.StepFailed:
                pass
        print(f"keyboard e2e: on the way to {what}: {event['role']} \"{event['name']}\" in \"{event.get('parent')}\"", flush=True)
        if predicate(event):
            return event
    e2e.fail(f"Tab never reached {what}")


def chip(event, strip, character):
    """Whether the event comes from the chip of the character in the named strip."""
    return event["role"] == "list item" and event["name"] == character and event.get("parent") == strip


def canvas_description(heard, text):
    return heard.wait(f"the canvas to describe \"{text}\"", lambda e: e["role"] == "canvas" and e["description"] == text)


def ink_rows(document, character):
    return e2e.ink_rows(e2e.tool_get(document, character))


def main():
    os.makedirs(SHOTS, exist_ok=True)
    for old in os.listdir(SHOTS):
        os.remove(os.path.join(SHOTS, old))
    root = tempfile.mkdtemp(prefix="kadrill-keys-")
    app = heard = None
    try:
        e2e.begin("1-new-font")
        app = e2e.App(root, "designer")
        heard = Heard(app, root)
        app.wait("Create a font", "push button")
        key(app, "Return")
        app.wait("Create and start drawing")
        type_text(app, "Keys Sans")
        key(app, "Return")
        app.wait("Uppercase", "label")
        e2e.wait_for("the font's file in the library", lambda: len(app.library_files()) == 1)
        document = os.path.join(app.library, app.library_files()[0])
        e2e.shot("font-home")

        e2e.begin("2-open-L")
        # The uppercase tiles lie just below their heading, wherever the page has scrolled it.
        def below_uppercase(event):
            if event["role"] in ("label", "text", "push button", "check box", "slider", "list"):
                return False
            heading = app.find("Uppercase", "label")
            return bool(heading) and event["x"] == heading["x"] and 0 <= event["y"] - (heading["y"] + heading["h"]) <= 16
        focus_by_tab(app, heard, "the uppercase glyphs", below_uppercase)
        key(app, *["Right"] * 11, "Return")
        heard.wait("the focus on the canvas of L", lambda e: focused(e) and e["role"] == "canvas" and e["name"] == "Glyph L, 8 by 11 grid")
        e2e.shot("editor-L")

        e2e.begin("3-draw-L")
        # Down shows the cursor and moves it; the stem with Square, dragged out by Shift.
        key(app, "Down", "Right")
        canvas_description(heard, "Column 2, row 2, empty")
        key(app, *["shift+Down"] * 7)
        canvas_description(heard, "Column 2, row 9, empty, area 1\u00d78")
        e2e.shot("L-stem-marked")
        key(app, "space")
        canvas_description(heard, "Column 2, row 9, inked, area 1\u00d78")
        # The foot with the Line tool ("l"), from the next cell.
        key(app, "l", "Right", *["shift+Right"] * 3, "space")
        canvas_description(heard, "Column 6, row 9, inked, area 4\u00d71")
        e2e.glyph_summary(app, "L", 12)
        key(app, "ctrl+z")
        e2e.glyph_summary(app, "L", 8)
        key(app, "ctrl+shift+z")
        e2e.glyph_summary(app, "L", 12)
        e2e.shot("L-drawn")
        expected_l = [(1, y) for y in range(1, 9)] + [(x, 8) for x in range(2, 6)]
        e2e.wait_for("the drawn L in the library", lambda: ink_rows(document, "L") == e2e.art(expected_l))

        e2e.begin("4-draw-T")
        key(app, "ctrl+g", "T", "Return")
        heard.wait("the canvas of T", lambda e: e["role"] == "canvas" and e["name"] == "Glyph T, 8 by 11 grid")
        # The bar from (1, 1) to (6, 1), the stem from (3, 2) down to the baseline, both as lines.
        key(app, *["Up"] * 7, *["Left"] * 4, *["shift+Right"] * 5, "space")
        key(app, *["Left"] * 3, "Down", *["shift+Down"] * 6, "space")
        canvas_description(heard, "Column 4, row 9, inked, area 1\u00d77")
        e2e.glyph_summary(app, "T", 13)
        e2e.shot("T-drawn")
        expected_t = [(x, 1) for x in range(1, 7)] + [(3, y) for y in range(2, 9)]
        e2e.wait_for("the drawn T in the library", lambda: ink_rows(document, "T") == e2e.art(expected_t))

        e2e.begin("5-kern-two-pairs")
        # Back to the font's home (the way back leads the editor's order), then its kerning tab.
        focus_by_tab(app, heard, "the way back", lambda e: e["name"] == "Back", backwards=True)
        key(app, "space")
        app.wait("Uppercase", "label")
        key(app, "ctrl+shift+k")
        app.wait("Left character", "list")
        # The sides start on the drawn L and T: L T, two quarters tighter.
        focus_by_tab(app, heard, "the left chips", lambda e: chip(e, "Left character", "L"))
        key(app, "space")
        focus_by_tab(app, heard, "the right chips", lambda e: chip(e, "Right character", "T"))
        key(app, "Return")
        app.wait("Kerning LT", "label")
        focus_by_tab(app, heard, "Decrease", lambda e: e["name"] == "Decrease", backwards=True)
        key(app, "space", "space")
        # T L, a quarter looser: the arrows move the ring, which the screen reader hears.
        focus_by_tab(app, heard, "the left chips", lambda e: chip(e, "Left character", "L"))
        key(app, "Right")
        heard.wait("the ring on the left T", lambda e: focused(e) and chip(e, "Left character", "T"))
        key(app, "space")
        focus_by_tab(app, heard, "the right chips", lambda e: chip(e, "Right character", "T"))
        key(app, "Home")
        heard.wait("the ring on the right L", lambda e: focused(e) and chip(e, "Right character", "L"))
        key(app, "space")
        app.wait("Kerning TL", "label")
        focus_by_tab(app, heard, "Increase", lambda e: e["name"] == "Increase", backwards=True)
        key(app, "space")
        e2e.shot("kerned")

        def kerning():
            with open(document) as stored:
                return json.load(stored).get("kerningQuarters", {})
        e2e.wait_for("both pairs in the library", lambda: kerning() == {"LT": -2, "TL": 1})

        e2e.begin("done")
        for step, count in keys_per_step.items():
            print(f"keys: {step}: {count}")
        print(f"keys: all: {sum(keys_per_step.values())}")
        return 0
    except (e2e.StepFailed, OSError, ValueError, KeyError, IndexError, subprocess.SubprocessError) as error:
        try:
            e2e.shot(f"FAILED-{e2e.step_name}")
        except Exception:
            pass
        print(f"keyboard e2e: step {e2e.step_name} failed: {error}", file=sys.stderr)
        if app:
            app.log.flush()
            print(open(os.path.join(app.home, "app.log")).read(), file=sys.stderr)
        if heard and os.path.isfile(heard.path):
            shutil.copy(heard.path, SHOTS)
        return 1
    finally:
        if heard:
            heard.stop()
        if app:
            app.stop()
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
