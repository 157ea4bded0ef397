"""What each screen costs the running app on a large font: Debian's Unifont (xfonts-unifont through
pcf2bdf and `kadrill import`, 56,585 glyphs) alone in the library of a fresh HOME, on a virtual
display. Each step is a real click or key (xdotool); its cost is the CPU time the app's main
thread spent from the input until the app had been idle a while (read from /proc, so the
figures have the kernel's 10 ms tick as their grain), and its resident memory after the step.
The a11y look-ups that check each screen appeared run after the reading, never inside it. Not a
test: it prints figures and gates nothing.

Runs inside xvfb-run and dbus-run-session, as run_e2e.sh runs the end-to-end test:

  xvfb-run -a -s "-screen 0 1600x1000x24 -nolisten tcp" dbus-run-session -- \
    /usr/bin/python3 bench/app_screens_tour.py build/src/app/KadrillLab build/src/tool/kadrill [SHOTS_FOLDER]
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time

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


def main_thread_ms(pid):
    with open(f"/proc/{pid}/task/{pid}/stat") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) * TICK_MS  # utime and stime


def wait_until_idle(pid, quiet=1.0, limit=120.0):
    """Until the main thread has spent no CPU for `quiet` seconds: the library loads its fonts in
    the background and shows them as they come."""
    deadline = time.monotonic() + limit
    last = main_thread_ms(pid)
    still_since = time.monotonic()
    while time.monotonic() < deadline:
        time.sleep(0.25)
        now = main_thread_ms(pid)
        if now != last:
            last, still_since = now, time.monotonic()
        elif time.monotonic() - still_since >= quiet:
            return


class Tour:
    """One pass over the screens. The first pass finds each control through the accessibility
    bridge and remembers where it was; the second runs the app without the bridge (as it runs on a
    desktop with no assistive technology, where Qt does not make accessible objects) and clicks the
    remembered places."""

    def __init__(self, app, places, replay):
        self.app = app
        self.rows = []
        self.places = places
        self.replay = replay

    def locate(self, name, role=None):
        if not self.replay:
            found = self.app.find(name, role) if role else None
            self.places[name] = found or self.app.wait(name)
        return self.places[name]

    def step(self, name, act, check=None):
        pid = self.app.process.pid
        # TOUR_PERF="step name" records that step's main thread with perf into tour-<step>.perf.
        profile = None
        if self.replay and os.environ.get("TOUR_PERF") == name:
            events = os.environ.get("TOUR_PERF_EVENTS")  # e.g. uprobes added with `perf probe`, counted instead
            profile = subprocess.Popen(["perf", "stat", "-e", events, "-p", str(pid), "-o", f"tour-{name.replace(' ', '-')}.stat"]
                                       if events else
                                       ["perf", "record", "-g", "-t", str(pid), "-o", f"tour-{name.replace(' ', '-')}.perf"],
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            time.sleep(0.5)
        before = main_thread_ms(pid)
        act()
        time.sleep(SETTLE / 4)
        wait_until_idle(pid, quiet=SETTLE * 3 / 4)
        cost = main_thread_ms(pid) - before
        if profile:
            profile.send_signal(2)
            profile.wait()
        memory = e2e.rss_mb(pid)
        if check and not self.replay:
            check()
        e2e.shot(name.replace(" ", "-").replace("/", "-"))
        self.rows.append((name, cost, memory))
        print(f"{name:<44} {cost:7.0f} ms {memory:7.0f} MB", flush=True)


def press(app, *keys):
    return lambda: app.key(*keys)


def click_at(element, dx=0, dy=0):
    return lambda: e2e.xdo("mousemove", "--sync", element["x"] + element["w"] // 2 + dx, element["y"] + element["h"] // 2 + dy,
                           "click", 1)


def visit(app, tour):
    tour.step("open the font home", click_at(tour.locate("Unifont", "list item")), lambda: app.wait("Uppercase"))
    for tab in ("Spacing", "Kerning", "Automation", "Versions", "Export", "Settings"):
        tour.step(f"tab {tab}", click_at(tour.locate(tab, "push button")))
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
        tour.step(f"specimen: scroll down ({n + 1})", lambda: e2e.xdo("mousemove", "--sync", 800, 500, "click", "--repeat", "10", 5))
    tour.step("specimen: close", press(app, "Escape"))
    uppercase = tour.locate("Uppercase")
    tour.step("glyph editor: open A", lambda: e2e.xdo("mousemove", "--sync", uppercase["x"] + 36, uppercase["y"] + uppercase["h"] + 40,
                                                     "click", 1), lambda: app.wait("Glyph editor"))
    editor = tour.locate("Glyph editor")
    # A stroke across the middle of the canvas (left of the 264-point inspector, below the 52-point
    # toolbar): the Square tool's drag, one pointer event every 12 pixels, about three a cell.
    centre_x = editor["x"] + (editor["w"] - 264) // 2
    centre_y = editor["y"] + 52 + (editor["h"] - 52) // 3
    moves = 24

    def stroke():
        e2e.xdo("mousemove", "--sync", centre_x - moves * 6, centre_y, "mousedown", 1)
        for n in range(1, moves + 1):
            e2e.xdo("mousemove", "--sync", centre_x - moves * 6 + n * 12, centre_y)
            time.sleep(1 / 120)  # a 120 Hz pointer
        e2e.xdo("mouseup", 1)

    tour.step(f"glyph editor: stroke ({moves} pointer events)", stroke)
    tour.rows.append((f"  per pointer event of the stroke", tour.rows[-1][1] / moves, tour.rows[-1][2]))
    print(f"{tour.rows[-1][0]:<44} {tour.rows[-1][1]:7.1f} ms (the press and release included)", flush=True)
    tour.step("back to the font home", click_at(tour.locate("Back", "push button")))
    tour.step("back to the library", click_at(tour.locate("Back to font library")))


def main():
    root = tempfile.mkdtemp(prefix="kadrill-tour-")
    app = None
    try:
        home = os.path.join(root, "user")
        library = os.path.join(home, "Documents", "KadrillFonts")
        os.makedirs(library)
        bdf = os.path.join(root, "unifont.bdf")
        with open(bdf, "wb") as out:
            subprocess.run(["pcf2bdf", "/usr/share/fonts/X11/misc/unifont.pcf.gz"], stdout=out, check=True)
        subprocess.run([TOOL, "import", bdf, "--out", os.path.join(library, "Uni.json")], check=True, capture_output=True)

        places = {}
        for accessible in (True, False):
            print("with the accessibility bridge on" if accessible else "with no accessibility bridge", flush=True)
            started = time.monotonic()
            app = e2e.App(root, "user", accessible=accessible)
            print(f"{'first window':<44} {(time.monotonic() - started) * 1000:7.0f} ms (wall)")
            wait_until_idle(app.process.pid)
            print(f"{'after start':<44} {main_thread_ms(app.process.pid):7.0f} ms {e2e.rss_mb(app.process.pid):7.0f} MB")
            tour = Tour(app, places, replay=not accessible)
            visit(app, tour)
            print(f"resident memory after every screen: {e2e.rss_mb(app.process.pid):.0f} MB; "
                  f"largest step {max(tour.rows, key=lambda r: r[1])[0]!r} {max(r[1] for r in tour.rows):.0f} ms", flush=True)
            app.stop()
            app = None
    finally:
        if app:
            app.stop()
        shutil.rmtree(root, ignore_errors=True)
        if not KEEP_SHOTS:
            shutil.rmtree(SHOTS, ignore_errors=True)


if __name__ == "__main__":
    main()
