#!/usr/bin/env bash
# Installs the Debian packages that Kadrill Lab needs when they are missing. Without arguments:
# what building the programs needs. With --tests: also what the tests need (GoogleTest, Google
# Benchmark, locales, Node.js with npm for the MCP SDK client test, clang's sanitizer and libFuzzer
# runtime for the fuzz targets, a virtual X display with xdotool and ImageMagick for the
# application's screenshots, a window manager (openbox, and xprop to see it run) for the keyboard
# week's second run, the accessibility bus with its Python client and NumPy for the end-to-end
# run, the desktop tools that check the desktop entry and the project file type, a D-Bus daemon
# with its monitor, and Syncthing, the sync engine two test libraries share their sync folders
# through). The application draws its icons from the Adwaita theme, whose SVG files Qt reads
# through libqt6svg6.
# Progress goes to standard error, so that callers can keep standard output for themselves.
set -euo pipefail

build_packages=(
  cmake ninja-build g++ clang pkg-config ccache mold
  nlohmann-json3-dev libsimdjson-dev libicu-dev zlib1g-dev libdeflate-dev libpng-dev libfreetype-dev libharfbuzz-dev
  qt6-base-dev qt6-base-private-dev libqt6svg6 adwaita-icon-theme libpolyclipping-dev libfontconfig-dev
)
test_packages=(
  libgtest-dev libgmock-dev libbenchmark-dev
  unicode-data locales bzip2
  woff-tools fonts-dejavu-core chromium jq
  xfonts-base xfonts-100dpi xfonts-unifont pcf2bdf xfonts-utils
  opentype-sanitizer fontconfig python3-fonttools libharfbuzz-bin
  libclang-rt-14-dev
  xvfb xauth xdotool imagemagick at-spi2-core python3-pyatspi python3-numpy openbox x11-utils
  desktop-file-utils shared-mime-info xdg-utils libfile-mimeinfo-perl libglib2.0-bin dbus-daemon dbus-bin
  syncthing
)

packages=("${build_packages[@]}")
with_tests=0
if [ "${1:-}" = "--tests" ]; then
  with_tests=1
  packages+=("${test_packages[@]}")
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# Node.js may come from elsewhere than Debian (its npm then comes with it): ask for the commands,
# not the packages.
if ((with_tests)) && ! { command -v node && command -v npm; } >/dev/null 2>&1; then
  missing+=(nodejs npm)
fi

if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}" >&2
  SUDO=""; [ "$(id -u)" = 0 ] || SUDO="sudo"
  $SUDO apt-get update -qq >&2
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
