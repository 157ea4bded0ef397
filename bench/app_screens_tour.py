"""What each screen costs the running app on a large font: Debian's Unifont (xfonts-unifont through
pcf2bdf and `kadrill import`, 56,585 glyphs) in the library of a fresh HOME, on a virtual
display. Each step is a real click or key (xdotool); its cost is the CPU time the app's main
thread spent from the input until the app had been idle a while (the scheduler's nanosecond
count in /proc, the kernel's tick where that is missing), the longest stretch in which the main
thread kept working (read every 5 ms: the longest run of readings each of which found more CPU
time than the one before) and its resident memory after the step. The a11y look-ups that check
each screen appeared run after the reading, never inside it. Not a test: it prints figures and
gates nothing.

Every walk starts the app afresh on a library of its own, so that a screen's first opening is
measured as a user meets it: the font home, a tab, a sheet, the editor and its pickers are each
opened for the first time since the start. Then come a font with a million kerning pairs, the
first edit after the version history's quiet period, edits that should cost what they change (a
stroke and Clear glyph on B of Unifont with and without its A, the whole glyph moved and inverted on
a 48 × 48 grid of 5,000 glyphs, a restore among 200 versions), the font home of a font of 5,000
glyphs on a 48 × 48 grid, a library of twenty Unifont-size fonts right after the start, and the peak
resident size while the export tab writes Unifont's atlas and its TrueType file.

Runs inside xvfb-run and dbus-run-session, as run_e2e.sh runs the end-to-end test:

  xvfb-run -a -s "-screen 0 1600x1000x24 -nolisten tcp" dbus-run-session -- \
    /usr/bin/python3 bench/app_screens_tour.py build-release/src/app/KadrillLab build-release/src/tool/kadrill [SHOTS_FOLDER]

TOUR_ONLY="kerning,export" runs only the walks whose names it lists; TOUR_WINDOW="1240x790" sizes
the window before each walk (the app opens at 1440 × 900 and allows no less than its content's
1240 × 760).
"""

import json
import os
import random
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import unicodedata
import uuid

HERE = os.path.dirname(os.path.abspath(__file__))
E2E = os.path.join(HERE, "..", "tests", "e2e")
APP, TOOL = (os.path.abspath(p) for p in sys.argv[1:3])
KEEP_SHOTS = len(sys.argv) > 3
SHOTS = os.path.abspath(sys.argv[3]) if KEEP_SHOTS else tempfile.mkdtemp(prefix="kadrill-tour-shots-")
os.makedirs(SHOTS, exist_ok=True)
# The end-to-end test's helpers (App, xdo, shot, …) read their arguments at import.
sys.argv = [sys.argv[0], APP, TOOL, "0", SHOTS, os.path.join(E2E, "..", "..")]
sys.path.insert(0, E2E)
import kadrill_lab_e2e as e2e  # noqa: E402

TICK_MS = 1000 / os.sysconf("SC_CLK_TCK")
# Seconds without main-thread work after a step before its cost is read: long enough for the
# app's timers (the library saves 0.4 s after an edit) and background results to land.
SETTLE = 2.0
# How often the busy stretch is read.
SAMPLE = 0.005
# The kerning font: this many drawn letters, each kerned against each.
KERNED_LETTERS = 1000
LIBRARY_FONTS = 20
GRID48_GLYPHS = 5000
VERSIONS = 200


def main_thread_ms(pid):
    try:
        with open(f"/proc/{pid}/task/{pid}/schedstat") as schedstat:
            return int(schedstat.read().split()[0]) / 1e6  # nanoseconds on the CPU
    except (OSError, ValueError, IndexError):
        with open(f"/proc/{pid}/task/{pid}/stat") as stat:
            fields = stat.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) * TICK_MS  # utime and stime


def peak_mb(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmHWM:"):
                return int(line.split()[1]) / 1024
    return float("nan")


def reset_peak(pid):
    """Sets the process's peak resident size back to its present size."""
    with open(f"/proc/{pid}/clear_refs", "w") as clear:
        clear.write("5")


# The main thread counts as idle while it spends less than this in a quarter second: a text
# field with the focus blinks its cursor (about a millisecond a blink).
IDLE_MS = 3.0


def wait_until_idle(pid, quiet=1.0, limit=180.0):
    """Until the main thread has been idle for `quiet` seconds: the library loads its fonts in
    the background and shows them as they come."""
    deadline = time.monotonic() + limit
    last = main_thread_ms(pid)
    still_since = time.monotonic()
    while time.monotonic() < deadline:
        time.sleep(0.25)
        now = main_thread_ms(pid)
        if now - last >= IDLE_MS:
            still_since = time.monotonic()
        elif time.monotonic() - still_since >= quiet:
            return
        last = now


class BusyWatch:
    """Reads the main thread's CPU time every few milliseconds while a step runs and finds the
    longest run of readings in which it rose: how long the thread kept working without a pause
    (a pause shorter than a reading is not seen) and the CPU it spent within that run."""

    def __init__(self, pid):
        self.pid = pid
        self.readings = []
        self.stopped = threading.Event()
        self.thread = threading.Thread(target=self.run, daemon=True)
        self.thread.start()

    def run(self):
        next_at = time.monotonic()
        while not self.stopped.is_set():
            try:
                self.readings.append((time.monotonic(), main_thread_ms(self.pid)))
            except OSError:
                return
            next_at += SAMPLE
            time.sleep(max(0.0, next_at - time.monotonic()))

    def stop(self):
        """The longest busy stretch as (wall ms, CPU ms)."""
        self.stopped.set()
        self.thread.join()
        best = (0.0, 0.0)
        start = None
        readings = self.readings
        for index in range(1, len(readings) + 1):
            rose = index < len(readings) and readings[index][1] > readings[index - 1][1]
            if rose and start is None:
                start = index - 1
            elif not rose and start is not None:
                stretch = (readings[index - 1][0] - readings[start][0]) * 1000, readings[index - 1][1] - readings[start][1]
                best = max(best, stretch)
                start = None
        return best


class Tour:
    """One walk over some screens. The first pass finds each control through the accessibility
    bridge and remembers where it was; the second runs the app without the bridge (as it runs on a
    desktop with no assistive technology, where Qt does not make accessible objects) and clicks the
    remembered places. Only the second pass's figures go into the summary."""

    def __init__(self, walk, app, places, replay, summary):
        self.walk = walk
        self.app = app
        self.places = places
        self.replay = replay
        self.summary = summary

    def locate(self, name, role=None, find=None):
        if not self.replay:
            if find:
                self.places[name] = find()
            else:
                found = self.app.find(name, role) if role else None
                self.places[name] = found or self.app.wait(name, role)
        return self.places[name]

    def record(self, name, cost, busy, memory, note=""):
        row = f"{name:<52} {cost:8.1f} ms  busy {busy[0]:6.0f} ms ({busy[1]:5.0f} ms CPU) {memory:7.0f} MB{note}"
        print(row, flush=True)
        if self.replay:
            self.summary.append((self.walk, name, cost, busy[0], memory, note))

    def step(self, name, act, check=None, shot=True, settle=SETTLE, note=""):
        pid = self.app.process.pid
        # TOUR_PERF="step name" records that step's main thread with perf into tour-<step>.perf.
        profile = None
        if self.replay and os.environ.get("TOUR_PERF") == name:
            events = os.environ.get("TOUR_PERF_EVENTS")  # e.g. uprobes added with `perf probe`, counted instead
            # TOUR_PERF_RECORD replaces perf record's "-g", e.g. "--call-graph dwarf -F 4000" through Qt's own frames.
            profile = subprocess.Popen(["perf", "stat", "-e", events, "-p", str(pid), "-o", f"tour-{name.replace(' ', '-')}.stat"]
                                       if events else
                                       ["perf", "record", *os.environ.get("TOUR_PERF_RECORD", "-g").split(), "-t", str(pid), "-o", f"tour-{name.replace(' ', '-')}.perf"],
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            time.sleep(0.5)
        watch = BusyWatch(pid)
        before = main_thread_ms(pid)
        act()
        time.sleep(settle / 4)
        wait_until_idle(pid, quiet=settle * 3 / 4)
        cost = main_thread_ms(pid) - before
        busy = watch.stop()
        if profile:
            profile.send_signal(2)
            profile.wait()
        memory = e2e.rss_mb(pid)
        if check and not self.replay:
            check()
        if shot:
            e2e.shot(f"{self.walk}-{name}".replace(" ", "-").replace("/", "-").replace("\"", ""))
        self.record(name, cost, busy, memory, note)
        return cost, busy, memory


def xdo(*args):
    """xdotool, except that a synchronous move to where the pointer already is drops its wait:
    xdotool would wait 15 seconds for a move that never comes, and the step would count the app's
    idle work (a blinking caret) over all of them."""
    if args[:2] == ("mousemove", "--sync"):
        at = dict(line.split("=", 1) for line in e2e.xdo("getmouselocation", "--shell").split())
        if (int(at["X"]), int(at["Y"])) == (int(args[2]), int(args[3])):
            args = ("mousemove", *args[2:])
    return e2e.xdo(*args)


def press(app, *keys):
    return lambda: app.key(*keys)


def centre(element, dx=0, dy=0):
    return element["x"] + element["w"] // 2 + dx, element["y"] + element["h"] // 2 + dy


def click_at(element, dx=0, dy=0, button=1):
    return lambda: xdo("mousemove", "--sync", *centre(element, dx, dy), "click", button)


def open_font_home(app, tour, name="Unifont"):
    tour.step("open the font home", click_at(tour.locate(name, "list item")), lambda: app.wait("Uppercase"))


def open_glyph_editor(app, tour):
    uppercase = tour.locate("Uppercase")
    tour.step("glyph editor: first show (A)", lambda: xdo("mousemove", "--sync", uppercase["x"] + 36,
                                                              uppercase["y"] + uppercase["h"] + 40, "click", 1),
              lambda: app.wait("Glyph editor"))


# ---- the walks on Unifont: each begins with a fresh start, so its screens open for the first time


def walk_settings(app, tour):
    open_font_home(app, tour)
    tour.step("tab Settings: first opening", click_at(tour.locate("Settings", "check box")))
    tour.step("tab Versions: first opening", click_at(tour.locate("Versions", "check box")))


def walk_versions(app, tour):
    open_font_home(app, tour)
    tour.step("tab Versions: first opening", click_at(tour.locate("Versions", "check box")))


def walk_character_sets(app, tour):
    open_font_home(app, tour)
    tour.step("character sets: first opening (Ctrl+Shift+C)", press(app, "ctrl+shift+c"), lambda: app.wait("Greek"))
    greek = tour.locate("Greek", "check box")
    tour.step("character sets: first toggle (Greek)", click_at(greek))
    tour.step("character sets: toggle Greek back", click_at(greek))
    tour.step("character sets: close", press(app, "Escape"))


def walk_specimen(app, tour):
    open_font_home(app, tour)
    tour.step("specimen: first opening", click_at(tour.locate("Preview", "push button")))
    for n in range(2):
        tour.step(f"specimen: scroll down ({n + 1})", lambda: xdo("mousemove", "--sync", 800, 500, "click", "--repeat", "10", 5))
    tour.step("specimen: close", press(app, "Escape"))


def walk_palette(app, tour):
    open_font_home(app, tour)
    tour.step("palette: first opening (Ctrl+K)", press(app, "ctrl+k"))
    for n, key in enumerate("glyph"):
        tour.step(f"palette: {'first ' if n == 0 else ''}key {key}", press(app, key))
    tour.step("palette: close", press(app, "Escape"))


def walk_editor(app, tour):
    open_font_home(app, tour)
    open_glyph_editor(app, tour)
    # The glyph list draws a tile for each of Unifont's glyphs: no look-ups while it is open.
    tour.step("glyph list: first opening (Ctrl+G)", press(app, "ctrl+g"))
    tour.step("glyph list: first query key (x)", press(app, "x"))
    tour.step("glyph list: second query key (i)", press(app, "i"))
    tour.step("glyph list: close", press(app, "Escape"))
    letter_picker(app, tour)
    stroke(app, tour)


def walk_editor_picker_first(app, tour):
    """The letter picker before anything else in the editor has been opened."""
    open_font_home(app, tour)
    open_glyph_editor(app, tour)
    letter_picker(app, tour)


def walk_start_from(app, tour):
    """The picker that starts a glyph from another letter, which the editor offers on an empty
    canvas: the glyph cleared first."""
    open_font_home(app, tour)
    open_glyph_editor(app, tour)
    tour.step("glyph editor: Clear glyph", click_at(tour.locate("Clear glyph")))
    tour.step("letter picker: first opening (Start from another letter \u2026)",
              click_at(tour.locate("Start from another letter \u2026", "push button")),
              lambda: app.wait("Start from another letter:\u2026"))


def letter_picker(app, tour):
    """The underlay's letter picker, whose button lies below the inspector's first screenful."""
    editor = tour.locate("Glyph editor")
    tour.step("inspector: scroll down (the wheel)", lambda: xdo("mousemove", "--sync", editor["x"] + editor["w"] - 132,
                                                                    editor["y"] + editor["h"] // 2, "click", "--repeat", "20",
                                                                    "--delay", "10", 5))
    tour.step("letter picker: first opening (Underlay a letter \u2026)",
              click_at(tour.locate("Underlay a letter \u2026", "push button")), lambda: app.wait("Underlay a letter:\u2026"))
    tour.step("letter picker: pick a letter", click_at(tour.locate("Underlay a letter:\u2026", "push button")))


def canvas_drag(tour, down, moves):
    """A drag of the Square tool across the canvas (left of the 264-point inspector, below the
    52-point toolbar) at 1/`down` of its height: `moves` pointer events over 288 pixels at 120 Hz.
    It sets the cells when it starts on a blank one and clears them when it starts on ink, so the
    font changes either way."""
    editor = tour.locate("Glyph editor")
    left = editor["x"] + (editor["w"] - 264) // 2 - 144
    y = editor["y"] + 52 + (editor["h"] - 52) // down

    def drag():
        xdo("mousemove", "--sync", left, y, "mousedown", 1)
        for n in range(1, moves + 1):
            # Each move leaves the last place: the plain call, with no look-up between events.
            e2e.xdo("mousemove", "--sync", left + 288 * n // moves, y)
            time.sleep(1 / 120)  # a 120 Hz pointer
        e2e.xdo("mouseup", 1)

    return drag


def stroke(app, tour):
    # One pointer event every 12 pixels, about three a cell.
    moves = 24
    cost, busy, memory = tour.step(f"glyph editor: stroke ({moves} pointer events)", canvas_drag(tour, 3, moves))
    tour.record("  per pointer event of the stroke", cost / moves, busy, memory, " (the press, release and save included)")


def version_index(home):
    return os.path.join(home, "Documents", "KadrillVersionen", "index.json")


def version_records(home):
    try:
        with open(version_index(home)) as source:
            return json.load(source)
    except (OSError, ValueError):
        return []


def walk_quiet(root, unifont, summary):
    """The first edit after the five-minute quiet period, when the newest version is on disk only
    (the first edit since the start): one run edits Unifont, which records its first version, and
    ends; the version is then dated ten minutes back, and a new start edits again."""
    places = {}
    for accessible in (True, False):
        home = f"quiet-{'a11y' if accessible else 'plain'}"
        print(f"== quiet, " + ("with the accessibility bridge on (finding the controls)" if accessible else
                                "with no accessibility bridge"), flush=True)
        app = start(root, home, [unifont], accessible)
        try:
            # The first run's rows stay out of the summary: they are the other walks' rows again.
            tour = Tour("quiet", app, places, replay=not accessible, summary=[])
            wait_until_idle(app.process.pid, quiet=SETTLE)
            open_font_home(app, tour)
            open_glyph_editor(app, tour)
            tour.step("glyph editor: an edit (records the first version)", canvas_drag(tour, 3, 8))
            e2e.wait_for("the first version on disk", lambda: version_records(app.home), timeout=60)
            # The library saves an edit 0.4 s after it.
            time.sleep(2)
        finally:
            app.stop()
        records = version_records(app.home)
        earlier = time.strftime("%Y-%m-%dT%H:%M:%SZ", time.gmtime(time.time() - 600))
        for record in records:
            record["date"] = earlier
        with open(version_index(app.home), "w") as out:
            json.dump(records, out)
        app = e2e.App(root, home, accessible=accessible)
        try:
            tour = Tour("quiet", app, places, replay=not accessible, summary=summary)
            after_start(app, summary, "quiet", not accessible)
            open_font_home(app, tour)
            open_glyph_editor(app, tour)
            tour.step("glyph editor: first edit after the quiet period", canvas_drag(tour, 2, 8))
            e2e.wait_for("a second version", lambda: len(version_records(app.home)) >= 2, timeout=60)
        finally:
            app.stop()


def walk_all(app, tour):
    """Every screen in one run, as the walk has always gone: later screens meet what earlier ones
    warmed."""
    open_font_home(app, tour)
    for tab in ("Spacing", "Kerning", "Automation", "Versions", "Export", "Settings"):
        tour.step(f"tab {tab}", click_at(tour.locate(tab, "check box")))
    tour.step("palette: open and type \"Character sets\"", lambda: (app.key("ctrl+k"), time.sleep(0.5), app.type("Character sets")))
    tour.step("character sets: open", press(app, "Return"), lambda: app.wait("Greek"))
    greek = tour.locate("Greek", "check box")
    tour.step("character sets: toggle Greek", click_at(greek))
    tour.step("character sets: toggle Greek back", click_at(greek))
    tour.step("character sets: close", press(app, "Escape"))
    tour.step("palette: open", press(app, "ctrl+k"))
    for key in "glyph":
        tour.step(f"palette: key {key}", press(app, key))
    tour.step("palette: close", press(app, "Escape"))
    tour.step("specimen: open", click_at(tour.locate("Preview", "push button")))
    for n in range(4):
        tour.step(f"specimen: scroll down ({n + 1})", lambda: xdo("mousemove", "--sync", 800, 500, "click", "--repeat", "10", 5))
    tour.step("specimen: close", press(app, "Escape"))
    open_glyph_editor(app, tour)
    stroke(app, tour)
    tour.step("back to the font home", click_at(tour.locate("Back", "push button")))
    tour.step("back to the library", click_at(tour.locate("Back to font library")))


# ---- a million kerning pairs


def kerning_letters(document):
    """The first letters of the font by code point: each one grapheme, drawn, and readable in a list."""
    letters = []
    for key in sorted(document["glyphs"], key=lambda k: [ord(c) for c in k]):
        if len(key) == 1 and unicodedata.category(key) in ("Lu", "Ll") and any(document["glyphs"][key].get("rows", [])):
            letters.append(key)
            if len(letters) == KERNED_LETTERS:
                break
    return letters


def write_font_copy(source_path, path, name, change):
    """A copy of the font under a new id and name, changed by `change(document)`; gives what that gives."""
    with open(source_path) as source:
        document = json.load(source)
    made = change(document)
    document["id"] = str(uuid.uuid4()).upper()
    document["name"] = name
    with open(path, "w") as out:
        json.dump(document, out, ensure_ascii=False, separators=(",", ":"))
    return made


def write_kerning_font(unifont, path):
    def kern(document):
        letters = kerning_letters(document)
        # Values from −4 to +4 quarters, none of them 0 (a pair of 0 is no pair).
        document["kerningQuarters"] = {left + right: ((i * 7 + j * 3) % 8) - 4 or 1 for i, left in enumerate(letters)
                                       for j, right in enumerate(letters)}
        return letters

    return write_font_copy(unifont, path, "Unifont Kerned", kern)


def walk_large_grid(app, tour):
    open_font_home(app, tour, "Grid 48")


def walk_kerning(app, tour):
    open_font_home(app, tour, "Unifont Kerned")
    tab = tour.locate("Kerning", "check box")
    tour.step("kerning: tab first opening (1,000,000 pairs)", click_at(tab))
    # The strips hold a chip for each drawn glyph: the look-ups stop at the strip itself.
    left = tour.locate("Left character", "list")
    right = tour.locate("Right character", "list")
    # The third and fourth chips in view (a chip is 40 points wide, 6 apart).
    tour.step("kerning: pick a left side (3rd chip)", lambda: xdo("mousemove", "--sync", left["x"] + 22 + 2 * 46,
                                                                       left["y"] + left["h"] // 2, "click", 1))
    tour.step("kerning: pick a right side (4th chip)", lambda: xdo("mousemove", "--sync", right["x"] + 22 + 3 * 46,
                                                                        right["y"] + right["h"] // 2, "click", 1))
    plus = tour.locate("Increase", "push button")
    minus = tour.locate("Decrease", "push button")
    tour.step("kerning: press + (Increase)", click_at(plus))
    e2e.shot("kerning-after-editing-a-pair")
    tour.step("kerning: press \u2212 (Decrease)", click_at(minus))
    start_mb = e2e.rss_mb(app.process.pid)
    costs = []
    for n in range(20):
        cost, busy, memory = tour.step(f"kerning: click {n + 1} of 20 ({'+' if n % 2 == 0 else chr(0x2212)})",
                                       click_at(plus if n % 2 == 0 else minus), shot=False)
        costs.append(cost)
    end_mb = e2e.rss_mb(app.process.pid)
    print(f"kerning: resident memory over 20 clicks {start_mb:.0f} MB \u2192 {end_mb:.0f} MB "
          f"({end_mb - start_mb:+.0f} MB); clicks {min(costs):.0f}\u2013{max(costs):.0f} ms", flush=True)
    # A scroll bar's handle dragged from its top (where it is before any scroll) past its foot:
    # first the form's, so that the pair list is in view (its top edge stays under the form's
    # top), then the list's.
    form_bar = tour.locate("form scroll bar", find=lambda: inspector_scroll_bars(app, tab, 1)[0])
    tour.step("kerning: scroll the form to its foot", lambda: drag_handle_to_foot(form_bar))
    bar = tour.locate("pair list scroll bar", find=lambda: inspector_scroll_bars(app, tab, 2)[1])
    e2e.shot("kerning-pair-list-at-its-start")
    tour.step("kerning: scroll the pair list to its last pair", lambda: drag_handle_to_foot(bar, form_bar["y"]))
    e2e.shot("kerning-scrolled-to-the-last-pair")


def walk_kerning_spacing(app, tour):
    """The Spacing tab of the font with a million pairs: its first opening and a change there."""
    open_font_home(app, tour, "Unifont Kerned")
    tour.step("spacing: tab first opening (1,000,000 pairs)", click_at(tour.locate("Spacing", "check box")))
    tour.step("spacing: Looser (all glyphs, 1,000,000 pairs)", click_at(tour.locate("Looser", "push button")))
    tour.step("spacing: Tighter (all glyphs, 1,000,000 pairs)", click_at(tour.locate("Tighter", "push button")))


def inspector_scroll_bars(app, tab, least):
    """The vertical scroll bars right of the tab's button, from the right: the form's own at the
    panel's edge and, once the form shows the whole pair list, the list's."""
    bars = [e for e in app.snapshot() if e["role"] == "scroll bar" and e["h"] > e["w"] > 0 and e["x"] > tab["x"]]
    if len(bars) < least:
        e2e.fail(f"not {least} vertical scroll bars in the kerning tab: {bars}")
    return sorted(bars, key=lambda e: -e["x"])


def drag_handle_to_foot(bar, shown_from=0):
    """Drags a scroll bar's handle from the top of its track (below the arrow, and below
    `shown_from` where the bar's top is scrolled out of view) past its foot."""
    x = bar["x"] + bar["w"] // 2
    top = max(bar["y"] + bar["w"], shown_from) + 5
    xdo("mousemove", "--sync", x, top, "mousedown", 1)
    for n in range(1, 6):
        e2e.xdo("mousemove", "--sync", x, top + (bar["h"] + 100) * n // 5)
    e2e.xdo("mouseup", 1)


# ---- edits that should cost what they change


def font_without_a(unifont, path):
    """Unifont whose "A" is empty, as every CJK font is: the sidebar's "Aa" takes a stand-in."""
    def empty_a(document):
        document["glyphs"]["A"]["rows"] = [0] * len(document["glyphs"]["A"]["rows"])

    write_font_copy(unifont, path, "Unifont without A", empty_a)


def walk_b(app, tour, name="Unifont"):
    """A stroke on B and Clear on B: on Unifont, and on Unifont whose "A" is empty."""
    open_font_home(app, tour, name)
    open_glyph_editor(app, tour)
    tour.step("glyph editor: next character (B)", press(app, "Right"))
    stroke(app, tour)
    tour.step("glyph editor: Clear glyph (B)", click_at(tour.locate("Clear glyph", "push button")))


def write_grid48_font(tool, path):
    """A font of 5,000 glyphs on a 48 × 48 grid, each inked with a pattern of its own."""
    subprocess.run([tool, "new", path, "--name", "Grid 48", "--width", "48", "--height", "48", "--descenders", "8"],
                   check=True, capture_output=True)
    with open(path) as source:
        document = json.load(source)
    pattern = random.Random(5)
    keys = [chr(c) for c in range(0x41, 0x5B)] + [chr(c) for c in range(0x61, 0x7B)] + [chr(c) for c in range(0x30, 0x3A)]
    keys += [chr(0x4E00 + n) for n in range(GRID48_GLYPHS - len(keys))]
    glyphs = {}
    for key in keys:
        rows = [(pattern.getrandbits(48) & pattern.getrandbits(48)) | (0xFFFF << 16 if y % 8 == 0 else 0) if 4 <= y < 44 else 0
                for y in range(48)]
        glyphs[key] = {"colors": {}, "cuts": {}, "height": 48, "rows": rows, "styles": {}, "width": 48}
    document["glyphs"] = glyphs
    with open(path, "w") as out:
        json.dump(document, out, ensure_ascii=False, separators=(",", ":"))


def walk_grid48(app, tour):
    """On the 48 × 48 font: the whole grid selected and moved by the Select tool, then inverted."""
    open_font_home(app, tour, "Grid 48")
    open_glyph_editor(app, tour)
    tour.step("glyph editor: Select tool (v)", press(app, "v"))
    tour.step("glyph editor: select all (Ctrl+A)", press(app, "ctrl+a"))
    moves = 24
    cost, busy, memory = tour.step(f"glyph editor: move the selection ({moves} pointer events)", canvas_drag(tour, 2, moves))
    tour.record("  per pointer event of the move", cost / moves, busy, memory, " (the press, release and save included)")
    editor = tour.locate("Glyph editor")
    tour.step("inspector: scroll down (the wheel)", lambda: xdo("mousemove", "--sync", editor["x"] + editor["w"] - 132,
                                                                    editor["y"] + editor["h"] // 2, "click", "--repeat", "20",
                                                                    "--delay", "10", 5))
    tour.step("glyph editor: Invert (2,304 cells)", click_at(tour.locate("Transform glyph: Invert", "push button")))


def write_versions(home, font_path, count):
    """`count` named versions of the font in the history of the HOME, newest first; the second
    newest differs from the font in its "A". Every snapshot file is one file, linked."""
    with open(font_path) as source:
        document = json.load(source)
    rows = document["glyphs"]["A"]["rows"]
    document["glyphs"]["A"]["rows"] = [~row & 0xFFFF for row in rows]
    folder = os.path.join(home, "Documents", "KadrillVersionen", document["id"])
    os.makedirs(folder)
    first = None
    records = []
    now = time.time()
    for n in range(count):
        version = str(uuid.uuid4()).upper()
        path = os.path.join(folder, version + ".json")
        if first is None:
            with open(path, "w") as out:
                json.dump(document, out, ensure_ascii=False, separators=(",", ":"))
            first = path
        else:
            os.link(first, path)
        records.append({"id": version, "fontID": document["id"],
                        "date": time.strftime("%Y-%m-%dT%H:%M:%SZ", time.gmtime(now - 3600 * (n + 1))),
                        "note": f"Version {n + 1}", "summary": "Changed A", "isNamed": True})
    with open(version_index(home), "w") as out:
        json.dump(records, out)


def walk_restore(app, tour):
    """A restore among 200 versions, from the Versions tab: the row's Back button, then Restore."""
    open_font_home(app, tour)
    tour.step("tab Versions: first opening (200 versions)", click_at(tour.locate("Versions", "check box")))
    row = tour.locate("Version 2")

    def back_of_row():
        # The row's button is named after the version it goes back to ("Back to Version 2").
        backs = [e for e in app.snapshot() if (e["name"] == "Back" or e["name"].startswith("Back to ")) and e["role"] == "push button"
                 and row["y"] <= e["y"] + e["h"] // 2 <= row["y"] + row["h"]]
        if not backs:
            e2e.fail(f"no Back button on the row {row}")
        return backs[0]

    tour.step("versions: Back on the second row (asks)", click_at(tour.locate("Back of Version 2", find=back_of_row)),
              lambda: app.wait("Restore", "push button"))
    tour.step("versions: Restore (among 200 versions)", click_at(tour.locate("Restore", "push button")))


# ---- export and memory


def export_dialog_open():
    focused = subprocess.run(["xdotool", "getwindowfocus", "getwindowname"], capture_output=True, text=True).stdout
    return focused.startswith("Export")


def point_at(element):
    return lambda: xdo("mousemove", "--sync", *centre(element))


def open_save_dialog(save_button):
    """Save …, until the save dialog has the focus; waits only on window names, so that it runs
    without the accessibility bridge."""
    xdo("mousemove", "--sync", *centre(save_button), "click", 1)
    e2e.wait_for("the save dialog with the focus", export_dialog_open, timeout=120)


def type_in_dialog(app, path):
    """The path typed into the open save dialog over what its field holds."""
    app.key("ctrl+a")
    app.type(path)


def walk_export(app, tour, out):
    open_font_home(app, tour)
    # As with Save … below, the pointer comes to rest on the tab's button before the click: the
    # font home makes the page then.
    export = tour.locate("Export", "check box")
    tour.step("tab Export: pointer onto Export (look-ahead)", point_at(export))
    tour.step("tab Export: first opening", click_at(export))
    pid = app.process.pid
    # Each pass writes into a folder of its own: the save dialog would ask before replacing a file.
    out = os.path.join(out, "plain" if tour.replay else "a11y")
    os.makedirs(out, exist_ok=True)
    for format_name, target, made in (("Sprite atlas (.fnt + .png)", os.path.join(out, "atlas"),
                                       lambda p: os.path.isdir(p) and any(f.endswith(".fnt") for f in os.listdir(p))),
                                      ("TrueType (.ttf)", os.path.join(out, "Unifont.ttf"),
                                       lambda p: os.path.isfile(p) and os.path.getsize(p) > 0)):
        tour.step(f"export: choose {format_name}", click_at(tour.locate(format_name)))
        save = tour.locate(f"Save \u2026 ({format_name})", find=lambda: app.wait("Save \u2026", "push button"))
        before_peak = peak_mb(pid)
        reset_peak(pid)
        started = time.monotonic()

        # The pointer comes to rest on Save … before the click, as a hand moves it: the export tab
        # makes the first file dialog's machinery then. The save dialog is Qt's own; its opening is
        # timed apart from the export it starts.
        tour.step(f"export: pointer onto Save \u2026 ({format_name})", point_at(save))
        tour.step(f"export: open the save dialog ({format_name})", lambda: open_save_dialog(save))

        # Typing the path is one step of many keys, each a user action of its own; the export starts
        # at Return.
        tour.step(f"export: type the path into the dialog ({len(target) + 1} keys)", lambda: type_in_dialog(app, target))

        def export():
            app.key("Return")
            e2e.wait_for("the save dialog to close", lambda: not export_dialog_open(), timeout=120)
            e2e.wait_for(f"the {format_name} on disk", lambda: made(target), timeout=300)

        tour.step(f"export: save {format_name} (Return in the dialog, until written)", export, settle=3.0)
        print(f"export {format_name}: written {time.monotonic() - started:.1f} s after Save \u2026; peak resident (VmHWM) "
              f"{peak_mb(pid):.0f} MB (before the export {before_peak:.0f} MB, reset to the resident size)", flush=True)
        if tour.replay:
            tour.summary.append(("export", f"peak resident while saving {format_name}", float("nan"), float("nan"), peak_mb(pid), " (VmHWM)"))
        app.focus()


def library_of_twenty(unifont, library):
    with open(unifont) as source:
        document = json.load(source)
    for n in range(LIBRARY_FONTS):
        document["id"] = str(uuid.uuid4()).upper()
        document["name"] = f"Unifont {n + 1:02d}"
        with open(os.path.join(library, document["id"] + ".json"), "w") as out:
            json.dump(document, out, ensure_ascii=False, separators=(",", ":"))


# ---- running


def cache_test_fonts(home):
    """fontconfig's cache of the test fonts, made before the start as a desktop has it: without it
    the app's first font look-up scans and caches them itself, which took well over a second of
    the start's main-thread figure and had nothing to do with the app."""
    env = dict(os.environ, HOME=home, XDG_DATA_HOME=os.path.join(home, ".local/share"))
    e2e.use_only_the_test_fonts(home, env)
    subprocess.run(["fc-cache"], env=env, check=True, capture_output=True)


def start(root, home, library_files, accessible, prepare=None):
    """Kadrill Lab on a fresh HOME whose library holds copies of the given files; `prepare` may
    add to the HOME first."""
    shutil.rmtree(os.path.join(root, home), ignore_errors=True)
    library = os.path.join(root, home, "Documents", "KadrillFonts")
    os.makedirs(library)
    for path in library_files:
        shutil.copyfile(path, os.path.join(library, os.path.basename(path)))
    if prepare:
        prepare(os.path.join(root, home))
    cache_test_fonts(os.path.join(root, home))
    return e2e.App(root, home, accessible=accessible)


def after_start(app, summary, walk, replay):
    # TOUR_WINDOW="1240x790" sets the window's size first (the app opens at 1440 × 900).
    if os.environ.get("TOUR_WINDOW"):
        xdo("windowsize", "--sync", app.window, *os.environ["TOUR_WINDOW"].split("x"))
    pid = app.process.pid
    watch = BusyWatch(pid)
    wait_until_idle(pid, quiet=SETTLE)
    busy = watch.stop()
    row = (walk, "start: main thread until idle (library loaded)", main_thread_ms(pid), busy[0], e2e.rss_mb(pid), "")
    print(f"{row[1]:<52} {row[2]:8.1f} ms  busy {busy[0]:6.0f} ms ({busy[1]:5.0f} ms CPU) {row[4]:7.0f} MB", flush=True)
    if replay:
        summary.append(row)


def main():
    root = tempfile.mkdtemp(prefix="kadrill-tour-")
    only = set(filter(None, os.environ.get("TOUR_ONLY", "").split(",")))
    app = None
    summary = []
    try:
        fonts = os.path.join(root, "fonts")
        os.makedirs(fonts)
        bdf = os.path.join(root, "unifont.bdf")
        with open(bdf, "wb") as out:
            subprocess.run(["pcf2bdf", "/usr/share/fonts/X11/misc/unifont.pcf.gz"], stdout=out, check=True)
        unifont = os.path.join(fonts, "Uni.json")
        subprocess.run([TOOL, "import", bdf, "--out", unifont], check=True, capture_output=True)
        out = os.path.join(root, "out")
        os.makedirs(out)

        walks = [
            ("settings", [unifont], walk_settings),
            ("versions", [unifont], walk_versions),
            ("charsets", [unifont], walk_character_sets),
            ("specimen", [unifont], walk_specimen),
            ("palette", [unifont], walk_palette),
            ("editor", [unifont], walk_editor),
            ("picker", [unifont], walk_editor_picker_first),
            ("start-from", [unifont], walk_start_from),
            ("all", [unifont], walk_all),
            ("export", [unifont], lambda app, tour: walk_export(app, tour, out)),
        ]
        if not only or {"kerning", "kerning-spacing"} & only:
            kerned = os.path.join(fonts, "Kerned.json")
            letters = write_kerning_font(unifont, kerned)
            print(f"kerning font: {len(letters)} letters ({letters[0]} \u2026 {letters[-1]}), {len(letters) ** 2:,} pairs, "
                  f"{os.path.getsize(kerned) / 2**20:.0f} MiB", flush=True)
            walks += [("kerning", [kerned], walk_kerning), ("kerning-spacing", [kerned], walk_kerning_spacing)]
        if not only or "empty-a" in only:
            without_a = os.path.join(fonts, "WithoutA.json")
            font_without_a(unifont, without_a)
            walks.append(("empty-a", [without_a], lambda app, tour: walk_b(app, tour, "Unifont without A")))
        walks.append(("drawn-a", [unifont], walk_b))
        if not only or "grid48" in only:
            grid48 = os.path.join(fonts, "Grid48.json")
            write_grid48_font(TOOL, grid48)
            walks.append(("grid48", [grid48], walk_grid48))
        walks.append(("restore", [unifont], walk_restore, lambda home: write_versions(home, unifont, VERSIONS)))
        if not only or "large-grid" in only:
            large = os.path.join(fonts, "Grid48.json")
            if not os.path.exists(large):
                write_grid48_font(TOOL, large)
            walks.append(("large-grid", [large], walk_large_grid))

        for walk, files, visit, *prepare in walks:
            if only and walk not in only:
                continue
            places = {}
            for accessible in (True, False):
                print(f"== {walk}, " + ("with the accessibility bridge on (finding the controls)" if accessible else
                                        "with no accessibility bridge"), flush=True)
                started = time.monotonic()
                app = start(root, f"{walk}-{'a11y' if accessible else 'plain'}", files, accessible, *prepare)
                print(f"{'first window':<52} {(time.monotonic() - started) * 1000:8.0f} ms (wall)", flush=True)
                after_start(app, summary, walk, not accessible)
                visit(app, Tour(walk, app, places, replay=not accessible, summary=summary))
                app.stop()
                app = None

        if not only or "quiet" in only:
            walk_quiet(root, unifont, summary)

        if not only or "library" in only:
            print(f"== a library of {LIBRARY_FONTS} Unifont-size fonts, with no accessibility bridge", flush=True)
            home = os.path.join(root, "library-plain")
            library = os.path.join(home, "Documents", "KadrillFonts")
            os.makedirs(library)
            library_of_twenty(unifont, library)
            cache_test_fonts(home)
            started = time.monotonic()
            app = e2e.App(root, "library-plain", accessible=False)
            print(f"{'first window':<52} {(time.monotonic() - started) * 1000:8.0f} ms (wall)", flush=True)
            after_start(app, summary, f"library of {LIBRARY_FONTS}", True)
            e2e.shot("library-of-twenty")
            print(f"peak resident while starting (VmHWM) {peak_mb(app.process.pid):.0f} MB", flush=True)
            summary.append((f"library of {LIBRARY_FONTS}", "peak resident while starting", float("nan"), float("nan"),
                            peak_mb(app.process.pid), " (VmHWM)"))
            app.stop()
            app = None

        print("\n== summary (no accessibility bridge); over 50 ms of main-thread CPU or 300 MB resident marked *", flush=True)
        print(f"{'walk':<20} {'step':<52} {'main ms':>9} {'busy ms':>8} {'MB':>6}")
        for walk, name, cost, busy, memory, note in summary:
            over = "*" if cost > 50 or memory > 300 else " "
            print(f"{over}{walk:<19} {name:<52} {cost:9.1f} {busy:8.0f} {memory:6.0f}{note}")
    finally:
        if app:
            app.stop()
        shutil.rmtree(root, ignore_errors=True)
        if not KEEP_SHOTS:
            shutil.rmtree(SHOTS, ignore_errors=True)


if __name__ == "__main__":
    main()
