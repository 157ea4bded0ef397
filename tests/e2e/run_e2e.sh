#!/usr/bin/env bash
# Runs the end-to-end test of Kadrill Lab on a virtual X display with its own session bus (where
# the accessibility bus starts on demand). Needs xvfb, xdotool, ImageMagick, at-spi2-core,
# python3-pyatspi and python3-numpy (scripts/install-deps.sh --tests).
#
#   run_e2e.sh KADRILL_LAB KADRILL PIXEL_EXACT SHOTS_FOLDER
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
for tool in Xvfb xdotool import convert dbus-run-session fc-list ots-sanitize; do
  command -v "$tool" >/dev/null || { echo "$tool is missing (scripts/install-deps.sh --tests installs it)." >&2; exit 1; }
done
/usr/bin/python3 -c "import pyatspi, numpy" || { echo "python3-pyatspi and python3-numpy are needed." >&2; exit 1; }
exec "$here/../../scripts/on_display.sh" \
  dbus-run-session -- /usr/bin/python3 "$here/kadrill_lab_e2e.py" "$@" "$here/../.."
