#!/usr/bin/env python3
"""MCP tools/call latency of `kadrill mcp`: on a font of 100 glyphs, the time from writing a
request line to reading its reply line, for set_glyph and describe_font, over one session, and
for a call refused for an argument of 12 MB.

    python3 bench/mcp_latency.py build-release/src/tool/kadrill [--calls 200]

Prints the median, 90th percentile and maximum per tool in milliseconds.
"""

import argparse
import json
import os
import statistics
import subprocess
import sys
import tempfile
import time


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("kadrill")
    parser.add_argument("--calls", type=int, default=200, help="timed calls per tool")
    args = parser.parse_args()

    with tempfile.TemporaryDirectory(prefix="kadrill-mcp-bench-") as folder:
        font = os.path.join(folder, "Bench.json")
        server = subprocess.Popen([args.kadrill, "mcp"], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                  stderr=subprocess.DEVNULL, text=True, bufsize=1)
        next_id = 0

        def request(method, params=None):
            nonlocal next_id
            next_id += 1
            message = {"jsonrpc": "2.0", "id": next_id, "method": method}
            if params is not None:
                message["params"] = params
            server.stdin.write(json.dumps(message) + "\n")
            server.stdin.flush()
            reply = json.loads(server.stdout.readline())
            if reply.get("id") != next_id:
                sys.exit(f"reply out of order: {reply}")
            return reply

        def call(tool, arguments):
            reply = request("tools/call", {"name": tool, "arguments": arguments})
            if reply["result"].get("isError"):
                sys.exit(f"{tool} failed: {reply['result']['content'][0]['text']}")
            return reply

        request("initialize", {"protocolVersion": "2025-06-18", "capabilities": {},
                               "clientInfo": {"name": "bench", "version": "1"}})
        call("new_font", {"path": font, "name": "Bench", "starter": True})
        glyphs = len(json.load(open(font))["glyphs"])
        # Fill up to 100 glyphs with letters beyond the starter set.
        extra = (chr(c) for c in range(0xC0, 0x250) if chr(c).isalpha())
        while glyphs < 100:
            call("set_glyph", {"path": font, "character": next(extra), "ink": "#.#\n.#.\n#.#"})
            glyphs = len(json.load(open(font))["glyphs"])

        arts = ["###\n#.#\n###", ".#.\n###\n.#."]
        timings = {"set_glyph": [], "describe_font": []}
        for i in range(args.calls):
            for tool, arguments in (("set_glyph", {"path": font, "character": "A", "ink": arts[i % 2]}),
                                    ("describe_font", {"path": font})):
                began = time.perf_counter()
                call(tool, arguments)
                timings[tool].append((time.perf_counter() - began) * 1000)

        # A call whose argument is far beyond the 1 MiB cap: two million points, 12 MB on one line.
        points = "[" + ",".join(["[1,2]"] * 2000000) + "]"
        line = ('{"jsonrpc":"2.0","id":0,"method":"tools/call","params":{"name":"set_path","arguments":{"path":'
                + json.dumps(font) + ',"character":"A","points":' + points + "}}}\n")
        began = time.perf_counter()
        server.stdin.write(line)
        server.stdin.flush()
        refusal = json.loads(server.stdout.readline())
        refused_ms = (time.perf_counter() - began) * 1000
        if not refusal["result"].get("isError"):
            sys.exit(f"the oversized call was not refused: {refusal}")

        server.stdin.close()
        server.wait(timeout=30)
        print(f"font: {glyphs} glyphs, {os.path.getsize(font)} bytes; {args.calls} calls per tool")
        print(f"refusing a 12 MB argument: {refused_ms:7.2f} ms")
        for tool, values in timings.items():
            values.sort()
            p90 = values[int(len(values) * 0.9) - 1]
            print(f"{tool:14} median {statistics.median(values):7.2f} ms   p90 {p90:7.2f} ms   max {values[-1]:7.2f} ms")


if __name__ == "__main__":
    main()
