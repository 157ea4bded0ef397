#!/bin/sh
# Converts Debian's X11 bitmap fonts PCF → BDF (pcf2bdf) → document (kadrill import) → TrueType
# (kadrill export) and holds each TrueType file against its BDF with pixel_exact.
#
# Usage: pixel_exact_check.sh <kadrill> <pixel_exact> <font name>...
# A font name is a PCF file of /usr/share/fonts/X11/misc without ".pcf.gz".
# Needs xfonts-base and pcf2bdf.

set -u
kadrill=$1
pixel_exact=$2
shift 2
fonts=/usr/share/fonts/X11/misc

work=$(mktemp -d "${TMPDIR:-/tmp}/kadrill-pixel-exact.XXXXXX") || exit 2
trap 'rm -rf "$work"' EXIT

failed=0
for name in "$@"; do
  pcf="$fonts/$name.pcf.gz"
  if [ ! -f "$pcf" ]; then
    echo "$name: $pcf is missing (install xfonts-base)"
    failed=1
    continue
  fi
  if ! pcf2bdf -o "$work/$name.bdf" "$pcf"; then
    echo "$name: pcf2bdf failed"
    failed=1
    continue
  fi
  if ! "$kadrill" import "$work/$name.bdf" --out "$work/$name.json" >"$work/import.txt" 2>&1; then
    echo "$name: kadrill import failed:"
    cat "$work/import.txt"
    failed=1
    continue
  fi
  if ! "$kadrill" export "$work/$name.json" --format ttf --out "$work/$name.ttf" >"$work/export.txt" 2>&1; then
    echo "$name: kadrill export failed:"
    cat "$work/export.txt"
    failed=1
    continue
  fi
  "$pixel_exact" "$work/$name.bdf" "$work/$name.ttf" || failed=1
done
exit $failed
