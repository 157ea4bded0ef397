"""What an action costs the app's main thread when nothing has prepared for it: the click comes
with the pointer's arrival (xdotool moves the pointer and clicks in one invocation, with no rest
over the button) or as a key, in a process started afresh for that row. Not a test: it prints
figures and gates nothing.

Each row runs in fresh app processes (three by default), each pinned with taskset to one core,
on a library prepared in a HOME of its own, on a virtual display with a D-Bus session (the driver
runs itself again inside xvfb-run and dbus-run-session). The libraries: Unifont (xfonts-unifont
through pcf2bdf and `kadrill import`, 56,585 glyphs), a 100-glyph font cut from it, twenty copies
of Unifont, 200 copies of the small font under different names, a copy of Unifont whose first
1,000 letters are kerned each against each (10\u2076 pairs, as the tour writes it); the version
histories are written as the tour writes them.
The steps that lead to the measured action (opening the font,
the editor) run first in the same process, unmeasured. Before the measured input the pointer
rests off the window and the app has been idle a while; the figure is the main thread's CPU time
(/proc/<pid>/task/<pid>/schedstat) from the input until no thread of the app has worked for the
tour's SETTLE seconds, the idle wait itself left out. The rows at rest read the main thread over
ten seconds; the blink row reads it over six seconds of the blinking that follows a click in the
search field and gives the cost per blink (the cursor shown or hidden). The one-minute load (/proc/loadavg) is read as the input goes: the figures mean little
without it.

With --instructions each process runs once more (--ir-runs) under callgrind started with
--instr-atstart=no, instrumentation switched on (callgrind_control -i on) just before the input
and off once the app is idle, and prints the main thread's instructions (thread 1 with
--separate-threads=yes): the action's cost as the shape of the work, whatever the machine's load.
(-i toggles instrumentation, not collection: with --collect-atstart=no the counts stay 0.) The
start of twenty Unifonts is counted with instrumentation on from the start. The app's copy run
there has no DWARF (valgrind 3.19 cannot read clang's); its code is the same.

As the screens tour does, each process kind first runs once with the accessibility bridge on to
find its controls and check that each step did what it should; the measured runs go without the
bridge and click the remembered places.

  bench/straight_clicks.py build-release/src/app/KadrillLab build-release/src/tool/kadrill [--instructions]
      [--runs 3] [--ir-runs 1] [--core N]

KEEP_CALLGRIND=folder keeps callgrind's dumps there (callgrind_annotate --inclusive=yes reads them).

ONLY="clear-uni,versions-200,3" runs only the rows with those ids or item numbers (the first
column of ROWS below); a row left out still runs as an unmeasured step where a row after it
in the same process needs it. KEEP_CALLGRIND=folder keeps callgrind's dumps there. The last table
puts each row's instructions beside its CPU ms and the loads they met; the start's row gives the
peak resident size (VmHWM) beside its CPU figure.
"""

import argparse
import ctypes
import glob
import json
import os
import shlex
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
INSIDE = "STRAIGHT_CLICKS_DISPLAY"

# (item, id, what is measured). The item is the row's number in the list of costs to cut.
ROWS = [
    ("1", "clear-100", "Clear glyph (B), 100-glyph font"),
    ("1", "clear-uni", "Clear glyph (B), Unifont"),
    ("2", "versions-5", "Versions tab, 5 versions (100 glyphs)"),
    ("2", "versions-200", "Versions tab, 200 versions (Unifont)"),
    ("2", "restore-5", "restore the oldest of 5 versions"),
    ("2", "restore-200", "restore the oldest of 200 versions"),
    ("2", "versions-200s", "Versions tab, 200 versions (100 glyphs)"),
    ("2", "restore-200s", "restore the oldest of 200 versions (100 glyphs)"),
    ("3", "rest-uni", "at rest, search focused, Unifont (per s)"),
    ("3", "rest-twenty", "at rest, search focused, 20 fonts (per s)"),
    ("3", "still-uni", "the same, the cursor at rest, Unifont (per s)"),
    ("3", "still-twenty", "the same, the cursor at rest, 20 fonts (per s)"),
    ("4", "export", "Export tab, first opening (Unifont)"),
    ("4", "save", "Save \u2026 and the save dialog's showing"),
    ("4", "underlay", "underlay picker, first opening (Unifont)"),
    ("4", "start-from", "Start from another letter (Unifont)"),
    ("4", "editor-100", "glyph editor first show (B), 100 glyphs"),
    ("4", "editor-uni", "glyph editor first show (B), Unifont"),
    ("4", "filter", "library filter, first key, 200 fonts"),
    ("5", "twenty", "twenty Unifonts, start to end of load"),
    ("6", "list-key", "glyph list, first query key (x), Unifont"),
    ("6", "clear-han", "Clear glyph (\u4e00), Unifont"),
    ("6", "kerning", "Kerning tab, first opening, 10\u2076 pairs"),
    ("6", "specimen", "specimen, first opening (Unifont)"),
    ("6", "blink", "one blink of the search field's cursor, Unifont"),
]
LABELS = {row: label for _, row, label in ROWS}
RATIOS = [("clear-uni", "clear-100"), ("clear-han", "clear-uni"), ("versions-200", "versions-5"), ("restore-200", "restore-5"),
          # The same number of versions, and so the same rows shown: what the font's size alone costs.
          ("versions-200", "versions-200s"), ("restore-200", "restore-200s"), ("editor-uni", "editor-100")]

# Off the window (1440 × 900 at the screen's corner): where the pointer waits before an input.
PARK = (1590, 990)
REST_SECONDS = 10.0
# The text cursor blinks this long after the last input (the application's caretRestAfter).
CARET_REST_SECONDS = 10.0
# The cursor shows or hides every half of Qt's flash time (1 s where no desktop sets it): a blink.
BLINK_SECONDS = 0.5
# The blink row reads this long, inside the blinking that follows its click.
BLINKING_SECONDS = 6.0
# The app counts as idle while all its threads together spend less than this in a quarter second
# (on its own, with the accessibility bridge on, under callgrind). Higher than the tour's: a
# focused search field over twenty Unifonts blinks for some 6 ms a blink, which is what one of the
# rows measures, not work still to come.
IDLE_MS = {"cpu": 10.0, "locate": 20.0, "ir": 40.0}
# The 100-glyph font: Unifont's printable ASCII and the first Latin-1 signs, so that it differs
# from Unifont in the number of glyphs alone.
HUNDRED = [chr(c) for c in range(0x21, 0x7F)] + [chr(c) for c in range(0xA1, 0xA7)]
VERSIONS_FEW, VERSIONS_MANY = 5, 200
FILTER_FONTS = 200
# What tells that the specimen is shown.
SPECIMEN_SHOWN = "Type specimen"
FILTER_STEMS = ["Tabular", "Grotesk", "Caf\u00e9 Mono", "R\u00e9sum\u00e9 Sans", "Pixel", "Kestrel", "Arcade", "LAB Serif"]


def arguments():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("app")
    parser.add_argument("tool")
    parser.add_argument("--instructions", action="store_true", help="also count the main thread's instructions under callgrind")
    parser.add_argument("--runs", type=int, default=3, help="fresh processes per row for the CPU figures")
    parser.add_argument("--ir-runs", type=int, default=1, help="fresh processes per row under callgrind")
    parser.add_argument("--core", type=int, default=max(os.sched_getaffinity(0)), help="the core the app is pinned to")
    return parser.parse_args()


def on_a_display():
    """Runs this script again inside Xvfb and a D-Bus session, as run_e2e.sh runs the end-to-end test."""
    command = ["xvfb-run", "-a", "-s", "-screen 0 1600x1000x24 -nolisten tcp", "dbus-run-session", "--", "/usr/bin/python3",
               os.path.abspath(__file__), *sys.argv[1:]]
    return subprocess.run(command, env=dict(os.environ, **{INSIDE: "1"})).returncode


ARGS = arguments()
if os.environ.get(INSIDE) != "1":
    sys.exit(on_a_display())
ROOT = tempfile.mkdtemp(prefix="kadrill-straight-")
# The tour and the end-to-end test's helpers read their arguments at import.
sys.argv = [sys.argv[0], os.path.abspath(ARGS.app), os.path.abspath(ARGS.tool), os.path.join(ROOT, "shots")]
sys.path.insert(0, HERE)
import app_screens_tour as tour  # noqa: E402

e2e = tour.e2e
ONLY = set(filter(None, os.environ.get("ONLY", "").split(",")))


def selected(row):
    item = next(item for item, name, _ in ROWS if name == row)
    return not ONLY or row in ONLY or item in ONLY


def load():
    with open("/proc/loadavg") as loadavg:
        return float(loadavg.read().split()[0])


def all_threads_ms(pid):
    total = 0
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{task}/schedstat") as schedstat:
                total += int(schedstat.read().split()[0])
        except (OSError, ValueError, IndexError):
            pass  # a thread that ended
    return total / 1e6


def wait_until_still(pid, quiet, idle_ms, limit):
    """Until no thread of the app has worked for `quiet` seconds; gives the main thread's CPU ms
    when that stillness began. Not the main thread alone, as the tour waits: the main thread
    pauses while a loader thread reads what it will then show (twenty Unifonts on one core, a
    restored version of Unifont; under valgrind, which runs one thread at a time, for many
    seconds)."""
    deadline = time.monotonic() + limit
    last = all_threads_ms(pid)
    main_from = tour.main_thread_ms(pid)
    still_since = time.monotonic()
    while time.monotonic() < deadline:
        time.sleep(0.25)
        now, main = all_threads_ms(pid), tour.main_thread_ms(pid)
        if now - last >= idle_ms:
            still_since = time.monotonic()
            main_from = main
        elif time.monotonic() - still_since >= quiet:
            break
        last = now
    return main_from


class Callgrind:
    """The app under callgrind, instrumentation off until asked; counts read from the dumps of
    thread 1."""

    def __init__(self, prefix):
        self.prefix = prefix

    def control(self, pid, *args):
        e2e.run(["callgrind_control", *args, str(pid)])

    def start(self, pid):
        self.control(pid, "-z")
        self.control(pid, "-i", "on")

    def dump(self, pid):
        """The main thread's instructions since the last dump or zeroing."""
        self.control(pid, "-d")
        dumps = glob.glob(f"{self.prefix}.{pid}.*-01")
        newest = max(dumps, key=lambda path: int(path.rsplit(".", 1)[1].split("-")[0]))
        with open(newest) as dump:
            for line in dump:
                if line.startswith("totals:"):
                    return int(line.split()[1])
        e2e.fail(f"no totals in {newest}")

    def stop(self, pid):
        self.control(pid, "-i", "off")
        return self.dump(pid)


class Run:
    """One process of a kind: locating its controls (the bridge on), measuring CPU, or counting
    instructions under callgrind."""

    def __init__(self, app, places, mode, callgrind, results):
        self.app = app
        self.mode = mode
        locating = mode == "locate"
        self.pid = app.process.pid
        self.places = places
        self.locating = locating
        self.callgrind = callgrind
        self.results = results
        self.finder = tour.Tour("straight", app, places, replay=not locating, summary=[])

    def locate(self, name, role=None, find=None):
        return self.finder.locate(name, role, find)

    def idle(self, settle=tour.SETTLE):
        """Waits until the app has been idle; gives the main thread's CPU ms when it became so."""
        if self.callgrind:
            # Tens of times slower: a wider margin for the work still to come.
            settle = 4.0
        time.sleep(settle / 4)
        return wait_until_still(self.pid, settle * 3 / 4, IDLE_MS[self.mode], 900.0 if self.callgrind else 180.0)

    def prep(self, act, check=None, settle=1.0):
        act()
        self.idle(settle)
        if check and self.locating:
            check()

    def record(self, row, value, load_at, note=""):
        if self.locating:
            return
        kind = "ir" if self.callgrind else "cpu"
        self.results.setdefault((row, kind), []).append((value, load_at))
        shown = f"{value:14,.0f} Ir" if self.callgrind else f"{value:9.2f} ms"
        print(f"  {LABELS[row]:<46} {shown}  load {load_at:5.2f}{note}", flush=True)

    def ready(self):
        # The app was idle before: the wait only lets the pointer's leaving settle.
        tour.xdo("mousemove", "--sync", *PARK)
        self.idle(settle=1.0)

    def measure(self, row, act, check=None, verify=None):
        """The main thread's cost of `act`: CPU ms, or instructions under callgrind. `verify`, asked
        in every run (the accessibility bridge off), says whether the act did what the row means."""
        if not selected(row):
            return self.prep(act, check)
        self.ready()
        load_at = load()
        if self.callgrind:
            self.callgrind.start(self.pid)
        before = tour.main_thread_ms(self.pid)
        act()
        quiet_from = self.idle()
        counted = self.callgrind.stop(self.pid) if self.callgrind else quiet_from - before
        if verify and not verify():
            print(f"  {LABELS[row]:<46} not counted: the act did not do what the row measures", flush=True)
            return
        self.record(row, counted, load_at)
        if check and self.locating:
            check()

    def rest(self, row, after=0.0, seconds=REST_SECONDS, per=1.0):
        """The main thread's cost per `per` seconds while the app sits still for `seconds`, from
        `after` seconds on."""
        if not selected(row):
            return
        self.ready()
        time.sleep(after)
        load_at = load()
        if self.callgrind:
            self.callgrind.start(self.pid)
        before = tour.main_thread_ms(self.pid)
        time.sleep(seconds)
        counted = self.callgrind.stop(self.pid) if self.callgrind else tour.main_thread_ms(self.pid) - before
        self.record(row, counted / seconds * per, load_at)

    def blinks(self, row, act):
        """The main thread's cost per blink while the cursor blinks after `act` (a click that
        wakes it): read over BLINKING_SECONDS from a second after the click."""
        if not selected(row):
            return
        self.ready()
        act()
        time.sleep(1.0)
        load_at = load()
        if self.callgrind:
            self.callgrind.start(self.pid)
        before = tour.main_thread_ms(self.pid)
        time.sleep(BLINKING_SECONDS)
        counted = self.callgrind.stop(self.pid) if self.callgrind else tour.main_thread_ms(self.pid) - before
        self.record(row, counted / BLINKING_SECONDS * BLINK_SECONDS, load_at)

    def started(self, row):
        """The main thread's cost from the process's start until the library has loaded, and the
        process's peak resident size then."""
        quiet_from = self.idle()
        if not selected(row):
            return
        counted = self.callgrind.stop(self.pid) if self.callgrind else quiet_from
        self.record(row, counted, load(), "" if self.callgrind else f"  VmHWM {tour.peak_mb(self.pid):6.0f} MB")


def click(element, dx=0, dy=0):
    """A straight click: the pointer comes and clicks in one go."""
    return tour.click_at(element, dx, dy)


def open_font(run, name):
    run.prep(click(run.locate(name, "list item")), lambda: run.app.wait("Uppercase"), settle=tour.SETTLE)


def open_editor_on_b(run, row):
    run.measure(row, click(run.locate("Glyph B", "push button")), lambda: run.app.wait("Glyph B, 16 by 16 grid\u2026"))


# ---- the process kinds: each a script over one fresh process


def clear_glyph(font, editor_row, clear_row, start_from):
    def script(run):
        run.idle()
        open_font(run, font)
        open_editor_on_b(run, editor_row)
        run.measure(clear_row, click(run.locate("Clear glyph", "push button")),
                    lambda: run.app.wait("Glyph B, 16 by 16 grid, 0 pixels"))
        if start_from:
            run.measure("start-from", click(run.locate("Start from another letter \u2026", "push button")),
                        lambda: run.app.wait("Start from another letter:\u2026"))

    return script


def versions(font, count, tab_row, restore_row):
    def script(run):
        run.idle()
        open_font(run, font)
        run.measure(tab_row, click(run.locate("Versions", "check box")), lambda: run.app.wait("Back to Version 1", "push button"))
        # The oldest version, far below the view among 200: from the note field, Shift+Tab reaches
        # the last row and scrolls it into view; Space asks, Return restores.
        run.prep(click(run.locate("Note (optional)", "text")))
        run.prep(tour.press(run.app, "shift+Tab"))
        run.prep(tour.press(run.app, "space"), lambda: run.app.wait("Restore", "push button"))
        run.measure(restore_row, tour.press(run.app, "Return"),
                    lambda: e2e.wait_for("the state before the restore kept", lambda: len(tour.version_records(run.app.home)) > count))

    return script


def rest_unifont(run):
    run.idle()
    run.prep(click(run.locate("Search fonts", "text")))
    run.rest("rest-uni")
    run.rest("still-uni", CARET_REST_SECONDS + 1)
    # A click that keeps the focus where it is wakes the cursor again: the blinks that follow,
    # read from a second after the click, well inside the blinking (an idle wait would take the
    # reading past it under callgrind).
    run.blinks("blink", click(run.locate("Search fonts", "text")))


def twenty_fonts(run):
    run.started("twenty")
    run.prep(click(run.locate("Search fonts", "text")))
    run.rest("rest-twenty")
    run.rest("still-twenty", CARET_REST_SECONDS + 1)


def export(run):
    run.idle()
    open_font(run, "Unifont")
    run.measure("export", click(run.locate("Export", "check box")), lambda: run.app.wait("Save \u2026", "push button"))
    save = click(run.locate("Save \u2026", "push button"))
    # The click, and the dialog's showing in the event loop it runs.
    # Under callgrind on a loaded machine the dialog's first showing has taken longer than five minutes.
    shown_within = 900 if run.callgrind else 300
    run.measure("save", lambda: (save(), e2e.wait_for("the save dialog with the focus", tour.export_dialog_open, timeout=shown_within)))
    run.prep(tour.press(run.app, "Escape"))


def underlay(run):
    run.idle()
    open_font(run, "Unifont")
    open_editor_on_b(run, "editor-uni")
    editor = run.locate("Glyph editor")
    # The picker's button lies below the inspector's first screenful: the wheel over the inspector.
    run.prep(lambda: tour.xdo("mousemove", "--sync", editor["x"] + editor["w"] - 132, editor["y"] + editor["h"] // 2, "click",
                              "--repeat", "20", "--delay", "10", 5))
    run.measure("underlay", click(run.locate("Underlay a letter \u2026", "push button")),
                lambda: run.app.wait("Underlay a letter:\u2026"))


def glyph_list(run):
    """The glyph list's first query key on Unifont; then, from the list, the editor on \u4e00 (a
    glyph the font alone lists) and Clear glyph there."""
    run.idle()
    open_font(run, "Unifont")
    open_editor_on_b(run, "editor-uni")
    # The list is a popup the accessibility snapshot does not reach: the editor's canvas named
    # after the character Return opened tells that the keys went there.
    run.prep(tour.press(run.app, "ctrl+g"))
    run.measure("list-key", tour.press(run.app, "x"))
    run.prep(tour.press(run.app, "ctrl+a", "BackSpace"))
    keep_in_keymap(0x1004E00)
    run.prep(lambda: tour.xdo("type", "--delay", "50", "\u4e00"))
    run.prep(tour.press(run.app, "Return"), lambda: run.app.wait("Glyph \u4e00, 16 by 16 grid\u2026"))
    # The saved font tells whether \u4e00 was the glyph cleared (the keys went where they should).
    run.measure("clear-han", click(run.locate("Clear glyph", "push button")), lambda: run.app.wait("Glyph \u4e00, 16 by 16 grid, 0 pixels"),
                verify=lambda: han_cleared(run.app))


def keep_in_keymap(keysym, keycode=252):
    """Binds the keysym to a spare keycode of the display for good. Typing a character the keymap
    lacks, xdotool binds one for the key and takes it back at once: an app slowed down by callgrind
    reads the key after that and gets nothing."""
    xlib = ctypes.cdll.LoadLibrary("libX11.so.6")
    xlib.XOpenDisplay.restype = ctypes.c_void_p
    display = ctypes.c_void_p(xlib.XOpenDisplay(None))
    xlib.XChangeKeyboardMapping(display, keycode, 1, (ctypes.c_ulong * 1)(keysym), 1)
    xlib.XSync(display, 0)
    xlib.XCloseDisplay(display)


def han_cleared(app):
    """Whether the library's copy of Unifont has no glyph \u4e00 left (and still its B)."""
    for path in glob.glob(os.path.join(app.home, "Documents", "KadrillFonts", "*.json")):
        with open(path, encoding="utf-8") as saved:
            glyphs = json.load(saved).get("glyphs", {})
        if "B" in glyphs:
            return "\u4e00" not in glyphs
    return False


def kerning(run):
    run.idle()
    open_font(run, "Unifont Kerned")
    run.measure("kerning", click(run.locate("Kerning", "check box")), lambda: run.app.wait("Left character", "list"))


def specimen(run):
    run.idle()
    open_font(run, "Unifont")
    run.measure("specimen", click(run.locate("Preview", "push button")), lambda: run.app.wait(SPECIMEN_SHOWN))
    run.prep(tour.press(run.app, "Escape"))


def library_filter(run):
    run.idle()
    run.prep(click(run.locate("Search fonts", "text")))
    run.measure("filter", tour.press(run.app, "a"), lambda: e2e.wait_for("fewer fonts listed", lambda: run.app.find("Pixel 4", "list item") is None))


# ---- the libraries


def prepare_fonts(root):
    """Unifont, the 100-glyph font, and the folders of twenty Unifonts and of 200 small fonts."""
    fonts = os.path.join(root, "fonts")
    os.makedirs(fonts)
    unifont = os.path.join(fonts, "Unifont.json")
    e2e.run([tour.TOOL, "import", e2e.unifont_bdf(root), "--out", unifont])
    small = os.path.join(fonts, "Unifont100.json")

    def keep_hundred(document):
        document["glyphs"] = {key: glyph for key, glyph in document["glyphs"].items() if key in HUNDRED}

    tour.write_font_copy(unifont, small, "Unifont 100", keep_hundred)
    twenty = os.path.join(root, "twenty")
    if any(selected(row) for row in ("twenty", "rest-twenty", "still-twenty")):
        os.makedirs(twenty)
        tour.library_of_twenty(unifont, twenty)
    kerned = os.path.join(root, "kerned")
    if selected("kerning"):
        os.makedirs(kerned)
        tour.write_kerning_font(unifont, os.path.join(kerned, "Kerned.json"))
    many = os.path.join(root, "many")
    if selected("filter"):
        os.makedirs(many)
        for n in range(FILTER_FONTS):
            name = f"{FILTER_STEMS[n % len(FILTER_STEMS)]} {n}"
            tour.write_font_copy(small, os.path.join(many, f"{n:03d}.json"), name, lambda document: None)
    return unifont, small, twenty, many, kerned


def folder_files(folder):
    return [os.path.join(folder, name) for name in sorted(os.listdir(folder))] if os.path.isdir(folder) else []


def kinds(unifont, small, twenty, many, kerned):
    """(name, library files, HOME preparation, script, rows it measures, callgrind from the start)."""
    return [
        ("clear-100", [small], None, clear_glyph("Unifont 100", "editor-100", "clear-100", False), ["editor-100", "clear-100"], False),
        ("clear-uni", [unifont], None, clear_glyph("Unifont", "editor-uni", "clear-uni", True),
         ["editor-uni", "clear-uni", "start-from"], False),
        ("versions-5", [small], lambda home: tour.write_versions(home, small, VERSIONS_FEW),
         versions("Unifont 100", VERSIONS_FEW, "versions-5", "restore-5"), ["versions-5", "restore-5"], False),
        ("versions-200", [unifont], lambda home: tour.write_versions(home, unifont, VERSIONS_MANY),
         versions("Unifont", VERSIONS_MANY, "versions-200", "restore-200"), ["versions-200", "restore-200"], False),
        ("versions-200s", [small], lambda home: tour.write_versions(home, small, VERSIONS_MANY),
         versions("Unifont 100", VERSIONS_MANY, "versions-200s", "restore-200s"), ["versions-200s", "restore-200s"], False),
        ("rest-uni", [unifont], None, rest_unifont, ["rest-uni", "still-uni", "blink"], False),
        ("twenty", folder_files(twenty), None, twenty_fonts, ["twenty", "rest-twenty", "still-twenty"], True),
        ("export", [unifont], None, export, ["export", "save"], False),
        ("underlay", [unifont], None, underlay, ["underlay"], False),
        ("filter", folder_files(many), None, library_filter, ["filter"], False),
        ("glyph-list", [unifont], None, glyph_list, ["list-key", "clear-han"], False),
        ("kerning", folder_files(kerned), None, kerning, ["kerning"], False),
        ("specimen", [unifont], None, specimen, ["specimen"], False),
    ]


def wrapper(path, command):
    """A script that starts the app through `command`: the process keeps the app's pid (exec)."""
    with open(path, "w") as out:
        out.write("#!/bin/sh\nexec " + shlex.join(command) + ' "$@"\n')
    os.chmod(path, 0o755)
    return path


def run_kind(kind, places, mode, results, wrappers, callgrind_prefix):
    name, files, prepare, script, rows, from_start = kind
    locating = mode == "locate"
    e2e.APP = wrappers[(mode, from_start)] if mode == "ir" else wrappers["plain"]
    # Under callgrind the app starts and loads ten to fifty times slower than on its own.
    e2e.TIMEOUT = 300.0 if mode == "ir" else 30.0
    app = None
    try:
        app = tour.start(ROOT, f"{name}-{mode}", files, accessible=locating, prepare=prepare)
        callgrind = Callgrind(callgrind_prefix) if mode == "ir" else None
        script(Run(app, places, mode, callgrind, results))
        return True
    except (e2e.StepFailed, OSError, ValueError, subprocess.SubprocessError) as error:
        print(f"  {name} ({mode}) failed: {error}", flush=True)
        return False
    finally:
        if app:
            app.stop()


def spread(values):
    return statistics.median(values), min(values), max(values)


def table(results, kind, title, width, number):
    shown = [(item, row, label, results[(row, kind)]) for item, row, label in ROWS if results.get((row, kind))]
    if not shown:
        return
    print(f"\n== {title}")
    print(f"{'item':<5}{'row':<14}{'what':<46}{'n':>3}" + "".join(f"{head:>{width}}" for head in ("median", "min", "max")) + "   load (1 min)")
    for item, row, label, values in shown:
        loads = [at for _, at in values]
        print(f"{item:<5}{row:<14}{label:<46}{len(values):>3}" + "".join(f"{value:{width}{number}}" for value in spread([v for v, _ in values]))
              + f"   {min(loads):.2f}\u2013{max(loads):.2f}")


def side_by_side(results):
    """Each row's median instructions beside its median CPU ms, with the loads they met."""
    shown = [(item, row, label) for item, row, label in ROWS if results.get((row, "ir")) or results.get((row, "cpu"))]
    if not shown:
        return
    print("\n== instructions and CPU side by side (medians; the one-minute load the runs met)")
    print(f"{'item':<5}{'row':<14}{'what':<50}{'instructions':>16}{'n':>3}{'CPU ms':>10}{'n':>3}   load")
    for item, row, label in shown:
        ir, cpu = results.get((row, "ir"), []), results.get((row, "cpu"), [])
        loads = [at for _, at in ir + cpu]
        instructions = f"{spread([v for v, _ in ir])[0]:16,.0f}" if ir else f"{'-':>16}"
        ms = f"{spread([v for v, _ in cpu])[0]:10.2f}" if cpu else f"{'-':>10}"
        print(f"{item:<5}{row:<14}{label:<50}{instructions}{len(ir):>3}{ms}{len(cpu):>3}   {min(loads):.2f}\u2013{max(loads):.2f}")


def summary(results):
    table(results, "cpu", "main thread CPU ms (a fresh process per run, pinned to one core; 'per s' rows in ms per second)", 9, ".1f")
    table(results, "ir", "main thread instructions (callgrind, thread 1; 'per s' rows per second)", 16, ",.0f")
    side_by_side(results)
    print("\n== Unifont / 100-glyph font (200 or 5 versions; the 200s rows: 200 versions of 100 glyphs), \u4e00 / B on Unifont, medians")
    for large, small in RATIOS:
        parts = []
        for kind, unit in (("cpu", "CPU"), ("ir", "instructions")):
            a, b = results.get((large, kind)), results.get((small, kind))
            if a and b and spread([v for v, _ in b])[0] > 0:
                parts.append(f"{unit} {spread([v for v, _ in a])[0] / spread([v for v, _ in b])[0]:6.2f}\u00d7")
        if parts:
            print(f"  {large + ' / ' + small:<30} " + "   ".join(parts))


def main():
    started = time.monotonic()
    results = {}
    try:
        print(f"straight clicks: {tour.APP} on core {ARGS.core} of {os.cpu_count()}, {ARGS.runs} CPU runs"
              + (f", {ARGS.ir_runs} callgrind run(s)" if ARGS.instructions else "") + f" per row; {time.strftime('%Y-%m-%d %H:%M:%S UTC', time.gmtime())}",
              flush=True)
        fonts = prepare_fonts(ROOT)
        wrappers = {"plain": wrapper(os.path.join(ROOT, "app-pinned"), ["taskset", "-c", str(ARGS.core), tour.APP])}
        callgrind_prefix = os.path.join(ROOT, "callgrind", "out")
        if ARGS.instructions:
            os.makedirs(os.path.dirname(callgrind_prefix))
            bare = os.path.join(ROOT, "KadrillLab")
            e2e.run(["objcopy", "--strip-debug", tour.APP, bare])
            for from_start in (False, True):
                wrappers[("ir", from_start)] = wrapper(
                    os.path.join(ROOT, f"app-callgrind-{'all' if from_start else 'toggled'}"),
                    ["taskset", "-c", str(ARGS.core), "valgrind", "--tool=callgrind", "-q",
                     f"--instr-atstart={'yes' if from_start else 'no'}", "--separate-threads=yes",
                     f"--callgrind-out-file={callgrind_prefix}.%p", bare])
        for kind in kinds(*fonts):
            if not any(selected(row) for row in kind[4]):
                continue
            print(f"== {kind[0]} ({(time.monotonic() - started) / 60:.1f} min into the run)", flush=True)
            places = {}
            if not run_kind(kind, places, "locate", results, wrappers, callgrind_prefix):
                continue
            for _ in range(ARGS.runs):
                run_kind(kind, places, "cpu", results, wrappers, callgrind_prefix)
            if ARGS.instructions:
                for _ in range(ARGS.ir_runs):
                    run_kind(kind, places, "ir", results, wrappers, callgrind_prefix)
        summary(results)
        print(f"\nwhole run {(time.monotonic() - started) / 60:.1f} min", flush=True)
    finally:
        # KEEP_CALLGRIND=folder keeps the callgrind dumps there, for callgrind_annotate.
        keep = os.environ.get("KEEP_CALLGRIND")
        if keep and os.path.isdir(os.path.join(ROOT, "callgrind")):
            shutil.copytree(os.path.join(ROOT, "callgrind"), keep, dirs_exist_ok=True)
        shutil.rmtree(ROOT, ignore_errors=True)


if __name__ == "__main__":
    main()
