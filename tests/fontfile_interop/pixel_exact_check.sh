#!/bin/sh
# Converts Debian's X11 bitmap fonts PCF → BDF (pcf2bdf) → document (kadrill import) → TrueType
# (kadrill export) and holds each TrueType file against its BDF with pixel_exact, which excuses
# only the glyphs the import reports as clipped.
#
# Usage: pixel_exact_check.sh <kadrill> <pixel_exact> <font>...
# A font is a PCF file of /usr/share/fonts/X11 without ".pcf.gz", such as misc/6x13 or
# 100dpi/courB10.
# Needs xfonts-base, xfonts-100dpi, pcf2bdf and unicode-data.

set -u
kadrill=$1
pixel_exact=$2
shift 2
fonts=/usr/share/fonts/X11

work=$(mktemp -d "${TMPDIR:-/tmp}/kadrill-pixel-exact.XXXXXX") || exit 2
trap 'rm -rf "$work"' EXIT

failed=0
for font in "$@"; do
  pcf="$fonts/$font.pcf.gz"
  name=$(basename "$font")
  if [ ! -f "$pcf" ]; then
    echo "$font: $pcf is missing (install xfonts-base and xfonts-100dpi)"
    failed=1
    continue
  fi
  if ! pcf2bdf -o "$work/$name.bdf" "$pcf"; then
    echo "$font: pcf2bdf failed"
    failed=1
    continue
  fi
  if ! "$kadrill" import "$work/$name.bdf" --out "$work/$name.json" >"$work/import.txt" 2>&1; then
    echo "$font: kadrill import failed:"
    cat "$work/import.txt"
    failed=1
    continue
  fi
  if ! "$kadrill" export "$work/$name.json" --format ttf --out "$work/$name.ttf" >"$work/export.txt" 2>&1; then
    echo "$font: kadrill export failed:"
    cat "$work/export.txt"
    failed=1
    continue
  fi
  "$pixel_exact" "$work/$name.bdf" "$work/$name.ttf" --clipped "$work/import.txt" || failed=1
done
exit $failed
