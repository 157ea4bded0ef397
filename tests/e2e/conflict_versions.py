"""Two computers on one sync folder change the same glyph at once, and each one's Versions panel
is photographed. Not a test: it prints what each computer's library and versions folder hold and
leaves its screenshots in the folder given.

The first computer draws a cell while another program holds its font's file (`flock`), so that
state can be neither saved nor sent; meanwhile the second computer draws another cell, saves and
sends it. When the lock goes, the first computer's state meets the second's in the folder: both
computers end on one state, and the other is kept in Versions on the computer that made it.

  scripts/on_display.sh dbus-run-session -- /usr/bin/python3 tests/e2e/conflict_versions.py \\
    build-release/src/app/KadrillLab build-release/src/tool/kadrill SHOTS_FOLDER
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
APP, TOOL, SHOTS = (os.path.abspath(p) for p in sys.argv[1:4])
# The end-to-end test's helpers (App, Canvas, xdo, …) read their arguments at import.
sys.argv = [sys.argv[0], APP, TOOL, "0", SHOTS, os.path.join(HERE, "..", "..")]
sys.path.insert(0, HERE)
import kadrill_lab_e2e as e2e  # noqa: E402

SYNC_NOW = "Sync with the sync folder now (Ctrl+Shift+R)"


def document(app):
    files = app.library_files()
    return os.path.join(app.library, files[0]) if files else None


def holds(app, cells):
    path = document(app)
    return path is not None and e2e.ink_rows(e2e.tool_get(path, "A")) == e2e.art(cells)


def sync_until(app, arrived):
    deadline = time.monotonic() + 60
    app.bring_forward()
    while True:
        app.click(SYNC_NOW, "push button")
        try:
            e2e.wait_for("the font from the other computer", arrived, timeout=3)
            return
        except e2e.StepFailed:
            if time.monotonic() > deadline:
                raise


def main():
    e2e.empty_shots_folder()
    root = tempfile.mkdtemp(prefix="kadrill-conflict-")
    sync = os.path.join(root, "sync")
    os.makedirs(sync)
    apps = []
    try:
        second = e2e.App(root, "second-computer", sync_folder=sync)
        apps.append(second)
        second.wait("Make your own pixel font")
        first = e2e.App(root, "first-computer", sync_folder=sync)
        apps.append(first)
        first.bring_forward()
        first.click("Create a font", "push button")
        first.wait("Create and start drawing")
        first.type("Conflict Probe")
        first.key("Return")
        uppercase = first.wait("Uppercase")
        e2e.xdo("mousemove", "--sync", uppercase["x"] + 36, uppercase["y"] + uppercase["h"] + 40, "click", 1)
        e2e.glyph_summary(first, "A", 0)
        first_canvas = e2e.Canvas(first, 8, 11)
        first_canvas.click(1, 1)
        e2e.wait_for("the first computer's cell in its file", lambda: holds(first, [(1, 1)]))
        sync_until(second, lambda: holds(second, [(1, 1)]))
        e2e.open_square_tool_on_a(second, "Conflict Probe")
        second_canvas = e2e.Canvas(second, 8, 11)

        lock = subprocess.Popen(["flock", "--close", document(first), "sleep", "20"])
        time.sleep(0.5)
        first.bring_forward()
        first_canvas.click(2, 2)
        e2e.glyph_summary(first, "A", 2)
        second.bring_forward()
        second_canvas.click(5, 5)
        e2e.wait_for("the second computer's cell in its file", lambda: holds(second, [(1, 1), (5, 5)]))
        e2e.shot("both-drawn")
        lock.wait()
        e2e.wait_for("the first computer's held state saved", lambda: not holds(first, [(1, 1)]), timeout=40)
        for app in (first, second, first, second):
            sync_until(app, lambda: holds(first, [(1, 1), (5, 5)]) == holds(second, [(1, 1), (5, 5)])
                       and e2e.tool_get(document(first), "A") == e2e.tool_get(document(second), "A"))
        for name, app in (("first", first), ("second", second)):
            print(f"{name} computer, A in its library:\n" + e2e.tool_get(document(app), "A").split("\n\n")[0])
            for folder, _, files in os.walk(app.versions):
                for file in sorted(f for f in files if f != "index.json"):
                    rows = e2e.tool_get(os.path.join(folder, file), "A").split("\n\n")[0]
                    print(f"{name} computer, a version's A:\n{rows}")
        for name, app in (("first", first), ("second", second)):
            app.bring_forward()
            if not app.find("Versions", "check box"):
                app.click("Back", "push button")  # from the glyph editor to the font's home
            app.click("Versions", "check box")
            app.wait("Save version", "push button")
            e2e.shot(f"{name}-computer-versions")
        print(f"screenshots in {SHOTS}")
        return 0
    finally:
        for app in apps:
            app.stop()
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
