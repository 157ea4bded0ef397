#!/usr/bin/env bash
# Builds everything and runs every test: installs the Debian packages the build and the tests
# need when they are missing (scripts/install-deps.sh), then configures, builds and runs ctest;
# then builds once more with AddressSanitizer and UndefinedBehaviorSanitizer and runs the unit
# tests there.
set -euo pipefail
cd "$(dirname "$0")"

bash scripts/install-deps.sh --tests
# The locale tests need a German locale to prove that no number text follows the process locale.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf8$'; then
  SUDO=""; [ "$(id -u)" = 0 ] || SUDO="sudo"
  $SUDO sed -i 's/^# *de_DE.UTF-8 UTF-8/de_DE.UTF-8 UTF-8/' /etc/locale.gen
  $SUDO locale-gen de_DE.UTF-8 >/dev/null 2>&1 || $SUDO locale-gen >/dev/null
fi

jobs=$(nproc)
# Compiler cache keyed relative to the checkout, so a second clone on the same machine reuses it.
export CCACHE_BASEDIR="$PWD"

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKADRILL_SANITIZE=ON -DKADRILL_BENCH=OFF
cmake --build build-asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan --output-on-failure -j "$jobs" -L unit
