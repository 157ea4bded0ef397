#!/usr/bin/env bash
# Builds everything and runs every test, in a fresh clone of this checkout (build-clone/: HEAD with
# the working tree's changes to tracked files and its new files that git does not ignore), as a new
# user would start. Installs the Debian packages the build and the tests need when they are missing
# (scripts/install-deps.sh); builds the programs and the benchmarks by the README's own commands
# (tests/readme/build_commands.py, which also starts the application, installs it and fuzzes as the
# README says), then the widget, interop and end-to-end tests into that same release build, and
# runs them; builds once more with AddressSanitizer and UndefinedBehaviorSanitizer and runs the
# unit tests there, the walk over every control of the application, and each fuzz target for a
# few seconds.
#
# Two lines of work share the machine: while the release build's tests run (they wait on
# processes, displays and buses much of the time), the sanitizer build compiles at the lowest
# priority, taking only what the tests leave; the walk drives the sanitized application as soon as
# it is linked, beside whatever runs then. Each stage prints its wall time when it ends, and a
# summary of them closes the run.
set -euo pipefail
cd "$(dirname "$0")"

stages=()
# The CPU seconds (user and system) of the children this shell has waited for: a stage's CPU time
# is the difference across it, which shows what the two cores were busy with when wall times mix.
# It sets the variable it names, reading the stat of this very shell (a command substitution would
# read its own).
ticks=$(getconf CLK_TCK)
children_cpu() {  # children_cpu VARIABLE
  local fields
  read -ra fields <"/proc/$BASHPID/stat"
  # cutime and cstime, in clock ticks; the name field before them holds no spaces here.
  printf -v "$1" '%d' $(((fields[15] + fields[16]) / ticks))
}
stage() {  # stage NAME COMMAND…: runs the command and records how long it took
  local name=$1 start=$SECONDS before after
  children_cpu before
  shift
  "$@"
  children_cpu after
  stages+=("$(printf '%-14s %5d s, CPU %5d s' "$name" $((SECONDS - start)) $((after - before)))")
  echo "stage $name: $((SECONDS - start)) s" >&2
}

# A stage beside the others: its output goes to build-logs/NAME.log, shown when it fails.
declare -A beside_pid beside_start
beside() {  # beside NAME COMMAND…
  local name=$1
  shift
  mkdir -p build-logs
  beside_start[$name]=$SECONDS
  # The stage's own wall time is written when it ends: it may end long before it is joined.
  (
    start=$SECONDS
    trap 'children_cpu cpu; echo $((SECONDS - start)) "$cpu" >"build-logs/$name.seconds"' EXIT
    "$@"
  ) >"build-logs/$name.log" 2>&1 &
  beside_pid[$name]=$!
  echo "stage $name: started beside" >&2
}
joined() {  # joined NAME: waits for the stage started beside, fails the run if it failed
  local name=$1 status=0
  wait "${beside_pid[$name]}" || status=$?
  local seconds cpu
  read -r seconds cpu <"build-logs/$name.seconds" || { seconds=$((SECONDS - beside_start[$name])) cpu=0; }
  if ((status != 0)); then
    tail -n 150 "build-logs/$name.log" >&2
    echo "stage $name failed (status $status) after $seconds s; its whole output: build-logs/$name.log" >&2
    return 1
  fi
  stages+=("$(printf '%-14s %5d s, CPU %5d s (beside, joined at %d s)' "$name" "$seconds" "$cpu" "$SECONDS")")
  echo "stage $name: $seconds s" >&2
}
# Work that must not slow the tests beside it runs only on time they leave idle (the policy passes
# to every process it starts).
idle() {
  chrt --idle -p 0 "$BASHPID" >/dev/null
  "$@"
}

stage install bash scripts/install-deps.sh --tests
# The locale tests need a German locale to prove that no number text follows the process locale.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf8$'; then
  SUDO=""; [ "$(id -u)" = 0 ] || SUDO="sudo"
  $SUDO sed -i 's/^# *de_DE.UTF-8 UTF-8/de_DE.UTF-8 UTF-8/' /etc/locale.gen
  $SUDO locale-gen de_DE.UTF-8 >/dev/null 2>&1 || $SUDO locale-gen >/dev/null
fi

# The fresh clone. Its path stays the same from run to run, so that the compiler cache serves a
# second run whatever the objects took from their folder (the precompiled headers name theirs).
fresh_clone() {
  local changes
  rm -rf build-clone
  git clone -q --no-hardlinks . build-clone
  changes=$(git diff --binary HEAD)
  if [ -n "$changes" ]; then printf '%s\n' "$changes" | git -C build-clone apply --whitespace=nowarn; fi
  git ls-files -z --others --exclude-standard | xargs -0 -r cp --parents -t build-clone
}
stage clone fresh_clone
cd build-clone

jobs=$(nproc)
# The release build's options and the compiler cache's settings, as ./run.sh has them.
# shellcheck source=scripts/release_options.sh
source scripts/release_options.sh

# Warnings fail the run. Both builds take the compiler flags of the README's commands to the
# letter, so that their objects serve those commands when they are tried: a warning is found in
# what the build printed (the compiler cache prints a cached object's warnings again) rather than
# made an error by a flag of CI's own.
no_warnings() {  # no_warnings LOG
  if grep -E '(^|: )warning: ' "$1" >&2; then
    echo "The build above printed warnings: they fail the run." >&2
    return 1
  fi
}

# The sanitizer build runs the unit tests, the fuzz targets and the walk over every control of the
# application. The libraries are at -O1, where the sanitized tests take three fifths of their time
# at -O0; the widget libraries and the test code itself at -O0, which compiles two to three times
# faster instrumented, while the tests spend their time in the libraries below and in Qt. The
# libraries the fuzz targets link carry the fuzzer's coverage hooks there, so one build serves all
# three. It builds only them and what they link: the application and the tool it finds beside
# itself. Debug information is line tables only (-g1): sanitizer reports still name file and line,
# for a fifth less compiling. Its flags are the README's for a fuzzing build of its own, which
# then compiles nothing again. It starts at once, on the time the release build leaves idle.
build_asan() {
  cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_UNITY_BUILD=ON -DCMAKE_UNITY_BUILD_BATCH_SIZE=16 \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_FLAGS_DEBUG="-O1 -g1" -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" \
    -DKADRILL_SANITIZE=ON -DKADRILL_FUZZ=ON -DKADRILL_BENCH=OFF -DKADRILL_WERROR=OFF \
    -DKADRILL_UNOPTIMISED_LIBRARIES="kadrill_ui;kadrill_render_widgets;kadrill_editor;kadrill_screens;kadrill_app"
  # The application and the tool first: the walk starts on them while the rest compiles.
  cmake --build build-asan -j "$jobs" --target KadrillLab kadrill 2>&1 | tee build-logs/build-asan-compile.log
  no_warnings build-logs/build-asan-compile.log
  touch build-logs/walk.ready
  cmake --build build-asan -j "$jobs" --target unit_tests fuzz_targets 2>&1 | tee -a build-logs/build-asan-compile.log
  no_warnings build-logs/build-asan-compile.log
}
mkdir -p build-logs
rm -f build-logs/walk.ready build-logs/build-asan.seconds
beside build-asan idle build_asan

# Every screen, sheet and dialog of the sanitized application, and on each every control pressed by
# keys and by the pointer (tests/e2e/control_walk.py): a crash or a sanitizer report in any
# handler fails the run. It starts as soon as the sanitized application is linked, at the usual
# priority, and runs beside everything after: its four parts, each an application on a display of
# its own, mostly wait for the application. Screenshots of each screen go to build-asan/walk-shots.
walk() {
  until [ -e build-logs/walk.ready ]; do
    # The sanitizer build ended without the application: its own stage says why.
    if [ -e build-logs/build-asan.seconds ]; then
      echo "The sanitizer build ended before the application was linked." >&2
      return 1
    fi
    sleep 2
  done
  ctest --test-dir build-asan --output-on-failure -L walk -j 4
}
beside walk walk

# The programs as the README builds them: ./run.sh kadrill help, ./run.sh until its window shows,
# the install, and the benchmarks into the same release build (build_commands.py fails on a
# warning in what they print).
stage readme python3 tests/readme/build_commands.py --here app bench
# Then the tests that are not unit tests (those are built and run once, in the sanitizer build
# below) into that release build: its libraries are compiled already.
build_release_tests() {
  cmake -S . -B build-release "${release_options[@]}" -DKADRILL_TESTS=ON -DKADRILL_UNIT_TESTS=OFF -DKADRILL_BENCH=ON
  cmake --build build-release -j "$jobs" 2>&1 | tee build-logs/build-release.log
  no_warnings build-logs/build-release.log
}
stage build build_release_tests

# A test that hangs fails after five minutes with its output, instead of holding the run until
# CI's own limit; the few that need longer set their own TIMEOUT.
test_timeout=300
stage ctest ctest --test-dir build-release --output-on-failure -j "$jobs" -LE e2e --timeout "$test_timeout"
# The whole application through a real X server. The runs each have a display and a bus of their
# own, and mostly wait for the application, so they run side by side.
stage e2e ctest --test-dir build-release --output-on-failure -L e2e -j 3

joined build-asan

# The README's fuzzing recipe, in a build of its own that the sanitizer build's objects serve.
beside readme-fuzz idle python3 tests/readme/build_commands.py --here fuzz


# Work that runs off the main thread and comes back, run again and again on one core, where a
# race between the worker and the main thread shows. The lines run side by side, every one on that
# same core: some wait on the real clock (a file left quiet for seconds) while the others compute.
repeat_on_one_core() {
  local binary filter core line=0 failed=0
  local -a pids=() names=()
  # The first core this run may use (a run pinned to some cores stays on them).
  core=$(python3 -c 'import os; print(min(os.sched_getaffinity(0)))')
  while read -r binary filter; do
    [[ -z $binary || $binary == \#* ]] && continue
    # The widget tests' executables are in the release build, the unit tests' in the sanitizer build.
    if [ -x "build-release/tests/$binary" ]; then binary="build-release/tests/$binary"; else binary="build-asan/tests/$binary"; fi
    # A renamed test would leave its line matching nothing, and passing.
    if [ "$(QT_QPA_PLATFORM=offscreen "$binary" --gtest_filter="$filter" --gtest_list_tests | grep -c '^  ')" = 0 ]; then
      echo "$binary $filter names no test" >&2
      return 1
    fi
    line=$((line + 1))
    # Each line shares the core with all the others: it may take as long as all of them together.
    QT_QPA_PLATFORM=offscreen timeout $((3 * test_timeout)) taskset -c "$core" "$binary" --gtest_filter="$filter" \
      --gtest_repeat=20 --gtest_brief=1 >"build-logs/one-core-run-$line.log" 2>&1 &
    pids+=($!)
    names+=("$binary $filter")
  done < tests/background_work_tests.txt
  for line in "${!pids[@]}"; do
    if ! wait "${pids[$line]}"; then
      tail -n 40 "build-logs/one-core-run-$((line + 1)).log" >&2
      echo "${names[$line]} failed (or hung) when repeated on one core" >&2
      failed=1
    fi
  done
  return "$failed"
}

# The fuzz targets, five seconds each from their seed corpora. New inputs go to a scratch folder;
# a crash is written to build-asan/ and fails the run.
run_fuzz() {
  local target scratch
  for target in document glyph_art mcp_line bdf; do
    scratch=$(mktemp -d)
    build-asan/tests/fuzz/fuzz_$target "$scratch" "$PWD/tests/fuzz/$target" -max_total_time=5 -timeout=10 \
      -close_fd_mask=2 -print_final_stats=0 -artifact_prefix="$PWD/build-asan/" || { rm -rf "$scratch"; return 1; }
    rm -rf "$scratch"
  done
}
# The repeats keep to one core and the fuzz targets run one process at a time: both go beside the
# unit tests, which fill the cores they leave.
beside one-core repeat_on_one_core
beside fuzz run_fuzz
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  stage asan-ctest ctest --test-dir build-asan --output-on-failure -j "$jobs" -L unit --timeout "$test_timeout"
joined one-core
joined fuzz
joined walk
joined readme-fuzz

echo "Wall time of each stage:" >&2
printf '  %s\n' "${stages[@]}" >&2
children_cpu total_cpu
echo "CPU time of the whole run: $total_cpu s" >&2
