"""Kadrill Lab on a virtual display while `kadrill set` and `kadrill mcp` write the font open in its
glyph editor: Debian's Unifont (xfonts-unifont through pcf2bdf and `kadrill import`) and a few
small fonts in the library of a fresh HOME. The designer clicks empty cells of "A" with the Square
tool while a loop of `kadrill set` and an MCP server draw other glyphs of the same font. Not a
test: it prints what was written, what was lost (clicks missing on the canvas or in the file,
tool writes reported as done and missing from the file) and the versions kept, and leaves its
screenshots in a folder it names.

  xvfb-run -a -s "-screen 0 1600x1000x24 -nolisten tcp" dbus-run-session -- \\
    /usr/bin/python3 tests/e2e/writers_beside_app.py build-release/src/app/KadrillLab build-release/src/tool/kadrill [CLICKS [SETS [CALLS]]]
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

HERE = os.path.dirname(os.path.abspath(__file__))
APP, TOOL = (os.path.abspath(p) for p in sys.argv[1:3])
CLICKS = int(sys.argv[3]) if len(sys.argv) > 3 else 35
SETS = int(sys.argv[4]) if len(sys.argv) > 4 else 50
CALLS = int(sys.argv[5]) if len(sys.argv) > 5 else 30
SHOTS = tempfile.mkdtemp(prefix="kadrill-writers-shots-")
# The end-to-end test's helpers (App, Canvas, xdo, …) read their arguments at import.
sys.argv = [sys.argv[0], APP, TOOL, "0", SHOTS, os.path.join(HERE, "..", "..")]
sys.path.insert(0, HERE)
import kadrill_lab_e2e as e2e  # noqa: E402


def ink_of(font, character):
    """The rows of the glyph as `kadrill get` prints them: strings of "#" and "."."""
    out = subprocess.run([TOOL, "get", font, character], capture_output=True, text=True, check=True).stdout
    return [line for line in out.split("\n\n")[0].splitlines() if line]


def tool_loop(font, characters, reported, gaps):
    for character in characters:
        time.sleep(gaps.uniform(0, 0.3))
        done = subprocess.run([TOOL, "set", font, character], input="#.#.\n.#.#\n#.#.\n", capture_output=True, text=True)
        if done.returncode == 0 and done.stdout.startswith(character + ":"):
            reported.append(character)


def mcp_loop(font, characters, reported, gaps):
    server = subprocess.Popen([TOOL, "mcp"], stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    for number, character in enumerate(characters):
        time.sleep(gaps.uniform(0, 0.3))
        call = {"jsonrpc": "2.0", "id": number, "method": "tools/call",
                "params": {"name": "set_glyph", "arguments": {"path": font, "character": character, "ink": "##\n##"}}}
        server.stdin.write(json.dumps(call) + "\n")
        server.stdin.flush()
        answer = json.loads(server.stdout.readline())
        if "result" in answer and not answer["result"].get("isError"):
            reported.append(character)
    server.stdin.close()
    server.wait()


def main():
    root = tempfile.mkdtemp(prefix="kadrill-writers-")
    app = None
    try:
        waiter = e2e.pixel_waiter(root)
        home = os.path.join(root, "user")
        library = os.path.join(home, "Documents", "KadrillFonts")
        os.makedirs(library)
        for n in range(5):
            subprocess.run([TOOL, "new", os.path.join(library, f"small-{n}.json"), "--name", f"Small {n}", "--width", "8",
                            "--height", "11", "--starter"], check=True, capture_output=True)
        bdf = e2e.unifont_bdf(root)
        imported = os.path.join(root, "Uni.json")
        subprocess.run([TOOL, "import", bdf, "--out", imported], check=True, capture_output=True)
        with open(imported) as f:
            document = json.load(f)
        columns, rows, name = document["gridWidth"], document["gridHeight"], document["name"]
        # Under its own name, as the app and the tool would both find it.
        font = os.path.join(library, document["id"].upper() + ".json")
        os.rename(imported, font)
        empty = [(x, y) for y, row in enumerate(ink_of(font, "A")) for x, cell in enumerate(row) if cell != "#"]
        cells = random.Random(96).sample(empty, min(CLICKS, len(empty)))

        app = e2e.App(root, "user")
        e2e.open_square_tool_on_a(app, name)
        canvas = e2e.Canvas(app, columns, rows)
        e2e.shot("before")

        # Other glyphs of the font, each written once: CJK for the tool, Hangul for the server.
        tool_characters = [chr(0x4E00 + 7 * n) for n in range(SETS)]
        mcp_characters = [chr(0xAC00 + 11 * n) for n in range(CALLS)]
        tool_done, mcp_done = [], []
        writers = [threading.Thread(target=tool_loop, args=(font, tool_characters, tool_done, random.Random(1))),
                   threading.Thread(target=mcp_loop, args=(font, mcp_characters, mcp_done, random.Random(2)))]
        started = time.monotonic()
        for writer in writers:
            writer.start()
        # A click each time another write is reported, so that both go on together to the end; each
        # timed from the click to its cell changing on screen, as a stalled main thread would show.
        gaps = random.Random(3)
        latencies = []
        for column, row in cells:
            reported = len(tool_done) + len(mcp_done)
            while len(tool_done) + len(mcp_done) == reported and any(w.is_alive() for w in writers):
                time.sleep(0.01)
            time.sleep(gaps.uniform(0, 0.3))
            x, y = canvas.at(column, row)
            e2e.xdo("mousemove", "--sync", x, y)
            latency = e2e.timed_click(waiter, x, y, "30")
            if latency is not None:
                latencies.append(latency)
        for writer in writers:
            writer.join()
        took = time.monotonic() - started
        time.sleep(5)  # the last save and the last outside change settle
        pixels = e2e.shot("after")

        # On the canvas: each clicked cell drawn as ink, as a cell inked before the run is.
        inked = [(x, y) for y, line in enumerate(ink_of(font, "A")) for x, cell in enumerate(line) if cell == "#" and (x, y) not in cells]
        ink_colour = pixels[canvas.at(*inked[0])[1], canvas.at(*inked[0])[0]] if inked else None
        off_canvas = [c for c in cells if ink_colour is None or any(pixels[canvas.at(*c)[1], canvas.at(*c)[0]] != ink_colour)]
        # In the file: the clicks in "A", and every write reported as done.
        on_disk = ink_of(font, "A")
        off_disk = [c for c in cells if on_disk[c[1]][c[0]] != "#"]
        with open(font) as f:
            stored = json.load(f)
        glyphs = stored["glyphs"]
        # Unifont draws these characters already: a write is there when the glyph is the one drawn.
        def drawn_as(character, rows):
            glyph = glyphs.get(character)
            return glyph is not None and glyph["rows"][:len(rows)] == rows and not any(glyph["rows"][len(rows):])

        lost_tool = [c for c in tool_done if not drawn_as(c, [5, 10, 5])]
        lost_mcp = [c for c in mcp_done if not drawn_as(c, [3, 3])]
        kept = 0
        for folder, _, files in os.walk(app.versions):
            for file in files:
                with open(os.path.join(folder, file), errors="replace") as f:
                    kept += f.read().count("Before another program changed it")
        print(f"{len(cells)} clicks, {len(tool_done)} of {SETS} kadrill set and {len(mcp_done)} of {CALLS} set_glyph reported done "
              f"in {took:.1f} s")
        print(f"lost: {len(off_canvas)} clicks off the canvas, {len(off_disk)} clicks off the file, {len(lost_tool)} kadrill set, "
              f"{len(lost_mcp)} set_glyph")
        print(f"versions \"Before another program changed it\": {kept}")
        if latencies:
            ordered = sorted(latencies)
            print(f"click to pixel during the writes (ms): median {ordered[len(ordered) // 2]:.0f}, max {ordered[-1]:.0f} "
                  f"({len(latencies)} of {len(cells)} timed)")

        # Another program replaces the file twice, 30 ms apart, then deletes it and writes it anew
        # within 50 ms: each time the app takes the last state, and a click after it stays.
        expected_rows = {}

        def replaced(extra):
            with open(font) as f:
                changed = json.load(f)
            for character in extra:
                # "A" as it is now, shifted right by one cell: unlike anything Unifont draws there.
                glyph = dict(changed["glyphs"]["A"], rows=[row << 1 & 0xFFFF for row in changed["glyphs"]["A"]["rows"]])
                changed["glyphs"][character] = glyph
                expected_rows[character] = glyph["rows"]
            return json.dumps(changed).encode()

        def put(payload, how):
            aside = font + ".outside"
            with open(aside, "wb") as f:
                f.write(payload)
            if how == "recreate":
                os.remove(font)
                time.sleep(0.05)
            os.rename(aside, font)

        clicks_after = []
        for step, (first, second, how) in enumerate([("\u2460", "\u2461", "replace"), ("\u2462", None, "recreate")]):
            one = replaced([first])
            two = replaced([first, second]) if second else None
            put(one, how)
            if two:
                time.sleep(0.03)
                put(two, "replace")
            time.sleep(3)
            cell = [c for c in empty if c not in cells and c not in clicks_after][0]
            canvas.click(*cell)
            clicks_after.append(cell)
            time.sleep(3)
            with open(font) as f:
                glyphs = json.load(f)["glyphs"]
            on_disk = ink_of(font, "A")
            written = [c for c in [first, second] if c and glyphs.get(c, {}).get("rows") == expected_rows[c]]
            print(f"{how}: {len(written)} of {1 + bool(second)} outside glyphs kept, the click after it "
                  f"{'kept' if on_disk[cell[1]][cell[0]] == '#' else 'LOST'}, the earlier clicks "
                  f"{'kept' if all(on_disk[c[1]][c[0]] == '#' for c in cells) else 'LOST'}")
        e2e.shot("after-replacements")

        # A broken file put in its place is set aside and told; a new font's file dropped into the
        # library joins it.
        with open(font + ".outside", "w") as f:
            f.write("{")
        os.rename(font + ".outside", font)
        toast = e2e.wait_for("the toast", lambda: [e for e in app.snapshot() if "set aside" in e["name"]], timeout=30)
        e2e.wait_for("the font written again", lambda: os.path.getsize(font) > 1000, timeout=30)
        e2e.shot("set-aside")
        print(f"a broken file in its place: {toast[0]['name']}; "
              f"{'set aside' if os.path.exists(font + '.damaged') else 'NOT set aside'}, the font written again")
        dropped = os.path.join(root, "dropped.json")
        subprocess.run([TOOL, "new", dropped, "--name", "Dropped In"], check=True, capture_output=True)
        with open(dropped) as f:
            dropped_id = json.load(f)["id"].upper()
        os.rename(dropped, os.path.join(library, dropped_id + ".json"))
        e2e.wait_for("the dropped font in the list", lambda: app.find("Dropped In"), timeout=30)
        print("a new font's file dropped into the library: listed")

        # The file deleted and a folder put in its place: the save fails and says so, quitting asks
        # (and Cancel stays); once the folder is gone the font is written again.
        os.remove(font)
        os.mkdir(font)
        cell = [c for c in empty if c not in cells and c not in clicks_after][0]
        canvas.click(*cell)
        e2e.wait_for("the banner", lambda: any("Not saved" in e["name"] for e in app.snapshot()), timeout=30)
        e2e.shot("not-saved")
        app.key("ctrl+q")
        question = e2e.wait_for("the question", lambda: [e for e in app.snapshot() if "is not saved" in e["name"]], timeout=30)
        e2e.shot("quit-asks")
        print(f"quitting asks: {question[0]['name']}")
        app.key("Escape")
        time.sleep(1)
        print(f"a folder in the file's place: the app {'still runs' if app.process.poll() is None else 'QUIT'} after Cancel")
        os.rmdir(font)
        e2e.wait_for("the font written again", lambda: os.path.isfile(font), timeout=30)
        time.sleep(2)
        on_disk = ink_of(font, "A")
        print(f"written again once the folder went: the click {'kept' if on_disk[cell[1]][cell[0]] == '#' else 'LOST'}")
        e2e.shot("written-again")

        # Quitting writes what waits and asks nothing; the file still holds everything.
        app.key("ctrl+q")
        e2e.wait_for("the app to end", lambda: app.process.poll() is not None)
        on_disk = ink_of(font, "A")
        print(f"after quitting: {sum(1 for c in cells + clicks_after + [cell] if on_disk[c[1]][c[0]] != '#')} clicks off the file")
        print(f"screenshots: {SHOTS}")
    finally:
        if app:
            app.stop()
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    main()
