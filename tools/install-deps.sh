#!/usr/bin/env bash
# Installs the Debian packages the game needs; only what is missing, with sudo when not root.
#   install-deps.sh                 building and playing: a player's `make run` waits for nothing else
#   install-deps.sh --with-tests    also the tests and benchmarks (`make test`, `make bench`)
#   install-deps.sh --with-package  also what `make package` needs to build the .deb
#   install-deps.sh --with-web      also the browser build and its tests (`make web`)
# Options can be combined.
#   play:    compiler, CMake, SDL2 (+image, ttf, gfx, mixer for the sound effects), zlib (video pictures), nlohmann-json;
#            rsvg-convert (pictures are drawn as SVG and rasterised at build time), the Quicksand
#            font (the game's text) and Comfortaa (lettering inside the pictures);
#            xdg-utils (Help opens its page in the web browser)
#   tests:   GoogleTest and gmock, Google Benchmark, clang; Xvfb, xdotool, python3-xlib and
#            ImageMagick for the real-window tests; the X core fonts that SDL's error box needs
#            (a bare Xvfb has none, and the box then never shows); desktop-file-utils and appstream
#            to validate the menu entry and the metainfo
#   package: file (CPack uses it to find the programs whose libraries become Depends)
#   web:     emscripten with binaryen, and node-acorn for its JavaScript optimiser; dpkg-dev, which
#            `apt-get source` needs to unpack the libraries' Debian sources; Chromium, its driver
#            and python3-selenium to play the page in a headless browser
set -euo pipefail

play_pkgs=(build-essential cmake pkg-config libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev
           libsdl2-gfx-dev libsdl2-mixer-dev libx11-dev zlib1g-dev nlohmann-json3-dev librsvg2-bin fonts-comfortaa
           fonts-quicksand xdg-utils)
test_pkgs=(libgtest-dev libgmock-dev libbenchmark-dev clang xvfb xauth xdotool x11-utils
           python3-xlib imagemagick xfonts-base desktop-file-utils appstream openbox)
package_pkgs=(file)
web_pkgs=(emscripten binaryen node-acorn dpkg-dev chromium chromium-driver python3-selenium)

want=("${play_pkgs[@]}")
for arg in "$@"; do
  case $arg in
    --with-tests) want+=("${test_pkgs[@]}") ;;
    --with-package) want+=("${package_pkgs[@]}") ;;
    --with-web) want+=("${web_pkgs[@]}") ;;
    *) echo "install-deps.sh: unknown option '$arg' (use --with-tests, --with-package, --with-web)" >&2; exit 2 ;;
  esac
done

missing=()
for p in "${want[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
# The package manager's progress runs to hundreds of lines: it goes to a log, which is shown
# (its end) and kept only when something fails. sudo may still ask for a password on the terminal.
log=$(mktemp "${TMPDIR:-/tmp}/quibbet-clicker-install.XXXXXX.log")
if $sudo apt-get update -q >"$log" 2>&1 &&
   DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}" >>"$log" 2>&1; then
  rm -f "$log"
  echo "Installed."
else
  status=$?
  tail -n 15 "$log" >&2
  echo "install-deps.sh: installing the packages failed (status $status); the whole log is in $log" >&2
  exit 1
fi
