"""Kadrill Lab driven like a person drives it: real keys and pointer through the X server
(xdotool), on a virtual display, with a temporary HOME, XDG folders and sync folder.

Runs inside `xvfb-run` and `dbus-run-session` (run_e2e.sh sets both up). Every wait is on
something observable: a window, an accessible element and its name (AT-SPI), a file on disk, the
pixels of a screenshot. A failing step names itself and keeps its screenshot.

Usage: kadrill_lab_e2e.py KADRILL_LAB KADRILL PIXEL_EXACT SHOTS_FOLDER SOURCE_DIR
"""

import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

import numpy

APP, TOOL, PIXEL_EXACT, SHOTS, SOURCE = (os.path.abspath(p) for p in sys.argv[1:6])
HERE = os.path.dirname(os.path.abspath(__file__))
# Generous: a loaded two-core machine may take seconds where a desk takes a frame.
TIMEOUT = 30.0
SCREEN_W, SCREEN_H = 1600, 1000

step_name = "start"
step_started = time.monotonic()
shot_count = 0


class StepFailed(Exception):
    pass



def begin(name):
    global step_name, step_started
    now = time.monotonic()
    print(f"e2e: {step_name} took {now - step_started:.1f} s", flush=True)
    step_name, step_started = name, now


def fail(message):
    raise StepFailed(message)


def run(args, env=None, check=True, text=True):
    result = subprocess.run(args, env=env, capture_output=True, text=text)
    if check and result.returncode != 0:
        fail(f"{' '.join(args)} failed ({result.returncode}):\n{result.stdout}{result.stderr}" if text else f"{args[0]} failed")
    return result


def xdo(*args):
    return run(["xdotool", *[str(a) for a in args]]).stdout


def wait_for(what, predicate, timeout=None):
    # TIMEOUT read at the call, so that a driver running the app many times slower can raise it.
    deadline = time.monotonic() + (TIMEOUT if timeout is None else timeout)
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            fail(f"timed out waiting for {what}")
        time.sleep(0.05)


def rss_mb(pid):
    """The resident size of a process in MB."""
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024
    return float("nan")


def empty_shots_folder():
    """Makes SHOTS, or empties it of an earlier run's screenshots."""
    os.makedirs(SHOTS, exist_ok=True)
    for old in os.listdir(SHOTS):
        os.remove(os.path.join(SHOTS, old))


def shot(name):
    """Writes the whole screen to SHOTS/NN-name.png and returns its pixels (rows × columns × RGB)."""
    global shot_count
    shot_count += 1
    path = os.path.join(SHOTS, f"{shot_count:02d}-{name}.png")
    run(["import", "-window", "root", path])
    raw = run(["convert", path, "-depth", "8", "rgb:-"], text=False).stdout
    return numpy.frombuffer(raw, dtype=numpy.uint8).reshape(SCREEN_H, SCREEN_W, 3)


# The six faces of Debian's fonts-dejavu-core, as the widget tests see them (tests/support/
# test_environment.h): the app sees these and the user's font folder alone, so that what it lays
# out, and where a control lands on screen, does not depend on the fonts the machine has.
TEST_FONT_FOLDER = "/usr/share/fonts/truetype/dejavu"
TEST_FONT_FILES = ["DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSansMono.ttf", "DejaVuSansMono-Bold.ttf", "DejaVuSerif.ttf",
                   "DejaVuSerif-Bold.ttf"]


def use_only_the_test_fonts(home, env):
    """Writes home/fonts.conf from tests/support/fonts.conf and points env's fontconfig at it."""
    fonts = os.path.join(home, "test-fonts")
    os.makedirs(fonts, exist_ok=True)
    for name in TEST_FONT_FILES:
        target = os.path.join(fonts, name)
        if not os.path.lexists(target):
            os.symlink(os.path.join(TEST_FONT_FOLDER, name), target)
    with open(os.path.join(HERE, "..", "support", "fonts.conf")) as template:
        text = (template.read().replace("@FONTS@", fonts).replace("@USER_FONTS@", os.path.join(env["XDG_DATA_HOME"], "fonts"))
                .replace("@CACHE@", os.path.join(home, ".cache", "fontconfig")))
    path = os.path.join(home, "fonts.conf")
    with open(path, "w") as conf:
        conf.write(text)
    env["FONTCONFIG_FILE"] = path


class App:
    """One running Kadrill Lab with its own HOME."""

    def __init__(self, root, name, sync_folder=None, accessible=True, extra_env=None):
        self.accessible = accessible
        self.home = os.path.join(root, name)
        self.env = {
            "PATH": os.environ["PATH"],
            "DISPLAY": os.environ["DISPLAY"],
            "DBUS_SESSION_BUS_ADDRESS": os.environ["DBUS_SESSION_BUS_ADDRESS"],
            "HOME": self.home,
            "XDG_CONFIG_HOME": os.path.join(self.home, ".config"),
            "XDG_DATA_HOME": os.path.join(self.home, ".local/share"),
            "XDG_CACHE_HOME": os.path.join(self.home, ".cache"),
            "XDG_RUNTIME_DIR": os.path.join(self.home, "run"),
            "LANG": "C.UTF-8",
            "QT_QPA_PLATFORM": "xcb",
        }
        if accessible:
            self.env["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
        if "XAUTHORITY" in os.environ:
            self.env["XAUTHORITY"] = os.environ["XAUTHORITY"]
        self.env.update(extra_env or {})
        for key in ("XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"):
            os.makedirs(self.env[key], mode=0o700, exist_ok=True)
        use_only_the_test_fonts(self.home, self.env)
        if sync_folder:
            # The user default that names the sync folder, as the Settings window writes it.
            folder = os.path.join(self.env["XDG_CONFIG_HOME"], "KadrillLab")
            os.makedirs(folder, exist_ok=True)
            with open(os.path.join(folder, "KadrillLab.conf"), "w") as conf:
                conf.write(f"[General]\ncloudFolder={sync_folder}\n")
        self.library = os.path.join(self.home, "Documents", "KadrillFonts")
        self.versions = os.path.join(self.home, "Documents", "KadrillVersionen")
        self.log = open(os.path.join(self.home, "app.log"), "w")
        # Started in its home, as a desktop starts it.
        self.process = subprocess.Popen([APP], env=self.env, cwd=self.home, stdout=self.log, stderr=subprocess.STDOUT)
        self.window = wait_for("the window \"Kadrill Lab\"", self.find_window)
        if not sync_folder and accessible:
            # The first window takes the keyboard by itself: no window manager runs here to give it.
            wait_for("the window to take the keyboard", lambda: (self.find("Kadrill Lab", "frame") or {}).get("active"))
            focused = subprocess.run(["xdotool", "getwindowfocus"], capture_output=True, text=True).stdout.strip()
            if focused != self.window:
                fail(f"the X focus is on {focused}, not on the window {self.window}")
        elif not sync_folder:
            self.focus()

    def find_window(self):
        if self.process.poll() is not None:
            self.log.flush()
            fail(f"Kadrill Lab ended ({self.process.returncode}) before it showed its window:\n"
                 + open(os.path.join(self.home, "app.log")).read())
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(self.process.pid), "--name", "^Kadrill Lab$"],
                               capture_output=True, text=True).stdout.split()
        return found[0] if found else None

    def bring_forward(self):
        """Raises the window over the other program's, as a click on it would."""
        self.window = wait_for("the window \"Kadrill Lab\"", self.find_window)
        xdo("windowraise", self.window)

    def focus(self, window=None):
        # No window manager runs on the virtual display: raise and focus the window as one would by
        # clicking on it, and give the focus back after a dialog.
        target = window or self.window
        xdo("windowraise", target)
        xdo("windowfocus", "--sync", target)
        if window is not None or not self.accessible:
            return
        # Keys reach the window's shortcuts only once the application has taken the focus in.
        wait_for("the window to become active", lambda: (self.find("Kadrill Lab", "frame") or {}).get("active"))

    def snapshot(self, *query):
        out = run(["/usr/bin/python3", os.path.join(HERE, "a11y_snapshot.py"), str(self.process.pid), *query], env=self.env).stdout
        return json.loads(out)

    def find(self, name, role=None):
        """The first element shown with this name (a name ending in "…" without a space before it
        matches the names it begins) and role."""
        return self.snapshot(name, *([role] if role else []))

    def wait(self, name, role=None, timeout=None):
        return wait_for(f"the element \"{name}\"", lambda: self.find(name, role), timeout)

    def wait_all(self, names, role):
        """Waits until every one of the names is shown with that role."""

        def missing():
            shown = {e["name"] for e in self.snapshot() if e["role"] == role and e["w"] > 0}
            return [name for name in names if name not in shown]

        wait_for(f"the {role}s {names}", lambda: not missing())

    def click(self, name, role=None):
        element = self.wait(name, role)
        xdo("mousemove", "--sync", element["x"] + element["w"] // 2, element["y"] + element["h"] // 2, "click", 1)
        return element

    def key(self, *keys):
        xdo("key", "--clearmodifiers", *keys)

    def type(self, text):
        xdo("type", "--delay", 10, text)

    def stop(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        self.log.close()

    def library_files(self):
        if not os.path.isdir(self.library):
            return []
        return sorted(f for f in os.listdir(self.library) if f.endswith(".json") and f != "deletions.json")


class Canvas:
    """The glyph canvas on screen, found in a screenshot as the dark rectangle of the grid within the
    editor (left of the inspector, between the toolbar and the tool dock)."""

    def __init__(self, app, columns, rows):
        editor = app.wait("Glyph editor")
        dock = app.wait("Square", "push button")
        inspector = app.wait("ACTIVE TOOL")
        pixels = shot("canvas")
        top, bottom = editor["y"] + 52, dock["y"] - 4
        left, right = editor["x"], inspector["x"] - 12
        area = pixels[top:bottom, left:right]
        dark = area.max(axis=2) < 40
        # The grid's rows and columns are mostly dark; a line of black text under it is not.
        per_row = dark.sum(axis=1)
        ys = numpy.nonzero(per_row > per_row.max() * 0.5)[0]
        per_column = dark[ys[0]:ys[-1] + 1].sum(axis=0) if len(ys) else dark.sum(axis=0)
        xs = numpy.nonzero(per_column > per_column.max() * 0.5)[0]
        if len(xs) == 0 or len(ys) == 0:
            fail("no canvas in the editor")
        self.x0, self.y0 = left + xs[0], top + ys[0]
        self.cell_w = (xs[-1] - xs[0] + 1) / columns
        self.cell_h = (ys[-1] - ys[0] + 1) / rows
        if abs(self.cell_w - self.cell_h) > 2:
            fail(f"the canvas is not made of square cells ({self.cell_w} × {self.cell_h})")

    def at(self, column, row):
        return int(self.x0 + (column + 0.5) * self.cell_w), int(self.y0 + (row + 0.5) * self.cell_h)

    def click(self, column, row):
        x, y = self.at(column, row)
        xdo("mousemove", "--sync", x, y, "click", 1)

    def drag(self, start, end, modifier=None):
        x0, y0 = self.at(*start)
        x1, y1 = self.at(*end)
        xdo("mousemove", "--sync", x0, y0)
        if modifier:
            xdo("keydown", modifier)
        xdo("mousedown", 1)
        steps = 8
        for i in range(1, steps + 1):
            xdo("mousemove", "--sync", x0 + (x1 - x0) * i // steps, y0 + (y1 - y0) * i // steps)
        xdo("mouseup", 1)
        if modifier:
            xdo("keyup", modifier)


def pixel_waiter(root):
    """Builds pixel_wait.c into root and gives its path."""
    waiter = os.path.join(root, "pixel_wait")
    subprocess.run(["cc", "-O2", "-o", waiter, os.path.join(HERE, "pixel_wait.c"), "-lX11"], check=True)
    return waiter


def unifont_bdf(root):
    """Debian's Unifont as BDF in root (xfonts-unifont through pcf2bdf), for `kadrill import`."""
    bdf = os.path.join(root, "unifont.bdf")
    with open(bdf, "wb") as out:
        subprocess.run(["pcf2bdf", "/usr/share/fonts/X11/misc/unifont.pcf.gz"], stdout=out, check=True)
    return bdf


def open_square_tool_on_a(app, name):
    """Opens the font called name from the library at its "A" in the glyph editor, with the Square tool."""
    app.click(name)
    uppercase = app.wait("Uppercase")
    xdo("mousemove", "--sync", uppercase["x"] + 36, uppercase["y"] + uppercase["h"] + 40, "click", 1)
    app.wait("Glyph editor")
    app.key("1")  # the Square tool


def timed_click(waiter, x, y, *waiter_args):
    """Clicks at (x, y) and gives the milliseconds until that pixel changed on screen, or None."""
    wait = subprocess.Popen([waiter, str(x), str(y), *waiter_args], stdout=subprocess.PIPE, text=True)
    if wait.stdout.readline().strip() != "ready":
        fail("pixel_wait did not start")
    clicked = time.monotonic()
    xdo("click", 1)
    changed = wait.stdout.readline().strip()
    if wait.wait() != 0 or not changed:
        return None
    return (float(changed) - clicked) * 1000


def art(cells, columns=8, rows=11):
    grid = [["."] * columns for _ in range(rows)]
    for x, y in cells:
        grid[y][x] = "#"
    return "\n".join("".join(row) for row in grid)


def glyph_summary(app, character, pixels):
    name = f"Glyph {character}, 8 by 11 grid, {pixels} pixels"
    return app.wait(name)


def tool_get(document, character):
    return run([TOOL, "get", document, character]).stdout


def ink_rows(text, rows=11):
    """The ink rows of `kadrill get`: the first grid of '#' and '.'."""
    lines = [line for line in text.splitlines() if line and set(line) <= {"#", "."}]
    return "\n".join(lines[:rows])


# The A: one drag along the top bar, clicks for the legs and the crossbar.
A_BAR = [(x, 1) for x in range(2, 6)]
A_LEGS = [(1, y) for y in range(2, 9)] + [(6, y) for y in range(2, 9)]
A_CROSS = [(x, 5) for x in range(2, 6)]
# The Select tool's area (the foot of the left leg, dragged from an empty cell: a drag from ink
# would move the ink) and where its Alt-drag copy lands.
AREA = ((2, 7), (1, 8))
COPY_OFFSET = (0, 2)
COPIED = [(1, 9), (1, 10)]
QUARTER_CELL = (6, 1)
B_EXTRA = (3, 3)
C_LAST = (4, 4)
SYNCED_CELL = (3, 3)


def main():
    global step_name
    empty_shots_folder()
    root = tempfile.mkdtemp(prefix="kadrill-e2e-")
    apps = []
    started = time.monotonic()
    try:
        out = os.path.join(root, "out")
        os.makedirs(out)
        sync = os.path.join(root, "sync")
        os.makedirs(sync)

        begin("1-empty-library")
        app = App(root, "designer")
        apps.append(app)
        app.wait("Make your own pixel font")
        app.wait("Create a font", "push button")
        shot("empty-library")
        app.key("Return")
        app.wait("Create and start drawing")
        app.type("Probe Sans")
        shot("new-font-sheet")
        app.key("Return")
        app.wait("Export", "check box")
        wait_for("the font's file in the library", lambda: len(app.library_files()) == 1)
        document = os.path.join(app.library, app.library_files()[0])
        shot("font-home")

        begin("2-draw-A")
        uppercase = app.wait("Uppercase")
        # The first tile of the uppercase grid, just below its heading.
        xdo("mousemove", "--sync", uppercase["x"] + 36, uppercase["y"] + uppercase["h"] + 40, "click", 1)
        glyph_summary(app, "A", 0)
        app.key("1")
        canvas = Canvas(app, 8, 11)
        canvas.drag(A_BAR[0], A_BAR[-1])
        for cell in A_LEGS + A_CROSS:
            canvas.click(*cell)
        glyph_summary(app, "A", 22)
        app.key("ctrl+z")
        glyph_summary(app, "A", 21)
        app.key("ctrl+shift+z")
        glyph_summary(app, "A", 22)
        shot("A-drawn")
        app.key("v")
        canvas.drag(*AREA)
        canvas.drag(AREA[0], (AREA[0][0] + COPY_OFFSET[0], AREA[0][1] + COPY_OFFSET[1]), modifier="alt")
        glyph_summary(app, "A", 24)
        shot("A-area-copied")
        app.key("4")
        app.wait("Quarter", "label")
        app.key("4")  # again: turns the quarter circle a quarter clockwise
        canvas.click(*QUARTER_CELL)
        glyph_summary(app, "A", 25)
        shot("A-quarter")

        begin("3-B-from-A")
        app.key("Right")
        glyph_summary(app, "B", 0)
        app.click("Start from another letter …")
        app.click("Start from another letter: A")
        glyph_summary(app, "B", 25)
        app.key("1")
        canvas_b = Canvas(app, 8, 11)
        canvas_b.click(*B_EXTRA)
        glyph_summary(app, "B", 26)
        shot("B-from-A")

        begin("7-accessibility")
        tools = ["Square", "Round", "Chamfer", "Quarter", "Triangle", "Half circle", "Concave", "Erase", "Line", "Path", "Cut", "Select",
                 "Stretch grid"]
        app.wait_all(tools, "push button")
        app.key("r")
        app.wait_all([f"Column {c} width" for c in range(1, 9)] + [f"Row {r} height" for r in range(1, 12)], "slider")
        # A screen reader steps a weight up and back down: the font's column widths follow.
        for weight in (2, 1):
            if app.snapshot("--set", "Column 3 width", str(weight)) != weight:
                fail(f"the accessible adjustment did not set column 3 to {weight}")
            wait_for(f"column 3 at weight {weight} in the saved font",
                     lambda: json.load(open(document)).get("columnWeights", [1] * 8)[2:3] in ([weight], [] if weight == 1 else [weight]))
        shot("stretch-grid-handles")
        app.key("1")

        begin("4-export")
        app.click("Back", "push button")
        # Ctrl+E opens the export screen even from the search field, whose X11 line keys take
        # Ctrl+E as "end of line".
        app.click("Search fonts")
        app.key("ctrl+e")
        app.click("TrueType (.ttf)")
        save = app.wait("Save …", "push button")
        shot("export-screen")
        ttf = os.path.join(out, "Probe.ttf")
        save_through_dialog(app, save, ttf)
        wait_for("the TrueType file", lambda: os.path.isfile(ttf) and os.path.getsize(ttf) > 0)
        app.focus()
        # Registered for testing: other programs see it in the system's font list.
        app.click("Activate for testing", "check box")
        wait_for("the test font in the system's font list", lambda: "Probe Sans" in run(["fc-list", ":", "family"], env=app.env).stdout)
        app.click("Sprite atlas (.fnt + .png)")
        atlas = os.path.join(out, "atlas")
        save_through_dialog(app, app.wait("Save …", "push button"), atlas)
        wait_for("the sprite atlas folder", lambda: os.path.isdir(atlas) and any(f.endswith(".png") for f in os.listdir(atlas)))
        app.focus()
        shot("exported")

        begin("5-quit-after-last-edit")
        app.key("ctrl+k")
        app.wait("Run", "label")  # the palette's footer
        app.type("Glyph B")
        app.key("Return")
        glyph_summary(app, "B", 26)
        app.key("Right")
        glyph_summary(app, "C", 0)
        canvas_c = Canvas(app, 8, 11)
        app.key("1")
        canvas_c.click(*C_LAST)
        edited = time.monotonic()
        # Still inside the save's quiet period: only quitting itself can write this edit.
        app.key("ctrl+q")
        if time.monotonic() - edited > 0.5:
            fail(f"Ctrl+Q came {time.monotonic() - edited:.2f} s after the last edit, not within half a second")
        try:
            app.process.wait(timeout=5)
        except subprocess.TimeoutExpired:
            fail("Kadrill Lab did not end within five seconds of Ctrl+Q")
        shot("after-quit")

        begin("5-check-files")
        check_files(app, document, ttf, atlas, root)

        begin("6-sync")
        sync_two_libraries(root, sync, apps)

        begin("done")
        print(f"e2e: all steps passed in {time.monotonic() - started:.1f} s")
        return 0
    except (StepFailed, OSError, ValueError, KeyError, IndexError, subprocess.SubprocessError) as error:
        try:
            shot(f"FAILED-{step_name}")
        except Exception:
            pass
        print(f"e2e: step {step_name} failed: {error}", file=sys.stderr)
        for app in apps:
            try:
                app.log.flush()
                print(f"--- log of {app.home}:\n" + open(os.path.join(app.home, "app.log")).read(), file=sys.stderr)
            except Exception:
                pass
        print(f"e2e: screenshots in {SHOTS}", file=sys.stderr)
        return 1
    finally:
        for app in apps:
            app.stop()
        shutil.rmtree(root, ignore_errors=True)


def sync_two_libraries(root, sync, apps):
    """Two computers on one sync folder: a font made and drawn on the first reaches the second,
    with its drawing, after "Sync now" there."""
    second = App(root, "second-computer", sync_folder=sync)
    apps.append(second)
    second.wait("Make your own pixel font")
    first = App(root, "first-computer", sync_folder=sync)
    apps.append(first)
    # Two windows on a display without a window manager: the pointer alone works on both.
    first.bring_forward()
    first.click("Create a font", "push button")
    first.wait("Create and start drawing")
    first.type("Synced Probe")
    first.key("Return")
    uppercase = first.wait("Uppercase")
    xdo("mousemove", "--sync", uppercase["x"] + 36, uppercase["y"] + uppercase["h"] + 40, "click", 1)
    glyph_summary(first, "A", 0)
    Canvas(first, 8, 11).click(*SYNCED_CELL)  # the Square tool: where a new run starts
    glyph_summary(first, "A", 1)
    wait_for("the edit in the first computer's library",
             lambda: first.library_files() and ink_rows(tool_get(os.path.join(first.library, first.library_files()[0]), "A")) == art([SYNCED_CELL]))
    shot("sync-first-computer")

    def arrived():
        files = second.library_files()
        return files and ink_rows(tool_get(os.path.join(second.library, files[0]), "A")) == art([SYNCED_CELL])

    # The upload follows the save; until it is in the folder a sync brings nothing, so ask again.
    deadline = time.monotonic() + 2 * TIMEOUT
    second.bring_forward()
    while True:
        second.click("Sync with the sync folder now (Ctrl+Shift+R)", "push button")  # Sync now
        try:
            wait_for("the font on the second computer", arrived, timeout=3)
            break
        except StepFailed:
            if time.monotonic() > deadline:
                raise
    second.wait("Synced Probe", "list item")
    shot("sync-second-computer")
    # Both end as at a log-out (the first computer's quit was proved by Ctrl+Q).
    for app in (second, first):
        app.process.terminate()
        try:
            app.process.wait(timeout=TIMEOUT)
        except subprocess.TimeoutExpired:
            fail("Kadrill Lab did not end when asked to terminate")
        if app.process.returncode != 0:
            fail(f"Kadrill Lab ended with {app.process.returncode} when asked to terminate")


def save_through_dialog(app, save_button, path):
    xdo("mousemove", "--sync", save_button["x"] + save_button["w"] // 2, save_button["y"] + save_button["h"] // 2, "click", 1)

    def dialog():
        # The dialog takes the keyboard focus as it opens.
        focused = subprocess.run(["xdotool", "getwindowfocus", "getwindowname"], capture_output=True, text=True).stdout
        return focused.startswith("Export")

    wait_for("the save dialog with the focus", dialog)
    app.wait("File name:")
    app.key("ctrl+a")
    app.type(path)
    shot("save-dialog")
    app.key("Return")
    wait_for("the save dialog to close", lambda: not dialog())


def check_files(app, document, ttf, atlas, root):
    expected_a = A_BAR + A_LEGS + A_CROSS + COPIED + [QUARTER_CELL]
    got_a = tool_get(document, "A")
    if ink_rows(got_a) != art(expected_a):
        fail(f"kadrill get A shows\n{got_a}\nexpected the ink\n{art(expected_a)}")
    got_b = tool_get(document, "B")
    if ink_rows(got_b) != art(expected_a + [B_EXTRA]):
        fail(f"kadrill get B shows\n{got_b}\nexpected the ink\n{art(expected_a + [B_EXTRA])}")
    # The quarter circle was turned once: from the north-east corner to the south-east ("6").
    styles = [line for line in got_a.splitlines() if line and set(line) <= set(".#0123456789oxnesw")][11:]
    if len(styles) < 2 or styles[QUARTER_CELL[1]][QUARTER_CELL[0]] != "6":
        fail(f"the turned quarter circle is not a south-east quarter in\n{got_a}")
    got_c = tool_get(document, "C")
    if ink_rows(got_c) != art([C_LAST]):
        fail(f"the last edit before quitting was not saved: kadrill get C shows\n{got_c}")

    # The TrueType file: the sanitiser takes it, and FreeType draws A and B with exactly the cells
    # of the library's document (as it was at the export: C came later).
    run(["ots-sanitize", ttf, os.path.join(root, "sanitized.ttf")])
    at_export = os.path.join(root, "at-export.json")
    shutil.copyfile(document, at_export)
    run([TOOL, "transform", at_export, "clear", "--char", "C"])
    bdf = os.path.join(root, "at-export.bdf")
    run([TOOL, "export", at_export, "--format", "bdf", "--out", bdf])
    rendered = run([PIXEL_EXACT, bdf, ttf], check=False)
    if rendered.returncode != 0:
        fail(f"FreeType's rendering of the exported font differs from the drawn cells:\n{rendered.stdout}{rendered.stderr}")
    print("e2e: FreeType on the exported font: " + rendered.stdout.strip().splitlines()[0])

    # The sprite atlas: a BMFont parser reads A and B with their rectangles on the page.
    fnt = [f for f in os.listdir(atlas) if f.endswith(".fnt")]
    if len(fnt) != 1:
        fail(f"the atlas folder holds {os.listdir(atlas)}")
    parser = os.path.join(SOURCE, "tests/fontfile_interop/bmfont")
    if not os.path.isfile(os.path.join(parser, "node_modules/parse-bmfont-ascii/package.json")):
        subprocess.run(["npm", "ci", "--no-audit", "--no-fund", "--loglevel=error"], cwd=parser, check=True, capture_output=True)
    parsed = json.loads(run(["node", os.path.join(parser, "parse.mjs"), os.path.join(atlas, fnt[0])]).stdout)
    chars = {c["id"]: c for c in parsed["chars"]}
    for code in (ord("A"), ord("B")):
        if code not in chars or chars[code]["width"] <= 0 or chars[code]["height"] <= 0:
            fail(f"the atlas has no drawn {chr(code)}: {parsed['chars']}")
    if not all(os.path.isfile(os.path.join(atlas, page)) for page in parsed["pages"]):
        fail(f"the atlas names pages it does not hold: {parsed['pages']}")

    # The version history holds the automatic version taken before the first edit.
    font_id = os.path.splitext(os.path.basename(document))[0]
    with open(os.path.join(app.versions, "index.json")) as index:
        versions = [v for v in json.load(index) if v["fontID"] == font_id and not v["isNamed"]]
    if not versions or not all(os.path.isfile(os.path.join(app.versions, font_id, v["id"] + ".json")) for v in versions):
        fail(f"no automatic version of the font in {app.versions}")

    # The test font is gone from the system's font list and from its folder.
    if "Probe Sans" in run(["fc-list", ":", "family"], env=app.env).stdout:
        fail("the test font is still registered after quitting")
    active = os.path.join(app.env["XDG_DATA_HOME"], "fonts/KadrillLab/AktiveSchriften")
    if os.path.isdir(active) and os.listdir(active):
        fail(f"test fonts left in {active}: {os.listdir(active)}")


if __name__ == "__main__":
    sys.exit(main())
