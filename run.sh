#!/usr/bin/env bash
# Builds Kadrill Lab (Release, into build-release/) and runs it. On a fresh Debian 12 machine it
# first installs the packages the build needs.
#
#   ./run.sh                       the desktop application
#   ./run.sh kadrill <arguments>   the command-line tool, for example ./run.sh kadrill help
#
# Everything the build prints goes to standard error: standard output belongs to the program
# (`./run.sh kadrill mcp` speaks JSON-RPC there). The program runs in the caller's working
# directory, so relative paths mean what they say.
set -euo pipefail
root="$(cd "$(dirname "$0")" && pwd)"

usage() {
  cat >&2 <<'USAGE'
Usage:
  ./run.sh                       build and start the desktop application Kadrill Lab
  ./run.sh kadrill <arguments>   build and run the command-line tool and MCP server
                                 (./run.sh kadrill help lists its commands)
USAGE
}

build() {
  bash "$root/scripts/install-deps.sh" >&2
  # Built as ./test.sh builds: several sources per compiler run (unity build) and the compiler
  # cache keyed relative to the checkout, so a second clone or the test build reuses what it can.
  export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1 CCACHE_SLOPPINESS=pch_defines,time_macros
  # With clang, which compiles this tree in about four fifths of the time GCC takes.
  if [ ! -f "$root/build-release/build.ninja" ]; then
    cmake -S "$root" -B "$root/build-release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_UNITY_BUILD=ON -DCMAKE_UNITY_BUILD_BATCH_SIZE=16 \
      -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
      -DKADRILL_TESTS=OFF -DKADRILL_WERROR=OFF >&2
  fi
  cmake --build "$root/build-release" -j "$(nproc)" --target "$@" >&2
}

if [ $# -eq 0 ]; then
  # The application finds kadrill beside itself: build both.
  build KadrillLab kadrill
  exec "$root/build-release/src/app/KadrillLab"
fi

case "$1" in
  kadrill)
    shift
    build kadrill
    exec "$root/build-release/src/tool/kadrill" "$@"
    ;;
  *)
    echo "Unknown program “$1”." >&2
    usage
    exit 64
    ;;
esac
