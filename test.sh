#!/usr/bin/env bash
# Builds everything and runs every test: installs the Debian packages the build and the tests
# need when they are missing (scripts/install-deps.sh), then configures, builds and runs the widget,
# interop and end-to-end tests; then builds once more with AddressSanitizer and
# UndefinedBehaviorSanitizer and runs the unit tests there, and each fuzz target of that build for
# a few seconds. Each stage prints its wall time, and a summary of them closes the run.
set -euo pipefail
cd "$(dirname "$0")"

stages=()
stage() {  # stage NAME COMMAND…: runs the command and records how long it took
  local name=$1 start=$SECONDS
  shift
  "$@"
  stages+=("$(printf '%-14s %5d s' "$name" $((SECONDS - start)))")
  echo "stage $name: $((SECONDS - start)) s" >&2
}

stage install bash scripts/install-deps.sh --tests
# The locale tests need a German locale to prove that no number text follows the process locale.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf8$'; then
  SUDO=""; [ "$(id -u)" = 0 ] || SUDO="sudo"
  $SUDO sed -i 's/^# *de_DE.UTF-8 UTF-8/de_DE.UTF-8 UTF-8/' /etc/locale.gen
  $SUDO locale-gen de_DE.UTF-8 >/dev/null 2>&1 || $SUDO locale-gen >/dev/null
fi

jobs=$(nproc)
# Compiler cache keyed relative to the checkout, so a second clone on the same machine reuses it.
# With debug information ccache would also hash the build folder's path unless told not to.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
# The widget libraries share a precompiled header; the cache reuses what was compiled with it only
# when told that the header's macros and build time may be taken as they are.
export CCACHE_SLOPPINESS=pch_defines,time_macros

# Warnings are errors in all three builds here (they are not in a plain build, see CMakeLists.txt).
# Debug information is line tables only (-g1): backtraces and sanitizer reports still name file
# and line, while compiling takes a fifth less time and objects a fifth of the space.
ci_flags=(-DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG"
            -DCMAKE_C_FLAGS_DEBUG="-g1" -DCMAKE_CXX_FLAGS_DEBUG="-g1")
# Unity builds: each compiler run takes up to sixteen sources of a folder, so the headers they
# share (Qt, GoogleTest, the standard library) are read and their templates compiled once, not per
# file. Sixteen rather than CMake's eight: on two cores the window's libraries and the tool took
# a sixth less compiling.
ci_flags+=(-DCMAKE_UNITY_BUILD=ON -DCMAKE_UNITY_BUILD_BATCH_SIZE=16)
# Both builds use clang, which compiles this tree in about four fifths of the time GCC takes at the
# same level (./run.sh builds with it too).
clang_flags=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++)
# The optimised build runs the widget, interop and end-to-end tests; the unit tests are built and
# run once, in the sanitizer build below, rather than compiled twice. The benchmarks are not built
# here: nothing here runs them, and their twenty programs were a fifth of this build's compiling
# (README, Benchmarks, builds them).
build_all() {
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKADRILL_WERROR=ON -DKADRILL_UNIT_TESTS=OFF -DKADRILL_BENCH=OFF \
    "${clang_flags[@]}" "${ci_flags[@]}"
  cmake --build build -j "$jobs"
}
stage build build_all
# A test that hangs fails after five minutes with its output, instead of holding the run until
# CI's own limit; the few that need longer set their own TIMEOUT.
test_timeout=300
stage ctest ctest --test-dir build --output-on-failure -j "$jobs" -LE e2e --timeout "$test_timeout"
# The whole application through a real X server. The runs each have a display and a bus of their
# own, and mostly wait for the application, so they run side by side.
stage e2e ctest --test-dir build --output-on-failure -L e2e -j "$jobs"

# The sanitizer build runs the unit tests, the fuzz targets and the walk over every control of the
# application. At -O1 (the test code itself stays at -O0) the sanitized tests take three fifths of
# their time at -O0, for about as much compiling. The libraries the fuzz targets link carry the
# fuzzer's coverage hooks there, so one build serves all three. It builds only them and what they
# link: the application and the tool it finds beside itself.
build_asan() {
  cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug "${clang_flags[@]}" \
    -DKADRILL_SANITIZE=ON -DKADRILL_FUZZ=ON -DKADRILL_BENCH=OFF -DKADRILL_WERROR=ON "${ci_flags[@]}" \
    -DCMAKE_C_FLAGS_DEBUG="-O1 -g1" -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1"
  cmake --build build-asan -j "$jobs" --target unit_tests fuzz_targets KadrillLab kadrill
}
stage build-asan build_asan
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  stage asan-ctest ctest --test-dir build-asan --output-on-failure -j "$jobs" -L unit --timeout "$test_timeout"

# Every screen, sheet and dialog of the sanitized application, and on each every control pressed by
# keys and by the pointer (tests/e2e/control_walk.py): a crash or a sanitizer report in any
# handler fails the run. Its four parts run side by side; screenshots of each screen go to
# build-asan/walk-shots.
stage walk ctest --test-dir build-asan --output-on-failure -L walk -j "$jobs"

# Work that runs off the main thread and comes back, run again and again on one core, where a
# race between the worker and the main thread shows.
repeat_on_one_core() {
  local binary filter core
  # The first core this run may use (a run pinned to some cores stays on them).
  core=$(python3 -c 'import os; print(min(os.sched_getaffinity(0)))')
  while read -r binary filter; do
    [[ -z $binary || $binary == \#* ]] && continue
    # The widget tests' executables are in the optimised build, the unit tests' in the sanitizer build.
    if [ -x "build/tests/$binary" ]; then binary="build/tests/$binary"; else binary="build-asan/tests/$binary"; fi
    # A renamed test would leave its line matching nothing, and passing.
    if [ "$(QT_QPA_PLATFORM=offscreen "$binary" --gtest_filter="$filter" --gtest_list_tests | grep -c '^  ')" = 0 ]; then
      echo "$binary $filter names no test" >&2
      return 1
    fi
    if ! QT_QPA_PLATFORM=offscreen timeout "$test_timeout" taskset -c "$core" "$binary" --gtest_filter="$filter" \
      --gtest_repeat=20 --gtest_brief=1 >build/one-core.log 2>&1; then
      tail -n 40 build/one-core.log >&2
      echo "$binary $filter failed (or hung) when repeated on one core" >&2
      return 1
    fi
  done < tests/background_work_tests.txt
}
stage one-core repeat_on_one_core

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
stage fuzz run_fuzz

echo "Wall time of each stage:" >&2
printf '  %s\n' "${stages[@]}" >&2
