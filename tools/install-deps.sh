#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing the game need.
# Only what is missing is installed; uses sudo when not run as root.
#   build:  compiler, CMake, SDL2 (+image, ttf, gfx), zlib (video pictures), nlohmann-json,
#           GoogleTest, Google Benchmark
#   assets: rsvg-convert (pictures are drawn as SVG and rasterised at build time), the Quicksand
#           font (the game's text) and Comfortaa (lettering inside the pictures)
#   run:    xdg-utils (opens the help page in the browser)
#   tests:  Xvfb, xdotool, python3-xlib and ImageMagick for the black-box tests; the X core
#           fonts that SDL's error box needs (a bare Xvfb has none, and the box then never shows)
set -euo pipefail

build_pkgs=(build-essential cmake pkg-config libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev
            libsdl2-gfx-dev zlib1g-dev nlohmann-json3-dev libgtest-dev libgmock-dev libbenchmark-dev
            librsvg2-bin fonts-comfortaa fonts-quicksand xdg-utils)
test_pkgs=(xvfb xauth xdotool x11-utils python3-xlib imagemagick xfonts-base)

want=("${build_pkgs[@]}")
[ "${1:-}" = "--with-tests" ] && want+=("${test_pkgs[@]}")

missing=()
for p in "${want[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
