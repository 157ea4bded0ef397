#!/usr/bin/env bash
# Takes a screenshot of Kadrill Lab: starts the built application on a virtual X display
# (scripts/on_display.sh) with a fresh HOME, waits for its window "Kadrill Lab", types the given keys into
# it (xdotool key names, for example ctrl+k Escape), and writes the whole screen to OUT.png
# (ImageMagick's import). The application and the display end with the script.
#
#   scripts/screenshot.sh OUT.png [keys…]
#
# The application is $KADRILL_LAB if set, else build/src/app/KadrillLab, else
# build-release/src/app/KadrillLab.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

if [ $# -lt 1 ]; then
  echo "Usage: scripts/screenshot.sh OUT.png [keys…]" >&2
  exit 64
fi
out="$(realpath -m "$1")"
shift

app="${KADRILL_LAB:-}"
if [ -z "$app" ]; then
  for candidate in "$root/build/src/app/KadrillLab" "$root/build-release/src/app/KadrillLab"; do
    if [ -x "$candidate" ]; then app="$candidate"; break; fi
  done
fi
if [ -z "$app" ] || [ ! -x "$app" ]; then
  echo "No built KadrillLab found; build it first (./run.sh builds build-release)." >&2
  exit 66
fi
for tool in Xvfb xdotool import; do
  command -v "$tool" >/dev/null || { echo "$tool is missing (scripts/install-deps.sh --tests installs it)." >&2; exit 69; }
done

home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT

# What runs inside the virtual display: the application, its window, the keys, the picture.
inner='
set -euo pipefail
app="$1"; out="$2"; shift 2
"$app" >"$HOME/app.log" 2>&1 &
pid=$!
finish() { kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; }
trap finish EXIT
window=""
for _ in $(seq 1 300); do
  kill -0 "$pid" 2>/dev/null || { echo "KadrillLab ended before it showed its window:" >&2; cat "$HOME/app.log" >&2; exit 1; }
  window="$(xdotool search --onlyvisible --name "^Kadrill Lab\$" 2>/dev/null | head -n 1 || true)"
  [ -n "$window" ] && break
  sleep 0.1
done
if [ -z "$window" ]; then echo "No window \"Kadrill Lab\" appeared." >&2; exit 1; fi
xdotool windowfocus --sync "$window" 2>/dev/null || true
for key in "$@"; do
  xdotool key --clearmodifiers "$key"
done
# Let the last key and the first paint reach the screen.
sleep 1
import -window root "$out"
'

# A session bus of its own, ended with the script: without one, the settings backend's worker
# thread in the application forks a bus of its own onto the display (autolaunch), a process that
# may outlive the application.
env -i PATH="$PATH" HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
  XDG_CACHE_HOME="$home/.cache" XDG_RUNTIME_DIR="$home" LANG="${LANG:-C.UTF-8}" QT_QPA_PLATFORM=xcb \
  "$(dirname "$0")/on_display.sh" dbus-run-session -- bash -c "$inner" screenshot "$app" "$out" "$@"
