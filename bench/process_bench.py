#!/usr/bin/env python3
"""Whole-process timings of `kadrill`: exports to ttf of the starter font, the largest example
font and a font of 100 glyphs, and BDF → TTF (`kadrill import`, then `kadrill export`) of
Debian's bitmap fonts: 6x13-ISO8859-1 (223 glyphs) and 6x13 from xfonts-base, Unifont from
xfonts-unifont, each converted from PCF with pcf2bdf, and the same documents exported to WOFF.
A font whose package is missing is left out.
First, what no font can be, which each run must turn down at once and in little memory: a FIFO,
/dev/zero, a 257 MiB sparse file, 2 MiB of art in a file and 16 MiB on standard input.
Each BDF font is also converted by the peer, a plain fontTools script (fonttools_bdf_to_ttf.py
beside this one, run by Debian's /usr/bin/python3 with python3-fonttools), unless --no-peer.

    python3 bench/process_bench.py build-release [--runs 10] [--no-peer] [--against build-previous]

With --against, each BDF conversion is also run by the kadrill of that other build, the two
taking turns run by run, so that both are measured under the same load.

Prints, per step, the median, fastest and slowest wall time over the runs and the largest peak
resident size of one process.
"""

import argparse
import gzip
import json
import os
import statistics
import subprocess
import sys
import tempfile
import time

FONTS = "/usr/share/fonts/X11/misc"
BDF_FONTS = [("6x13-ISO8859-1", "xfonts-base"), ("6x13", "xfonts-base"), ("unifont", "xfonts-unifont")]


def run(command, stdin=None, stdin_file=None, status=0):
    """Runs a command to its end, which must come with `status`; returns (seconds, peak resident KiB).
    Standard input is the text `stdin`, or the file `stdin_file`, or empty."""
    began = time.perf_counter()
    source = open(stdin_file, "rb") if stdin_file else subprocess.PIPE if stdin is not None else subprocess.DEVNULL
    process = subprocess.Popen(command, stdin=source, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    if stdin_file:
        source.close()
    if stdin is not None:
        try:
            process.stdin.write(stdin.encode())
            process.stdin.close()
        except BrokenPipeError:
            pass  # it stopped reading, as it does at a cap
    _, code, usage = os.wait4(process.pid, 0)
    elapsed = time.perf_counter() - began
    error = process.stderr.read().decode()
    process.stderr.close()
    if os.waitstatus_to_exitcode(code) != status:
        sys.exit(f"{' '.join(command)} failed: {error}")
    return elapsed, usage.ru_maxrss


def report(name, samples):
    times = sorted(t for t, _ in samples)
    peak = max(m for _, m in samples) / 1024
    print(f"{name:42} median {statistics.median(times) * 1000:8.1f} ms   "
          f"min {times[0] * 1000:8.1f}   max {times[-1] * 1000:8.1f}   peak {peak:6.1f} MiB")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build", help="the build folder (Release), e.g. build-release")
    parser.add_argument("--runs", type=int, default=10)
    parser.add_argument("--no-peer", action="store_true", help="leave out the fontTools script")
    parser.add_argument("--against", help="another build folder whose kadrill converts the BDF fonts in turn with this one")
    args = parser.parse_args()
    kadrill = os.path.join(args.build, "src/tool/kadrill")
    writer = os.path.join(args.build, "bench/write_bench_documents")

    with tempfile.TemporaryDirectory(prefix="kadrill-process-bench-") as folder:
        path = lambda name: os.path.join(folder, name)
        subprocess.run([writer, folder], check=True, stdout=subprocess.DEVNULL)

        # 100 glyphs: the starter font and more letters drawn from text art.
        hundred = path("hundred.json")
        subprocess.run([kadrill, "new", hundred, "--name", "Hundred", "--starter"], check=True, stdout=subprocess.DEVNULL)
        letters = (chr(c) for c in range(0xC0, 0x250) if chr(c).isalpha())
        while len(json.load(open(hundred))["glyphs"]) < 100:
            run([kadrill, "set", hundred, next(letters)], stdin="#.#.#\n.#.#.\n#.#.#\n")

        # First, while this script holds little: a child starts with the resident size of its parent.
        os.mkfifo(path("fifo"))
        with open(path("sparse.bdf"), "wb") as sparse:
            sparse.truncate(257 << 20)
        with open(path("stream"), "wb") as stream:
            stream.truncate(16 << 20)
        with open(path("art.txt"), "w") as art:
            art.write(("#..#..#.\n" * (1 << 18))[:2 << 20])
        refusals = [("refuse: info on a FIFO", [kadrill, "info", path("fifo")], None),
                    ("refuse: import of /dev/zero", [kadrill, "import", "/dev/zero", "--out", path("z.json")], None),
                    ("refuse: import of a 257 MiB file", [kadrill, "import", path("sparse.bdf"), "--out", path("z.json")], None),
                    ("refuse: 2 MiB art file", [kadrill, "set", hundred, "A", "--art", path("art.txt")], None),
                    ("refuse: 16 MiB art on standard input", [kadrill, "set", hundred, "A"], path("stream"))]
        for name, command, stdin in refusals:
            report(name, [run(command, stdin_file=stdin, status=65) for _ in range(args.runs)])

        exports = [("starter.json", "export starter font"), ("largest-example.json", "export largest example font"),
                   ("hundred.json", "export 100-glyph font")]
        for document, name in exports:
            glyphs = len(json.load(open(path(document)))["glyphs"])
            samples = [run([kadrill, "export", path(document), "--format", "ttf", "--out", path("out.ttf")])
                       for _ in range(args.runs)]
            report(f"{name} ({glyphs} glyphs)", samples)

        for font, package in BDF_FONTS:
            pcf = os.path.join(FONTS, font + ".pcf.gz")
            if not os.path.exists(pcf):
                print(f"{font}: {pcf} is missing (install {package})")
                continue
            bdf = path(font + ".bdf")
            with gzip.open(pcf) as compressed, open(path(font + ".pcf"), "wb") as plain:
                plain.write(compressed.read())
            subprocess.run(["pcf2bdf", "-o", bdf, path(font + ".pcf")], check=True)
            runs = args.runs if font != "unifont" else max(3, args.runs // 2)
            builds = [("", kadrill)]
            if args.against:
                builds.append((" [" + args.against + "]", os.path.join(args.against, "src/tool/kadrill")))
            samples = {label: ([], [], [], []) for label, _ in builds}
            for _ in range(runs):
                for label, binary in builds:
                    # Each build replaces its own files of the run before, as a conversion run again does.
                    stem = path(font + (".previous" if label else ""))
                    a = run([binary, "import", bdf, "--out", stem + ".json", "--replace"])
                    b = run([binary, "export", stem + ".json", "--format", "ttf", "--out", stem + ".ttf"])
                    c = run([binary, "export", stem + ".json", "--format", "woff", "--out", stem + ".woff"])
                    imports, exports_, both, woffs = samples[label]
                    imports.append(a)
                    exports_.append(b)
                    both.append((a[0] + b[0], max(a[1], b[1])))
                    woffs.append(c)
            glyphs = len(json.load(open(path(font + ".json")))["glyphs"])
            for label, _ in builds:
                imports, exports_, both, woffs = samples[label]
                report(f"{font}: import ({glyphs} glyphs){label}", imports)
                report(f"{font}: export{label}", exports_)
                report(f"{font}: BDF → TTF{label}", both)
                woff = path(font + (".previous" if label else "") + ".woff")
                report(f"{font}: export woff, {os.path.getsize(woff)} bytes{label}", woffs)
            if not args.no_peer:
                peer = os.path.join(os.path.dirname(os.path.abspath(__file__)), "fonttools_bdf_to_ttf.py")
                peer_runs = 1 if font == "unifont" else max(1, args.runs // 3)
                samples = [run(["/usr/bin/python3", peer, bdf, path(font + "-peer.ttf")]) for _ in range(peer_runs)]
                report(f"{font}: BDF → TTF, fontTools script", samples)


if __name__ == "__main__":
    main()
