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
  # With the options ./test.sh adds its widget, interop and end-to-end tests to this build with.
  # shellcheck source=scripts/release_options.sh
  source "$root/scripts/release_options.sh"
  if [ ! -f "$root/build-release/build.ninja" ]; then
    cmake -S "$root" -B "$root/build-release" "${release_options[@]}" -DKADRILL_TESTS=OFF >&2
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
