"""Kadrill Lab by keys alone, as a designer who cannot use a pointer works it through a week,
checked by what a screen reader hears: a font made from the empty library's start, five letters
drawn on the canvas with its cell cursor (Shift extending, Space applying, undo and redo), one of
them started as a copy of another, the spacing and two kerning pairs set with the chip lists and
the steppers, the font renamed and two of its settings changed, the specimen looked at, a named
version made and restored, the oldest of fifty versions restored with the list walked by Home and
End, a TrueType file exported through the save dialog, a font opened from its row by Return and
deleted, a damaged file dropped into the library looked at in its sheet, the font opened by its name
from the command palette, a colour added to the font's palette and chosen to draw with, a glyph
opened from the palette (the canvas heard first, nothing on the way, and the tile first on the way
back) and a guide opened and left in the Learn sheet (the keyboard staying in the sheet, its way
back heard once). Tab never stops where there is nothing to act on (a filler, a panel), and the
focus passes none on its way back from the save dialog. No pointer event is sent. No window manager
runs, unless KEYBOARD_E2E_WINDOW_MANAGER names one to start on the display first (openbox), as
on a desktop. Every key is counted per step and printed; each step leaves a screenshot.

An AT-SPI listener on the private bus (a11y_events.py) records what the program says: where the
focus goes, the canvas's description following its cursor, the announcements; each step prints
what it heard.

Runs inside xvfb-run and dbus-run-session:

  keyboard_e2e.py KADRILL_LAB KADRILL SHOTS_FOLDER
"""

import json
import os
import re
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
heard_per_step = {}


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
        events = []
        with open(self.path) as lines:
            for line in lines:
                # The listener appends while this reads: a line that is not whole yet ends what
                # there is, and is read whole at the next look.
                try:
                    event = json.loads(line) if line.endswith("\n") else None
                except ValueError:
                    event = None
                if event is None:
                    break
                events.append(event)
        # An element gone before the listener could read it says nothing to wait for.
        return [e for e in events if "role" in e or e["type"] == "listening"]

    def new(self):
        events = self.all()
        fresh, self.read = events[self.read:], len(events)
        return fresh

    def wait(self, what, predicate, timeout=e2e.TIMEOUT, record=True):
        """Waits for an event that satisfies the predicate; the events up to it are taken, the ones
        after it stay for the next look. What was waited for is kept as what the step heard."""
        def found():
            events = self.all()
            for index in range(self.read, len(events)):
                if predicate(events[index]):
                    self.read = index + 1
                    return events[index]
            return None
        try:
            event = e2e.wait_for(what, found, timeout)
        except Exception:
            # What was heard instead says where the keyboard went.
            for other in self.all()[self.read:][-20:]:
                print(f"keyboard e2e: heard instead: {said(other)}", file=sys.stderr)
            raise
        if record:
            heard_per_step.setdefault(e2e.step_name, []).append(said(event))
        return event

    def stop(self):
        self.listener.kill()
        self.listener.wait()


def said(event):
    """An event as a screen reader would put it, in brief."""
    kind = {"focus:": "focus", "object:state-changed:focused": "focus", "object:property-change:accessible-name": "name",
            "object:property-change:accessible-description": "description"}.get(event["type"], event["type"])
    text = f"{kind}: {event['role']} \"{event['name']}\""
    if kind == "description":
        text += f" [{event['description']}]"
    return text


def key(app, *names):
    for name in names:
        app.key(name)
        keys_per_step[e2e.step_name] = keys_per_step.get(e2e.step_name, 0) + 1


def type_text(app, text):
    app.type(text)
    keys_per_step[e2e.step_name] = keys_per_step.get(e2e.step_name, 0) + len(text)


def focused(event):
    return event["type"] == "focus:" or (event["type"] == "object:state-changed:focused" and event["detail1"] == 1)


def focus_on(heard, what, predicate, timeout=e2e.TIMEOUT, record=True):
    return heard.wait(what, lambda e: focused(e) and predicate(e), timeout, record)


def focus_by_tab(app, heard, what, predicate, backwards=False, limit=80):
    """Presses Tab (or Shift+Tab) until the focus reaches what the predicate accepts. After each
    press it waits for the focus to move and the events to stop coming, so that an event that
    arrives late is never taken for the place of the next press."""
    for _ in range(limit):
        key(app, "shift+Tab" if backwards else "Tab")
        events = [heard.wait(f"the focus to move on the way to {what}", focused, record=False)]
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
                                   lambda e: focused(e) and e["role"] == "list item" and e.get("parent") == list_name, timeout=5,
                                   record=False)
            except e2e.StepFailed:
                pass
        print(f"keyboard e2e: on the way to {what}: {event['role']} \"{event['name']}\" in \"{event.get('parent')}\"", flush=True)
        if event["role"] in SAYS_NOTHING:
            e2e.fail(f"Tab stopped at a {event['role']} \"{event['name']}\", nothing to act on, on the way to {what}")
        if predicate(event):
            heard_per_step.setdefault(e2e.step_name, []).append(said(event))
            return event
    e2e.fail(f"Tab never reached {what}")


# What a screen reader says of a stop that is no control: a place Tab must pass by.
SAYS_NOTHING = {"filler", "panel", "scroll pane", "unknown"}


def named(name, role=None):
    return lambda e: e["name"] == name and (role is None or e["role"] == role)


def choose_chip(app, heard, strip, character):
    """Tabs to the strip, walks its ring from the first chip to the character with the arrows,
    hearing each chip, and chooses it with Space."""
    in_strip = lambda e: e["role"] == "list item" and e.get("parent") == strip  # noqa: E731
    ringed = focus_by_tab(app, heard, f"the chips of {strip}", in_strip)
    # Each move waits for the ring on another chip than the one it leaves (events of the one it
    # leaves may still come).
    if ringed["name"] != character:
        key(app, "Home")
        try:
            ringed = focus_on(heard, f"the first chip of {strip}", lambda e: in_strip(e) and e["name"] != ringed["name"], timeout=2,
                              record=False)
        except e2e.StepFailed:
            pass  # the ring was on the first chip already
    for _ in range(60):
        if ringed["name"] == character:
            heard_per_step.setdefault(e2e.step_name, []).append(said(ringed))
            key(app, "space")
            return
        key(app, "Right")
        ringed = focus_on(heard, f"the next chip of {strip}", lambda e: in_strip(e) and e["name"] != ringed["name"], record=False)
    e2e.fail(f"no chip {character} in {strip}")


def run_from_palette(app, heard, title):
    """Ctrl+K, the title typed, the highlighted row heard as it changes, and Return."""
    key(app, "ctrl+k")
    focus_on(heard, "the palette's field", named("Search commands"))
    type_text(app, title)
    # A row is heard with its group after its title ("Keys Serif, Open font").
    heard.wait(f"{title} highlighted", lambda e: e["role"] == "list item" and e["name"].split(", ")[0] == title
               and e.get("parent") == "Matching commands" and e["type"] == "focus:")
    key(app, "Return")


def focus_heard_since(heard, since):
    """The focus events read since that index, in order."""
    return [e for e in heard.all()[since:heard.read] if focused(e) and e["type"] == "focus:"]


def straight_to(heard, since, what, target):
    """Waits for the focus on the target and fails when it passed any other control since that
    index (a control the palette was opened from, a hidden one, one beneath a sheet)."""
    event = focus_on(heard, what, target)
    passed = [said(e) for e in focus_heard_since(heard, since)[:-1]]
    if passed:
        e2e.fail(f"on the way to {what} the focus passed {passed}")
    return event


def unmarked(text):
    """A text read past the marks that set a user's text apart."""
    return text.replace("\u2068", "").replace("\u2069", "")


def announced(heard, text):
    """Waits for the announcement, read past the marks that set a user's text apart."""
    return heard.wait(f"the announcement \"{text}\"", lambda e: e["role"] == "notification" and unmarked(e["name"]) == text)


def notices(events):
    """What the announcements among the events said, in order, read past the marks."""
    return [unmarked(e["name"]) for e in events if e.get("role") == "notification"]


def no_detour(heard, since, what):
    """Fails when a focus event read since that index was for no control: a filler, a panel, or
    a control without a name."""
    for event in heard.all()[since:heard.read]:
        if focused(event) and (event["role"] in SAYS_NOTHING or not event["name"]):
            e2e.fail(f"on the way to {what} the focus passed {said(event)}")


def start_window_manager(env):
    """Starts the window manager KEYBOARD_E2E_WINDOW_MANAGER names on the display, and waits until
    it says on the root window that it runs (xprop, of x11-utils, reads that)."""
    name = os.environ.get("KEYBOARD_E2E_WINDOW_MANAGER")
    if not name:
        return None
    manager = subprocess.Popen([name], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    e2e.wait_for(f"the window manager {name}", lambda: "window id" in subprocess.run(
        ["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], capture_output=True, text=True).stdout
        or manager.poll() is not None)
    if manager.poll() is not None:
        e2e.fail(f"the window manager {name} ended ({manager.returncode})")
    return manager


# ---- the canvas

def canvas_of(character):
    return f"Glyph {character}, 8 by 11 grid"


def canvas_description(heard, text):
    return heard.wait(f"the canvas to describe \"{text}\"", lambda e: e["role"] == "canvas" and e["description"] == text)


def cursor_place(app, character):
    """The cell the canvas's cursor stands on, read from its description ("Column 2, row 3, …")."""
    canvas = app.wait(canvas_of(character), "canvas")
    place = re.match(r"Column (\d+), row (\d+)", canvas.get("description") or "")
    if not place:
        e2e.fail(f"the canvas of {character} does not say where its cursor is: {canvas}")
    return int(place.group(1)) - 1, int(place.group(2)) - 1


def cursor_to(app, heard, character, cell):
    """Moves the cursor to the cell with the arrows: up or down first, which takes the cursor up
    (before that, left and right step through the glyphs)."""
    column, row = cursor_place(app, character)
    if row == cell[1]:
        key(app, "Up" if row > 0 else "Down")
        row += -1 if row > 0 else 1
    key(app, *(["Down"] * (cell[1] - row) + ["Up"] * (row - cell[1])))
    key(app, *(["Right"] * (cell[0] - column) + ["Left"] * (column - cell[0])))
    heard.wait(f"the cursor on {cell}", lambda e: e["role"] == "canvas" and e["description"] == f"Column {cell[0] + 1}, row {cell[1] + 1}, empty",
               record=False)


def stroke(app, heard, character, tool_key, start, end):
    """Picks the tool by its key, moves the cursor to the start, extends it to the end with Shift
    and the arrows, and applies the tool with Space."""
    key(app, tool_key)
    cursor_to(app, heard, character, start)
    dx, dy = end[0] - start[0], end[1] - start[1]
    key(app, *(["shift+Right"] * dx + ["shift+Left"] * -dx + ["shift+Down"] * dy + ["shift+Up"] * -dy))
    key(app, "space")
    area = f", area {abs(dx) + 1}\u00d7{abs(dy) + 1}" if (dx or dy) else ""
    canvas_description(heard, f"Column {end[0] + 1}, row {end[1] + 1}, inked{area}")


def ink_rows(document, character):
    return e2e.ink_rows(e2e.tool_get(document, character))


def line(start, end):
    (x0, y0), (x1, y1) = start, end
    return [(x, y) for x in range(min(x0, x1), max(x0, x1) + 1) for y in range(min(y0, y1), max(y0, y1) + 1)]


# The five letters, each as its strokes: the tool's key and the cells from and to. E starts as a
# copy of L.
LETTERS = {
    "L": [("1", (1, 1), (1, 8)), ("l", (2, 8), (5, 8))],
    "T": [("l", (1, 1), (6, 1)), ("l", (3, 2), (3, 8))],
    "E": [("l", (2, 1), (5, 1)), ("l", (2, 4), (4, 4))],
    "H": [("1", (1, 1), (1, 8)), ("1", (5, 1), (5, 8)), ("l", (2, 4), (4, 4))],
    "I": [("1", (3, 1), (3, 8))],
}


def cells_of(character):
    cells = [cell for _, start, end in LETTERS[character] for cell in line(start, end)]
    return cells + (cells_of("L") if character == "E" else [])


def draw(app, heard, document, character):
    for tool_key, start, end in LETTERS[character]:
        stroke(app, heard, character, tool_key, start, end)
    e2e.glyph_summary(app, character, len(cells_of(character)))
    e2e.wait_for(f"the drawn {character} in the library", lambda: ink_rows(document, character) == e2e.art(cells_of(character)))


def jump_to_glyph(app, heard, character):
    """Ctrl+G, the character and Return: the glyph list closes, the keyboard is back on the canvas,
    which is renamed."""
    key(app, "ctrl+g")
    type_text(app, character)
    key(app, "Return")
    heard.wait(f"the canvas of {character}", lambda e: e["role"] == "canvas" and e["name"] == canvas_of(character))


def visible_windows(app):
    """How many windows of the program show (a menu is a window of its own)."""
    return len(subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(app.process.pid), ""], capture_output=True,
                              text=True).stdout.split())


def snapshot_files(app, font_id):
    """The font's version snapshots in the versions folder the program keeps beside the library."""
    for top, folders, files in os.walk(app.home):
        if os.path.basename(top) == font_id and any(f.endswith(".json") for f in files):
            return [os.path.join(top, f) for f in files if f.endswith(".json")]
    return []


def snapshot_count(app, font_id):
    return len(snapshot_files(app, font_id))


def in_list(app, name, fail=True):
    """Whether the focused button of that name shows whole in the list of versions: below the
    window's toolbar and above the bar of the note field."""
    button, toolbar, note = app.find(name, "push button"), app.find("Versions", "check box"), app.find("Note (optional)", "text")
    inside = bool(button and toolbar and note and button["focused"] and toolbar["y"] + toolbar["h"] <= button["y"]
                  and button["y"] + button["h"] <= note["y"])
    if not inside and fail:
        e2e.fail(f"\"{name}\" is not shown whole in the list of versions: {button} between {toolbar} and {note}")
    return inside


def stored(document):
    with open(document) as file:
        return json.load(file)


def main():
    e2e.empty_shots_folder()
    root = tempfile.mkdtemp(prefix="kadrill-keys-")
    app = heard = manager = None
    try:
        e2e.begin("1-new-font")
        manager = start_window_manager(dict(os.environ))
        app = e2e.App(root, "designer")
        heard = Heard(app, root)
        app.wait("Create a font", "push button")
        key(app, "Return")
        app.wait("Create and start drawing")
        type_text(app, "Keys Sans")
        # Down the sheet by Tab to its two buttons, each heard, and the font made by Space.
        focus_by_tab(app, heard, "Cancel", named("Cancel", "push button"))
        focus_by_tab(app, heard, "Create and start drawing", named("Create and start drawing", "push button"), limit=1)
        key(app, "space")
        # The font's home takes the keyboard on its first glyph.
        focus_on(heard, "the first glyph", lambda e: e.get("parent") == "Uppercase" and e["name"].startswith("Glyph A"))
        e2e.wait_for("the font's file in the library", lambda: len(app.library_files()) == 1)
        document = os.path.join(app.library, app.library_files()[0])
        e2e.shot("font-home")

        e2e.begin("2-draw-L")
        key(app, *["Right"] * 11)
        focus_on(heard, "the glyph L", lambda e: e.get("parent") == "Uppercase" and e["name"].startswith("Glyph L"))
        key(app, "Return")
        focus_on(heard, "the canvas of L", lambda e: e["role"] == "canvas" and e["name"] == canvas_of("L"))
        draw(app, heard, document, "L")
        # Undo and redo take back and bring back the foot, a gesture at a time.
        key(app, "ctrl+z")
        e2e.glyph_summary(app, "L", 8)
        key(app, "ctrl+shift+z")
        e2e.glyph_summary(app, "L", 12)
        e2e.shot("L-drawn")

        e2e.begin("3-draw-T")
        jump_to_glyph(app, heard, "T")
        draw(app, heard, document, "T")
        # The cursor on the last cell drawn, ringed.
        e2e.shot("T-drawn")

        e2e.begin("4-copy-L-into-E")
        jump_to_glyph(app, heard, "L")
        key(app, "ctrl+c")
        announced(heard, "\u201cL\u201d copied")
        jump_to_glyph(app, heard, "E")
        key(app, "ctrl+v")
        e2e.glyph_summary(app, "E", 12)
        draw(app, heard, document, "E")
        e2e.shot("E-from-L")

        e2e.begin("5-draw-H-and-I")
        jump_to_glyph(app, heard, "H")
        draw(app, heard, document, "H")
        jump_to_glyph(app, heard, "I")
        draw(app, heard, document, "I")
        e2e.shot("H-and-I-drawn")

        e2e.begin("6-spacing")
        # Back to the font's home (the way back leads the editor's order), where the glyph that
        # opened the editor has the keyboard again; then the spacing panel from the palette.
        focus_by_tab(app, heard, "the way back", named("Back", "push button"), backwards=True)
        key(app, "space")
        # Read by what it shows now that L is drawn, not as the empty tile it was.
        focus_on(heard, "the glyph L again", lambda e: e.get("parent") == "Uppercase" and e["name"] == "Glyph L")
        run_from_palette(app, heard, "Spacing")
        straight_to(heard, heard.read, "the spacing panel's first control", named("Words to test"))
        # The whole font a quarter cell looser, then I a quarter wider on each side.
        focus_by_tab(app, heard, "Looser", named("Looser", "push button"))
        key(app, "space")
        choose_chip(app, heard, "Glyph", "I")
        app.wait("Sidebearings I", "label")
        focus_by_tab(app, heard, "the left sidebearing", named("Left", "spin button"))
        key(app, "Up")
        focus_by_tab(app, heard, "the right sidebearing", named("Right", "spin button"))
        key(app, "Up")
        e2e.wait_for("the spacing in the library", lambda: (stored(document)["trackingQuarters"], stored(document)["leftBearingQuarters"],
                                                             stored(document)["rightBearingQuarters"]) == (5, {"I": 1}, {"I": 1}))
        e2e.shot("spaced")

        e2e.begin("7-kern-two-pairs")
        key(app, "ctrl+shift+k")
        app.wait("Left character", "list")
        # L T two quarters tighter, T L a quarter looser; the ring is heard on every chip it
        # passes.
        choose_chip(app, heard, "Left character", "L")
        choose_chip(app, heard, "Right character", "T")
        app.wait("Kerning LT", "label")
        e2e.shot("chip-ringed")
        focus_by_tab(app, heard, "Decrease", named("Decrease LT"), backwards=True)
        key(app, "space", "space")
        choose_chip(app, heard, "Left character", "T")
        choose_chip(app, heard, "Right character", "L")
        app.wait("Kerning TL", "label")
        focus_by_tab(app, heard, "Increase", named("Increase TL"), backwards=True)
        key(app, "space")
        e2e.wait_for("both pairs in the library", lambda: stored(document).get("kerningQuarters") == {"LT": -2, "TL": 1})
        e2e.shot("kerned")

        e2e.begin("8-rename")
        key(app, "ctrl+i")
        focus_on(heard, "the name field", named("Font name", "text"))
        key(app, "ctrl+a")
        type_text(app, "Keys Serif")
        key(app, "Tab")
        e2e.wait_for("the new name in the library", lambda: stored(document)["name"] == "Keys Serif")
        app.wait("Keys Serif", "list item")
        e2e.shot("renamed")

        e2e.begin("9-two-settings")
        before = stored(document)
        focus_by_tab(app, heard, "the space width", named("Space", "spin button"))
        key(app, "Up")
        focus_by_tab(app, heard, "the pixel shape", named("Shape", "combo box"))
        key(app, "Down")
        e2e.wait_for("both settings in the library", lambda: stored(document)["spaceWidth"] > before["spaceWidth"]
                     and stored(document)["pixelShape"] != before["pixelShape"])
        settings = stored(document)
        e2e.shot("settings-changed")

        e2e.begin("9b-not-saved-while-another-program-holds-the-file")
        # Another program (flock(1), a process of its own) holds the font's file: the change made
        # meanwhile is heard not saved, once, and heard saved once the lock goes (--close: the lock is
        # flock's own, not the sleep's it runs, so killing flock lets go of it).
        holder = subprocess.Popen(["flock", "--exclusive", "--close", document, "sleep", "120"])
        try:
            e2e.wait_for("the other program's lock", lambda: subprocess.run(
                ["flock", "--exclusive", "--nonblock", document, "true"]).returncode != 0)
            heard_before = heard.read
            key(app, "Down")
            not_saved = ("Not saved: Keys Serif. Another program (kadrill, the MCP server or an editor) is using the font\u2019s file. "
                         "Nothing was lost \u2014 the font is saved as soon as it lets go.")
            announced(heard, not_saved)
            app.wait("Not saved: \u2068Keys Serif\u2069", timeout=5)
            e2e.shot("not-saved")
            if stored(document)["pixelShape"] != settings["pixelShape"]:
                e2e.fail("the font's file changed while another program held it")
        finally:
            holder.kill()
            holder.wait()
        announced(heard, "Saved: Keys Serif")
        e2e.wait_for("the held-up change in the library", lambda: stored(document)["pixelShape"] != settings["pixelShape"])
        held_up = notices(heard.all()[heard_before:heard.read])
        if held_up.count(not_saved) != 1 or held_up.count("Saved: Keys Serif") != 1:
            e2e.fail(f"the held-up save was heard as {held_up}")
        # And the shape back as it was, saved at once now.
        key(app, "Up")
        e2e.wait_for("the shape back in the library", lambda: stored(document)["pixelShape"] == settings["pixelShape"])

        e2e.begin("10-specimen")
        key(app, "ctrl+shift+s")
        # A sheet, heard as a dialog named by its title, whose page takes the keyboard.
        focus_on(heard, "the specimen's page", named("Type specimen"))
        app.wait("Type specimen", "dialog")
        e2e.shot("specimen")
        key(app, "Escape")
        e2e.wait_for("the specimen sheet to close", lambda: not app.find("Type specimen", "dialog"))
        # The keyboard is back where the sheet was opened from.
        focus_on(heard, "the pixel shape again", named("Shape", "combo box"))

        e2e.begin("10b-palette-colour")
        # A colour added to the font's palette in its settings, heard by the slot it took; its row
        # comes just before "Add colour" for Tab.
        focus_by_tab(app, heard, "Add colour", named("Add colour", "push button"))
        key(app, "space")
        announced(heard, "Slot 1 added")
        e2e.wait_for("the colour in the library", lambda: len(stored(document).get("palette", [])) == 1)
        focus_by_tab(app, heard, "the new colour's row", named("Remove slot 1", "push button"), backwards=True, limit=1)
        e2e.shot("colour-added")
        # Chosen in the editor of A, opened from the capitals' first tile.
        tile = focus_by_tab(app, heard, "the capitals", lambda e: e.get("parent") == "Uppercase", backwards=True, limit=150)
        for _ in range(26):
            if tile["name"].startswith("Glyph A"):
                break
            key(app, "Left")
            tile = focus_on(heard, "the tile before", lambda e: e.get("parent") == "Uppercase" and e["name"] != tile["name"], record=False)
        if not tile["name"].startswith("Glyph A"):
            e2e.fail(f"the arrows never reached the tile of A: {said(tile)}")
        key(app, "Return")
        focus_on(heard, "the canvas of A", lambda e: e["role"] == "canvas" and e["name"] == canvas_of("A"))
        swatch = focus_by_tab(app, heard, "the new colour", named("Colour 1", "push button"))
        colour = swatch["description"].rpartition(" ")[2]
        if not re.fullmatch(r"#[0-9A-F]{6}", colour):
            e2e.fail(f"the swatch of colour 1 does not say its colour: {said(swatch)} [{swatch['description']}]")
        key(app, "space")
        announced(heard, f"Colour 1 \u00b7 {colour}")
        e2e.wait_for("colour 1 chosen", lambda: (app.find("Colour 1", "push button") or {}).get("selected")
                     and not (app.find("Text colour", "push button") or {}).get("selected"))
        e2e.shot("colour-chosen")
        # Drawn with: the cell under the cursor is heard inked in it.
        focus_by_tab(app, heard, "the canvas of A", lambda e: e["role"] == "canvas", backwards=True)
        key(app, "1")
        cursor_to(app, heard, "A", (3, 3))
        key(app, "space")
        canvas_description(heard, f"Column 4, row 4, inked, colour 1 {colour}")
        e2e.glyph_summary(app, "A", 1)
        e2e.wait_for("A's cell in colour 1 in the library",
                     lambda: list(stored(document)["glyphs"].get("A", {}).get("colors", {}).values()) == [1])
        e2e.shot("drawn-in-colour-1")
        # Back on the font's home, on the tile that opened the editor.
        focus_by_tab(app, heard, "the way back", named("Back", "push button"), backwards=True)
        key(app, "space")
        focus_on(heard, "the glyph A again", lambda e: e.get("parent") == "Uppercase" and e["name"].startswith("Glyph A"))

        e2e.begin("11-named-version")
        key(app, "ctrl+shift+v")
        focus_on(heard, "the note field", named("Note (optional)", "text"))
        type_text(app, "First week")
        key(app, "Return")
        app.wait("Back to First week", "push button")
        # A change after it, to be taken back: the space a step wider again.
        key(app, "ctrl+i")
        focus_on(heard, "the name field", named("Font name", "text"))
        focus_by_tab(app, heard, "the space width", named("Space", "spin button"))
        key(app, "Up")
        e2e.wait_for("the wider space in the library", lambda: stored(document)["spaceWidth"] > settings["spaceWidth"])
        e2e.shot("version-made")

        e2e.begin("12-restore")
        key(app, "ctrl+shift+v")
        focus_on(heard, "the note field", named("Note (optional)", "text"))
        # The versions stand above the note field, and in that order for Tab: back up to them.
        focus_by_tab(app, heard, "the way back to First week", named("Back to First week", "push button"), backwards=True)
        key(app, "space")
        focus_on(heard, "the restore question", lambda e: e["name"] == "Restore")
        e2e.shot("restore-question")
        key(app, "Return")
        e2e.wait_for("the named version's state in the library", lambda: stored(document)["spaceWidth"] == settings["spaceWidth"])
        # The keyboard is back in the list of versions, on the way back it took.
        focus_on(heard, "the list of versions", named("Back to First week", "push button"))
        e2e.shot("restored")

        e2e.begin("12b-restore-the-oldest-of-fifty")
        # Fifty versions, each named in the note field and saved by Return; then the oldest, far
        # below the view, reached from the note field by Shift+Tab (the row above it) and End.
        # The versions panel is open from the restore: down its list to the note field.
        focus_by_tab(app, heard, "the note field", named("Note (optional)", "text"))
        font_id = stored(document)["id"]
        # Saved without a note (a note typed while the last save finishes would run into it).
        while snapshot_count(app, font_id) < 50:
            count = snapshot_count(app, font_id)
            key(app, "Return")
            e2e.wait_for(f"version {count + 1}", lambda: snapshot_count(app, font_id) > count)
        oldest = focus_by_tab(app, heard, "the row above the note field", lambda e: e["name"].startswith("Back to "), backwards=True, limit=1)
        key(app, "Home")
        focus_on(heard, "the newest version", lambda e: e["name"].startswith("Back to ") and e["name"] != oldest["name"])
        key(app, "End")
        focus_on(heard, "the oldest version again", named(oldest["name"], "push button"))
        in_list(app, oldest["name"])
        e2e.shot("oldest-of-fifty")
        key(app, "space")
        focus_on(heard, "the restore question", lambda e: e["name"] == "Restore")
        key(app, "Return")
        e2e.wait_for("the state before the restore kept as a version", lambda: snapshot_count(app, font_id) >= 51)
        # The row the keyboard is on, pushed down by the version kept on top, is still in view.
        e2e.wait_for("the focused row in view", lambda: in_list(app, oldest["name"], fail=False))
        e2e.shot("oldest-restored")
        # And back to the week's state, kept on top of the list just now.
        key(app, "Home")
        focus_on(heard, "the state before the restore", named("Back to Before restoring", "push button"))
        key(app, "space")
        focus_on(heard, "the restore question", lambda e: e["name"] == "Restore")
        key(app, "Return")
        e2e.wait_for("the week's state back in the library", lambda: stored(document)["name"] == "Keys Serif"
                     and stored(document)["spaceWidth"] == settings["spaceWidth"])

        e2e.begin("13-export-ttf")
        key(app, "ctrl+e")
        # The font has a palette colour now: the panel opens on what a colour font's layers become
        # where colour fonts are not drawn, one choice of two.
        focus_on(heard, "the colour fallback", named("All ink", "radio button"))
        # The formats are one choice: radio buttons, the chosen one checked.
        focus_by_tab(app, heard, "TrueType", named("TrueType (.ttf)", "radio button"))
        key(app, "space")
        e2e.wait_for("TrueType checked", lambda: (app.find("TrueType (.ttf)", "radio button") or {}).get("checked"))
        focus_by_tab(app, heard, "Save", named("Save \u2026", "push button"))
        pressed = heard.read
        key(app, "space")
        focus_on(heard, "the save dialog's file name", named("File name:", "text"))
        e2e.wait_for("the save dialog with the X focus", lambda: subprocess.run(
            ["xdotool", "getwindowfocus", "getwindowname"], capture_output=True, text=True).stdout.startswith("Export"))
        # The dialog opens in the folder the program started in, its home.
        ttf = os.path.join(app.home, "week.ttf")
        key(app, "ctrl+a")
        type_text(app, "week.ttf")
        e2e.shot("save-dialog")
        key(app, "Return")
        e2e.wait_for("the TrueType file", lambda: os.path.isfile(ttf) and os.path.getsize(ttf) > 0)
        # The keyboard is back on the button that opened the dialog, and the toast is heard.
        focus_on(heard, "Save again", named("Save \u2026", "push button"))
        no_detour(heard, pressed, "the save dialog and back")
        # The toast is heard once, before or after the focus comes back: on a loaded machine the
        # file can be written before the closing dialog's window has handed the focus back.
        back = heard.read
        heard.read = pressed
        announced(heard, "\u201cweek.ttf\u201d saved")
        heard.read = max(back, heard.read)
        e2e.run(["ots-sanitize", ttf, os.path.join(root, "sanitized.ttf")])
        e2e.shot("exported")

        e2e.begin("14-delete-a-font")
        # A copy of the font, made and deleted from the font list's menu.
        focus_by_tab(app, heard, "the font list", lambda e: e.get("parent") == "Fonts" or e["name"] == "Fonts")
        # The ring on the current row.
        e2e.shot("font-list-focused")
        windows = visible_windows(app)
        menu_shown = lambda: visible_windows(app) > windows  # noqa: E731
        key(app, "Menu")
        e2e.wait_for("the font's menu", menu_shown)
        key(app, "Down", "Return")  # Duplicate
        app.wait("Keys Serif Kopie", "list item")
        e2e.wait_for("the copy's file", lambda: len(app.library_files()) == 2)
        key(app, "Home")
        focus_on(heard, "the copy in the list", named("Keys Serif Kopie", "list item"))
        # Return on its row opens it, as a click does; the keyboard stays on the row, which stays
        # the list's current one for the menu key.
        key(app, "Return")
        app.wait("Keys Serif Kopie", "label")
        e2e.shot("copy-opened-from-its-row")
        key(app, "Menu")
        e2e.wait_for("the copy's menu", menu_shown)
        key(app, "Up", "Return")  # Delete, the last entry
        focus_on(heard, "Cancel in the delete question", named("Cancel", "push button"))
        app.wait("Delete \u201cKeys Serif Kopie\u201d?", "alert")
        e2e.shot("delete-question")
        key(app, "Tab")
        focus_on(heard, "Delete", named("Delete", "push button"))
        key(app, "space")
        announced(heard, "\u201cKeys Serif Kopie\u201d deleted")
        e2e.wait_for("only the font left in the library", lambda: app.library_files() == [os.path.basename(document)])
        e2e.wait_for("the copy gone from the list", lambda: not app.find("Keys Serif Kopie", "list item"))
        e2e.shot("deleted")

        e2e.begin("14b-damaged-file")
        # A file that does not load, dropped into the library by another program: its banner is
        # heard as it comes, reached by Tab from the font list above it and opened by Space; its
        # sheet is left by Escape, back to the banner.
        with open(os.path.join(app.library, "broken.json"), "w") as broken:
            broken.write('{"name": ')
        announced(heard, "1 file could not be read. Nothing was deleted. Click to see what can be recovered.")
        focus_by_tab(app, heard, "the banner", named("1 file could not be read", "push button"))
        key(app, "space")
        app.wait("Damaged files", "dialog")
        focus_on(heard, "a control of the sheet", lambda e: e["name"] in ("Move aside", "Show in File Manager", "Technical detail", "Done"))
        e2e.shot("damaged-files")
        key(app, "Escape")
        e2e.wait_for("the sheet to close", lambda: not app.find("Damaged files", "dialog"))
        focus_on(heard, "the banner again", named("1 file could not be read", "push button"))

        e2e.begin("15-open-from-the-palette")
        # The font opened by its name from the palette: the keyboard goes to its page, on the glyph
        # its capitals left current, not back to the list the palette was opened from.
        run_from_palette(app, heard, "Keys Serif")
        focus_on(heard, "the font's glyphs", lambda e: e.get("parent") == "Uppercase" and e["name"].startswith("Glyph "))
        e2e.shot("opened-from-palette")

        e2e.begin("15b-glyph-from-the-palette")
        # A glyph opened from the palette: the canvas is the first thing heard, not the tile the
        # palette was opened from nor anything the editor passes on its way.
        run_from_palette(app, heard, "Glyph T")
        pressed = heard.read
        straight_to(heard, pressed, "the canvas of T", lambda e: e["role"] == "canvas" and e["name"] == canvas_of("T"))
        # And back by the editor's way back: the tile the keyboard was on is the first thing heard.
        focus_by_tab(app, heard, "the way back", named("Back", "push button"), backwards=True)
        pressed = heard.read
        key(app, "space")
        straight_to(heard, pressed, "the font's glyphs again", lambda e: e.get("parent") == "Uppercase" and e["name"].startswith("Glyph "))

        e2e.begin("15c-a-guide-in-the-learn-sheet")
        # A guide opened from its card and left by its way back: the keyboard stays in the sheet,
        # on the way back and then on the card again, each heard once.
        run_from_palette(app, heard, "Guides and tips")
        app.wait("Your first typeface", "push button")
        focus_by_tab(app, heard, "the first guide's card", named("Your first typeface", "push button"))
        pressed = heard.read
        key(app, "space")
        straight_to(heard, pressed, "the guide's way back", named("Back", "push button"))
        e2e.shot("guide-open")
        opened = heard.read
        key(app, "space")
        straight_to(heard, opened, "the guide's card again", named("Your first typeface", "push button"))
        backs = [e for e in focus_heard_since(heard, pressed) if e["name"] == "Back"]
        if len(backs) != 1:
            e2e.fail(f"the guide's way back was heard {len(backs)} times")
        key(app, "Escape")
        e2e.wait_for("the learn sheet to close", lambda: not app.find("Your first typeface", "push button"))

        e2e.begin("16-check-files")
        for character in LETTERS:
            if ink_rows(document, character) != e2e.art(cells_of(character)):
                e2e.fail(f"kadrill get {character} shows\n{e2e.tool_get(document, character)}")
        final = stored(document)
        expected = {"name": "Keys Serif", "kerningQuarters": {"LT": -2, "TL": 1}, "trackingQuarters": 5, "leftBearingQuarters": {"I": 1},
                    "spaceWidth": settings["spaceWidth"], "pixelShape": settings["pixelShape"]}
        if any(final[field] != value for field, value in expected.items()):
            e2e.fail(f"the library's font has {({field: final[field] for field in expected})}, expected {expected}")
        # The held-up save was said once each in the whole week: nothing said either again later.
        heard_all = notices(heard.all())
        if heard_all.count(not_saved) != 1 or heard_all.count("Saved: Keys Serif") != 1:
            e2e.fail(f"over the week the held-up save was heard as {[n for n in heard_all if 'saved' in n.lower()]}")

        e2e.begin("done")
        for step, count in keys_per_step.items():
            print(f"keys: {step}: {count}")
        print(f"keys: all: {sum(keys_per_step.values())}")
        for step, events in heard_per_step.items():
            print(f"heard: {step}: " + "; ".join(events))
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
        return 1
    finally:
        if heard:
            heard.stop()
            if os.path.isfile(heard.path):
                shutil.copy(heard.path, SHOTS)
        if app:
            app.stop()
        if manager:
            manager.kill()
            manager.wait()
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
