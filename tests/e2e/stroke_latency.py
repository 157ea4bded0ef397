"""How the running app answers one click of the Square tool on a large font: Debian's Unifont
(xfonts-unifont through pcf2bdf and `kadrill import`) and 99 small fonts in the library of a fresh
HOME, on a virtual display. Not a test: it prints figures and gates nothing.

  - first window: from the start of the process to its window being mapped (polled every 50 ms);
  - per click: from the moment `xdotool click` is started to the moment the changed pixel of the
    clicked cell is read back (one 1 x 1 XGetImage per read, by pixel_wait.c); xdotool's own
    start-up is counted, so the figures are upper bounds;
  - the app's resident memory after the clicks.

Runs inside xvfb-run and dbus-run-session, as run_e2e.sh runs the end-to-end test:

  xvfb-run -a -s "-screen 0 1600x1000x24 -nolisten tcp" dbus-run-session -- \
    /usr/bin/python3 tests/e2e/stroke_latency.py build-release/src/app/KadrillLab build-release/src/tool/kadrill [CLICKS [GAP_SECONDS]]
"""

import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
APP, TOOL = (os.path.abspath(p) for p in sys.argv[1:3])
CLICKS = int(sys.argv[3]) if len(sys.argv) > 3 else 20
# Seconds between clicks. The library saves a font 0.4 s after its last edit; a gap longer than
# that save lets each click meet an idle main thread.
GAP = float(sys.argv[4]) if len(sys.argv) > 4 else 0.5
SHOTS = tempfile.mkdtemp(prefix="kadrill-latency-shots-")
# The end-to-end test's helpers (App, Canvas, xdo, …) read their arguments at import.
sys.argv = [sys.argv[0], APP, TOOL, "0", SHOTS, os.path.join(HERE, "..", "..")]
sys.path.insert(0, HERE)
import kadrill_lab_e2e as e2e  # noqa: E402


def percentile(values, p):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(round(p / 100 * (len(ordered) - 1))))]


def main():
    root = tempfile.mkdtemp(prefix="kadrill-latency-")
    app = None
    try:
        waiter = e2e.pixel_waiter(root)
        home = os.path.join(root, "user")
        library = os.path.join(home, "Documents", "KadrillFonts")
        os.makedirs(library)
        # The small fonts first: the library lists the latest first, and Unifont should be in view.
        for n in range(99):
            subprocess.run([TOOL, "new", os.path.join(library, f"small-{n:02d}.json"), "--name", f"Small {n:02d}", "--width", "8",
                            "--height", "11"], check=True, capture_output=True)
        bdf = e2e.unifont_bdf(root)
        uni = os.path.join(library, "Uni.json")
        subprocess.run([TOOL, "import", bdf, "--out", uni], check=True, capture_output=True)
        with open(uni) as f:
            document = json.load(f)
        columns, rows = document["gridWidth"], document["gridHeight"]

        started = time.monotonic()
        app = e2e.App(root, "user")
        first_window = time.monotonic() - started
        name = document["name"]
        e2e.open_square_tool_on_a(app, name)
        canvas = e2e.Canvas(app, columns, rows)
        x, y = canvas.at(0, 0)
        e2e.xdo("mousemove", "--sync", x, y)
        latencies = []
        for _ in range(CLICKS):
            latency = e2e.timed_click(waiter, x, y)
            if latency is None:
                e2e.fail("the clicked cell did not change on screen")
            latencies.append(latency)
            time.sleep(GAP)  # at least 0.5 s: the next click is a new click, not a double click
        resident = e2e.rss_mb(app.process.pid)
        print(f"first window: {first_window * 1000:.0f} ms (library: {name}, {len(document['glyphs'])} glyphs, and 99 small fonts)")
        print("click to pixel (ms): " + " ".join(f"{v:.1f}" for v in latencies))
        print(f"median {percentile(latencies, 50):.1f} ms, 95th percentile {percentile(latencies, 95):.1f} ms, "
              f"max {max(latencies):.1f} ms")
        print(f"resident memory after {CLICKS} clicks ({GAP} s apart): {resident:.0f} MB")
    finally:
        if app:
            app.stop()
        shutil.rmtree(root, ignore_errors=True)
        shutil.rmtree(SHOTS, ignore_errors=True)


if __name__ == "__main__":
    main()
