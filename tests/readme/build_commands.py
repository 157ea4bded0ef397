#!/usr/bin/env python3
"""The README's build commands, each run as written in a fresh clone of this checkout.

  python3 tests/readme/build_commands.py [--here] GROUP…     (groups: app, bench, fuzz)

Each row is a command as the README prints it, and what must hold once it has run: a row whose
command the README no longer holds fails, so the README cannot drift from what is tried. The rows
of one call run in order in one fresh clone (of HEAD: commit first to try a change), with HOME a
fresh folder, so that `~/.local` and the application's library are the clone's own (--here: in
this checkout, which the caller has just cloned, as ./test.sh does). The compiler
cache is the caller's: a row compiles only what the caller's builds have not compiled with the same
flags. One figure differs from the README: the fuzzing row runs for five seconds, not ten minutes.

A row fails on a status other than 0, on its check, and on a compiler warning in what it printed
(the builds the README shows do not make warnings errors). Prints each row's wall time, and exits
1 at the first row that fails, with what it printed.
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]

# How long a row may take: the first builds compile the whole tree on a cold cache.
BUILD_LIMIT = 3600


def readme_commands():
    """Every command of the README's indented blocks, its continuation lines joined."""
    commands, pending = set(), ""
    for line in (ROOT / "README.md").read_text(encoding="utf-8").splitlines():
        if not line.startswith("    "):
            pending = ""
            continue
        text = line.strip()
        text = re.sub(r"\s+#.*$", "", text) if not pending else text
        joined = f"{pending} {text}".strip() if pending else text
        if joined.endswith("\\"):
            pending = joined[:-1].rstrip()
            continue
        pending = ""
        commands.add(re.sub(r"\s+", " ", joined))
    return commands


def run(command, cwd, env, limit, stdin=subprocess.DEVNULL):
    return subprocess.run(["bash", "-c", command], cwd=cwd, env=env, stdin=stdin, stdout=subprocess.PIPE,
                          stderr=subprocess.STDOUT, timeout=limit, text=True, errors="replace")


def window_appears(command, cwd, env):
    """Runs the command on a display of its own until a window "Kadrill Lab" shows, then ends it."""
    inner = f"""
{command} >"$HOME/app.log" 2>&1 &
app=$!
for _ in $(seq 1 {BUILD_LIMIT * 5}); do
  if xdotool search --onlyvisible --name '^Kadrill Lab$' >/dev/null 2>&1; then
    echo "window shown"; kill "$app"; wait "$app" 2>/dev/null; exit 0
  fi
  kill -0 "$app" 2>/dev/null || {{ echo "ended before its window showed:"; cat "$HOME/app.log"; exit 1; }}
  sleep 0.2
done
echo "no window"; kill "$app"; exit 1
"""
    return run(f"{ROOT}/scripts/on_display.sh bash -c {shq(inner)}", cwd, env, BUILD_LIMIT + 60)


def shq(text):
    return "'" + text.replace("'", "'\\''") + "'"


def exists(*paths):
    def check(clone, home):
        missing = [p for p in paths if not (clone / p).exists() and not Path(p.replace("~", str(home))).exists()]
        return f"missing: {', '.join(missing)}" if missing else None
    return check


def prints(text):
    def check(clone, home, output):
        return None if text in output else f"its output lacks {text!r}"
    check.wants_output = True
    return check


def readme_benchmarks():
    """The benchmark programs the README lists to run."""
    names = re.findall(r"^    (build-release/bench/bench_\w+)", (ROOT / "README.md").read_text(encoding="utf-8"), re.M)
    return tuple(sorted(set(names)))


FUZZ_CONFIGURE = ("cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_UNITY_BUILD=ON -DCMAKE_UNITY_BUILD_BATCH_SIZE=16 "
                  '-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_FLAGS_DEBUG="-O1 -g1" -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" '
                  "-DKADRILL_FUZZ=ON -DKADRILL_TESTS=OFF -DKADRILL_LIBRARY=OFF -DKADRILL_BENCH=OFF")
FUZZ_RUN = ('build-fuzz/tests/fuzz/fuzz_document /tmp/corpus-document "$PWD/tests/fuzz/document" '
            '-max_total_time=600 -close_fd_mask=2 -artifact_prefix="$PWD/build-fuzz/"')

# group: (the command as the README prints it, what runs instead of it if anything, the check)
ROWS = {
    "app": [
        ("./run.sh kadrill help", None, prints("USAGE")),
        ("./run.sh", "window", prints("window shown")),
        ("cmake --install build-release --prefix ~/.local", None,
         exists("~/.local/bin/kadrill", "~/.local/bin/KadrillLab", "~/.local/share/mime/packages/lab.kadrill.KadrillLab.xml")),
        ("update-mime-database ~/.local/share/mime", None, exists("~/.local/share/mime/application/x-kadrill-project.xml")),
        ("update-desktop-database ~/.local/share/applications", None, exists("~/.local/share/applications/mimeinfo.cache")),
    ],
    # After the app's rows: the README builds the benchmarks into the build ./run.sh made.
    "bench": [
        ("bash scripts/install-deps.sh --tests", None, None),
        ("cmake -S . -B build-release", None, None),
        ("cmake --build build-release --target benchmarks", None, lambda clone, home: exists(*readme_benchmarks())(clone, home)),
    ],
    "fuzz": [
        (FUZZ_CONFIGURE, None, None),
        ("cmake --build build-fuzz", None, exists("build-fuzz/tests/fuzz/fuzz_document")),
        ("mkdir -p /tmp/corpus-document", None, None),
        (FUZZ_RUN, FUZZ_RUN.replace("-max_total_time=600", "-max_total_time=5"), None),
    ],
}


WARNING = re.compile(r"^\S+:\d+:\d+: warning: ", re.M)


def main(arguments):
    here = "--here" in arguments
    groups = [a for a in arguments if a != "--here"]
    if not groups or any(g not in ROWS for g in groups):
        print(f"usage: build_commands.py GROUP… (of {', '.join(ROWS)})", file=sys.stderr)
        return 64
    written = readme_commands()
    missing = [row[0] for g in groups for row in ROWS[g] if re.sub(r"\s+", " ", row[0]) not in written]
    if missing:
        print("The README no longer holds these build commands; bring the table in line with it:", file=sys.stderr)
        for command in missing:
            print(f"  {command}", file=sys.stderr)
        return 1
    if "bench" in groups and not readme_benchmarks():
        print("The README lists no benchmark programs to run.", file=sys.stderr)
        return 1

    cache = subprocess.run(["ccache", "-k", "cache_dir"], capture_output=True, text=True).stdout.strip() if shutil.which("ccache") else ""
    with tempfile.TemporaryDirectory(prefix="readme-commands-") as scratch:
        clone, home = (ROOT if here else Path(scratch) / "clone"), Path(scratch) / "home"
        home.mkdir()
        if not here:
            subprocess.run(["git", "clone", "-q", str(ROOT), str(clone)], check=True)
        env = {key: value for key, value in os.environ.items() if not key.startswith(("XDG_", "CCACHE_", "DISPLAY", "XAUTHORITY"))}
        env.update(HOME=str(home), XDG_CONFIG_HOME=str(home / ".config"), XDG_DATA_HOME=str(home / ".local/share"),
                   XDG_CACHE_HOME=str(home / ".cache"), XDG_RUNTIME_DIR=str(home))
        # The shell a user types in has the cache's defaults; the ones that let a second checkout reuse what
        # the first compiled are set here, as ./run.sh sets them for its own builds.
        env.update(CCACHE_BASEDIR=str(clone), CCACHE_NOHASHDIR="1", CCACHE_SLOPPINESS="pch_defines,time_macros")
        if cache:
            env["CCACHE_DIR"] = cache
        for group in groups:
            for command, instead, check in ROWS[group]:
                start = time.monotonic()
                try:
                    if instead == "window":
                        result = window_appears(command, clone, env)
                    else:
                        result = run(instead or command, clone, env, BUILD_LIMIT)
                except subprocess.TimeoutExpired:
                    print(f"FAILED  {command}: no end within {BUILD_LIMIT} s", file=sys.stderr)
                    return 1
                seconds = time.monotonic() - start
                problem = None if result.returncode == 0 else f"status {result.returncode}"
                if problem is None and WARNING.search(result.stdout):
                    problem = "the compiler warned: " + WARNING.search(result.stdout).group(0)
                if problem is None and check is not None:
                    problem = check(clone, home, result.stdout) if getattr(check, "wants_output", False) else check(clone, home)
                if problem:
                    print(result.stdout[-6000:], file=sys.stderr)
                    print(f"FAILED  {command}: {problem}", file=sys.stderr)
                    return 1
                print(f"{seconds:7.1f} s  {command}", file=sys.stderr)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
