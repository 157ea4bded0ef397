#!/usr/bin/env bash
# Runs a command on a virtual X display of its own: on_display.sh COMMAND [ARGUMENTS…]
#
# Xvfb chooses the display number itself (-displayfd) and says which it took, so any number of
# these can start at the same moment. `xvfb-run -a` looks for a free number first and starts the
# server after: two runs started together chose the same number, and one of them found the other's
# display, or none.
set -euo pipefail

command -v Xvfb >/dev/null || { echo "on_display.sh: Xvfb is missing (apt-get install xvfb)" >&2; exit 1; }
screen=${ON_DISPLAY_SCREEN:-1600x1000x24}

numbers=$(mktemp)
trap 'rm -f "$numbers"' EXIT
Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp 3>"$numbers" 2>/dev/null &
server=$!
trap 'kill "$server" 2>/dev/null; wait "$server" 2>/dev/null; rm -f "$numbers"' EXIT

# The server writes its number once it listens.
for _ in $(seq 1 300); do
  [ -s "$numbers" ] && break
  kill -0 "$server" 2>/dev/null || { echo "on_display.sh: Xvfb did not start" >&2; exit 1; }
  sleep 0.05
done
[ -s "$numbers" ] || { echo "on_display.sh: Xvfb did not say its display within 15 s" >&2; exit 1; }
export DISPLAY=":$(tr -d '[:space:]' <"$numbers")"
unset XAUTHORITY

status=0
"$@" || status=$?
exit "$status"
