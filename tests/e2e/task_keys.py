"""How many keys everyday tasks take in Kadrill Lab by keys alone, each from where a user
starts it. Not a test: it drives the real program as the keyboard week does (xdotool keys on a
virtual display, AT-SPI for where the keyboard went and what was said), checks that each task
was done, and prints the keys each took, one by one.

Each task runs in a program of its own, started on a library of two fonts made by the tool
(Keys Serif with two palette colours, and Other Sans):

  open a font            from the library as the program starts
  delete a font          from the library as the program starts
  kern a pair            from the font's home as opening the font leaves it
  restore a version      from the font's home as opening the font leaves it (a pair kerned
                         since the font's first version)
  choose a palette colour  from the glyph editor as opening a glyph leaves it (the canvas)
  add a palette colour   from the font's home as opening the font leaves it (Other Sans, whose
                         palette is empty)

The keys that bring the program to where a task starts are not counted. A font is reached from
the library by its card in the gallery or by its row in the sidebar; where the way goes on by
Tab, it is walked both ways. The fewest keys of each task's ways are printed last.

  scripts/on_display.sh dbus-run-session -- /usr/bin/python3 tests/e2e/task_keys.py \\
    build/src/app/KadrillLab build/src/tool/kadrill SHOTS_FOLDER
"""

import json
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
APP, TOOL, SHOTS = (os.path.abspath(p) for p in sys.argv[1:4])
sys.argv = [sys.argv[0], APP, TOOL, SHOTS]
sys.path.insert(0, HERE)
import keyboard_e2e as week  # noqa: E402  (reads its arguments at import, and the end-to-end helpers')

e2e = week.e2e
PALETTE = [{"red": 200, "green": 30, "blue": 40, "alpha": 255}, {"red": 20, "green": 130, "blue": 40, "alpha": 255}]
pressed = []


def key(app, *names):
    week.key(app, *names)
    pressed.extend(names)


def fonts(root):
    """Keys Serif (with the palette) and Other Sans, as files the tool made; Other Sans last changed
    a day before, so that the library lists Keys Serif first."""
    folder = os.path.join(root, "fonts")
    if os.path.isdir(folder):
        return folder
    os.makedirs(folder)
    for name, palette, older in (("Keys Serif", PALETTE, False), ("Other Sans", [], True)):
        path = os.path.join(folder, name.replace(" ", "-").lower() + ".json")
        e2e.run([TOOL, "new", path, "--name", name, "--starter"])
        with open(path) as file:
            font = json.load(file)
        font["palette"] = palette
        if older:
            font["createdAt"] = font["modifiedAt"] = "2026-01-01T12:00:00Z"
        with open(path, "w") as file:
            json.dump(font, file)
    return folder


def start(root, name):
    """A program of its own on the library of the two fonts, with a listener."""
    library = os.path.join(root, name, "Documents", "KadrillFonts")
    shutil.copytree(fonts(root), library)
    app = e2e.App(root, name)
    heard = week.Heard(app, root + "/" + name)
    app.wait("Keys Serif", "list item")
    return app, heard


def font_file(app, name):
    for file in app.library_files():
        path = os.path.join(app.library, file)
        with open(path) as text:
            if json.load(text)["name"] == name:
                return path
    return None


def stored(app, name):
    path = font_file(app, name)
    return week.stored(path) if path else None


def card_of(heard):
    return week.focus_on(heard, "a font's card", lambda e: e["role"] == "list item" and e.get("parent") == "Fonts")


def in_sidebar(event):
    """A row of the sidebar's font list (the gallery's cards are a list of the same name, right of it)."""
    return event["role"] == "list item" and event.get("parent") == "Fonts" and event["x"] < 300


def to_a_font(app, heard, sidebar):
    """The keyboard on a font of the library, from where the program starts: the gallery's current
    card by Shift+Tab, or the sidebar's current row by Tab."""
    if not sidebar:
        key(app, "shift+Tab")
        return card_of(heard)
    before = week.keys_per_step.get(e2e.step_name, 0)
    row = week.focus_by_tab(app, heard, "the sidebar's row", in_sidebar)
    pressed.extend(["Tab"] * (week.keys_per_step[e2e.step_name] - before))
    return row


def open_keys_serif(app, heard):
    """From the library as the program starts to the font's home of Keys Serif (not counted)."""
    week.key(app, "shift+Tab")
    card = card_of(heard)
    if card["name"] != "Keys Serif":
        e2e.fail(f"the library's current card is {card['name']}")
    week.key(app, "Return")
    return week.focus_on(heard, "the first glyph", lambda e: e.get("parent") == "Uppercase" and e["name"].startswith("Glyph A"))


def open_a_font(app, heard, sidebar):
    card = to_a_font(app, heard, sidebar)
    key(app, "Return")
    # From a card the keyboard goes on to the font's glyphs; on a row it stays, for the next row.
    if not sidebar:
        week.focus_on(heard, "the font's glyphs", lambda e: e.get("parent") == "Uppercase")
    app.wait(card["name"], "label")
    app.wait("Uppercase")
    return f"opened {card['name']}"


def delete_a_font(app, heard, sidebar):
    card = to_a_font(app, heard, sidebar)
    windows = week.visible_windows(app)
    key(app, "Menu")
    e2e.wait_for("the font's menu", lambda: week.visible_windows(app) > windows)
    key(app, "Up")
    week.focus_on(heard, "Delete in the menu", week.named("Delete", "menu item"))
    key(app, "Return")
    week.focus_on(heard, "Cancel in the delete question", week.named("Cancel", "push button"))
    key(app, "Tab")
    week.focus_on(heard, "Delete", week.named("Delete", "push button"))
    key(app, "space")
    week.announced(heard, f"\u201c{card['name']}\u201d deleted")
    e2e.wait_for("the font's file gone", lambda: font_file(app, card["name"]) is None)
    return f"deleted {card['name']}"


def kern_a_pair(app, heard):
    open_keys_serif(app, heard)
    pressed.clear()
    key(app, "ctrl+shift+k")
    step = week.focus_on(heard, "the kerning panel's step", lambda e: e["name"].startswith("Decrease "))
    pair = step["name"].rpartition(" ")[2]
    key(app, "space")
    e2e.wait_for(f"{pair} kerned in the library", lambda: stored(app, "Keys Serif")["kerningQuarters"] == {pair: -1})
    return f"{pair} a quarter tighter"


def restore_a_version(app, heard):
    # A pair kerned (not counted) after the font's first version is what the restore takes back.
    open_keys_serif(app, heard)
    week.key(app, "ctrl+shift+k")
    week.focus_on(heard, "the kerning panel's step", week.named("Decrease AV"))
    week.key(app, "space", "Escape")
    e2e.wait_for("AV kerned in the library", lambda: stored(app, "Keys Serif")["kerningQuarters"] == {"AV": -1})
    e2e.wait_for("the first version", lambda: week.snapshot_count(app, stored(app, "Keys Serif")["id"]) >= 1)
    pressed.clear()
    key(app, "ctrl+shift+v")
    week.focus_on(heard, "the note field", week.named("Note (optional)", "text"))
    key(app, "shift+Tab")
    version = week.focus_on(heard, "the version above the note field", lambda e: e["name"].startswith("Back to "))
    key(app, "space")
    week.focus_on(heard, "the restore question", lambda e: e["name"] == "Restore")
    key(app, "Return")
    e2e.wait_for("the version's state in the library", lambda: stored(app, "Keys Serif")["kerningQuarters"] == {})
    return version["name"].removeprefix("Back to ")


def colour_1(app, heard, backwards):
    """From the canvas of A to colour 1 by Tab (or Shift+Tab), chosen by Space."""
    before = week.keys_per_step.get(e2e.step_name, 0)
    week.focus_by_tab(app, heard, "colour 1", week.named("Colour 1", "push button"), backwards=backwards, limit=200)
    pressed.extend(["shift+Tab" if backwards else "Tab"] * (week.keys_per_step[e2e.step_name] - before))
    key(app, "space")
    week.announced(heard, "Colour 1 \u00b7 #C81E28")
    e2e.wait_for("colour 1 chosen", lambda: (app.find("Colour 1", "push button") or {}).get("selected"))


def add_a_palette_colour(app, heard, backwards):
    """From the font's home of Other Sans, whose palette is empty, to "Add colour" in its settings."""
    week.key(app, "shift+Tab")
    card_of(heard)
    week.key(app, "Right")
    week.focus_on(heard, "the card of Other Sans", week.named("Other Sans", "list item"))
    week.key(app, "Return")
    week.focus_on(heard, "the first glyph", lambda e: e.get("parent") == "Uppercase" and e["name"].startswith("Glyph A"))
    app.wait("Other Sans", "label")
    pressed.clear()
    key(app, "ctrl+i")
    week.focus_on(heard, "the name field", week.named("Font name", "text"))
    before = week.keys_per_step.get(e2e.step_name, 0)
    week.focus_by_tab(app, heard, "Add colour", week.named("Add colour", "push button"), backwards=backwards, limit=200)
    pressed.extend(["shift+Tab" if backwards else "Tab"] * (week.keys_per_step[e2e.step_name] - before))
    key(app, "space")
    week.announced(heard, "Slot 1 added")
    e2e.wait_for("the colour in the library", lambda: len(stored(app, "Other Sans")["palette"]) == 1)
    return "slot 1 added"


def choose_a_palette_colour(app, heard, backwards):
    open_keys_serif(app, heard)
    week.key(app, "Return")
    week.focus_on(heard, "the canvas of A", lambda e: e["role"] == "canvas" and e["name"] == week.canvas_of("A"))
    pressed.clear()
    colour_1(app, heard, backwards)
    return "colour 1 to draw with"


TASKS = [
    ("open a font, from its card", lambda app, heard: open_a_font(app, heard, False)),
    ("open a font, from its sidebar row", lambda app, heard: open_a_font(app, heard, True)),
    ("delete a font, from its card", lambda app, heard: delete_a_font(app, heard, False)),
    ("delete a font, from its sidebar row", lambda app, heard: delete_a_font(app, heard, True)),
    ("kern a pair", kern_a_pair),
    ("restore a version", restore_a_version),
    ("choose a palette colour, Tab", lambda app, heard: choose_a_palette_colour(app, heard, False)),
    ("choose a palette colour, Shift+Tab", lambda app, heard: choose_a_palette_colour(app, heard, True)),
    ("add a palette colour, Tab", lambda app, heard: add_a_palette_colour(app, heard, False)),
    ("add a palette colour, Shift+Tab", lambda app, heard: add_a_palette_colour(app, heard, True)),
]


def said_keys(keys):
    """Keys in a row as a person reads them: "Tab ×15, space"."""
    out = []
    for name in keys:
        if out and out[-1][0] == name:
            out[-1][1] += 1
        else:
            out.append([name, 1])
    return ", ".join(name if count == 1 else f"{name} \u00d7{count}" for name, count in out)


def main():
    e2e.empty_shots_folder()
    root = tempfile.mkdtemp(prefix="kadrill-task-keys-")
    counts = {}
    try:
        for number, (task, run) in enumerate(TASKS):
            e2e.begin(task)
            pressed.clear()
            app = heard = None
            try:
                app, heard = start(root, f"task-{number}")
                what = run(app, heard)
                e2e.shot(task.replace(" ", "-").replace(",", ""))
                counts[task] = list(pressed)
                print(f"task keys: {task}: {len(pressed)} ({said_keys(pressed)}) \u2014 {what}", flush=True)
            finally:
                if heard:
                    heard.stop()
                if app:
                    app.stop()
        e2e.begin("done")
        for task in ("open a font", "restore a version", "kern a pair", "delete a font", "choose a palette colour",
                     "add a palette colour"):
            print(f"fewest keys: {task}: {min(len(keys) for done, keys in counts.items() if done.split(',')[0] == task)}")
        return 0
    except (e2e.StepFailed, OSError, ValueError, KeyError, subprocess.SubprocessError) as error:
        print(f"task keys: {e2e.step_name} failed: {error}", file=sys.stderr)
        return 1
    finally:
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
