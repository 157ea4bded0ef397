#!/usr/bin/env bash
# Runs a command on a virtual X display of its own: on_display.sh COMMAND [ARGUMENTS…]
#
# Xvfb chooses the display number itself (-displayfd) and says which it took, so any number of
# these can start at the same moment. `xvfb-run -a` looks for a free number first and starts the
# server after: two runs started together chose the same number, and one of them found the other's
# display, or none.
#
# The server runs with -noreset. Without it, an X server starts over each time its last client
# leaves, and a client connecting meanwhile is refused: the application, starting while a script's
# `xdotool search` had just come and gone, ended with "could not connect to display" about one
# start in ten on a loaded machine. A server that said its number is still asked once, as a client
# would, before the command runs; one that does not answer ends, another starts, and what /tmp
# held is shown.
set -euo pipefail

command -v Xvfb >/dev/null || { echo "on_display.sh: Xvfb is missing (apt-get install xvfb)" >&2; exit 1; }
screen=${ON_DISPLAY_SCREEN:-1600x1000x24}

numbers=$(mktemp)
server=
stop_server() {
  [ -n "$server" ] || return 0
  kill "$server" 2>/dev/null || true
  wait "$server" 2>/dev/null || true
  server=
}
trap 'stop_server; rm -f "$numbers"' EXIT

# Starts a server and waits until it says its number; 0 once DISPLAY names a display that answers.
start_server() {
  : >"$numbers"
  Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset 3>"$numbers" 2>/dev/null &
  server=$!
  # The server writes its number once it listens.
  for _ in $(seq 1 300); do
    [ -s "$numbers" ] && break
    kill -0 "$server" 2>/dev/null || { echo "on_display.sh: Xvfb did not start" >&2; return 1; }
    sleep 0.05
  done
  [ -s "$numbers" ] || { echo "on_display.sh: Xvfb did not say its display within 15 s" >&2; return 1; }
  export DISPLAY=":$(tr -d '[:space:]' <"$numbers")"
  unset XAUTHORITY
  # Without xdpyinfo (x11-utils) there is no client to ask; the number is taken on trust.
  command -v xdpyinfo >/dev/null || return 0
  xdpyinfo >/dev/null 2>&1 && return 0
  echo "on_display.sh: Xvfb said $DISPLAY but that display does not answer; what /tmp holds:" >&2
  ls -la /tmp/.X11-unix/ /tmp/.X*-lock >&2 2>/dev/null || true
  return 1
}

for attempt in 1 2 3; do
  start_server && break
  stop_server
  [ "$attempt" -lt 3 ] || { echo "on_display.sh: no virtual display after three servers" >&2; exit 1; }
done

status=0
"$@" || status=$?
exit "$status"
