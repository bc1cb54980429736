#!/usr/bin/env bash
# Builds the libraries the browser version links (SDL2, SDL2_image, SDL2_ttf with freetype,
# SDL2_mixer, SDL2_gfx, zlib) for emscripten from Debian's own source packages, once, into a
# cache outside the build folder, and prints the prefix they are installed in.
#   build-web-libs.sh            the prefix (built first when the cache has none for these versions)
#   build-web-libs.sh --refresh  reads Debian's source lists again before choosing the versions
# The cache: ${QC_WEB_LIBS_CACHE:-${XDG_CACHE_HOME:-~/.cache}/quibbet-clicker/web-libs}/<key>, the key
# made from the source packages' versions, this script and emcc's version, so any change of them
# builds a new prefix and a later run with the same ones reuses it. A prefix is built under a
# temporary name and renamed only when whole, under a lock: a half-built cache is never taken as done.
# The sources come through `apt-get source` with a deb-src list of our own in the cache; the
# machine's apt sources are read (for the archive's address and key) and never changed.
set -euo pipefail

script=$(readlink -f "${BASH_SOURCE[0]}")
cache=${QC_WEB_LIBS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/quibbet-clicker/web-libs}
apt_dir=$cache/apt
sources=(libsdl2 libsdl2-image libsdl2-ttf libsdl2-mixer libsdl2-gfx freetype zlib)
lists_max_age_days=7
refresh=0
for arg in "$@"; do
  case $arg in
    --refresh) refresh=1 ;;
    *) echo "build-web-libs.sh: unknown option '$arg' (use --refresh)" >&2; exit 2 ;;
  esac
done

say() { echo "build-web-libs: $*" >&2; }
fail() { say "$*"; exit 1; }

for tool in emcc emcmake emar apt-get dpkg-source; do
  command -v "$tool" >/dev/null || fail "'$tool' is missing: run tools/install-deps.sh --with-web"
done
# emscripten's JavaScript optimiser needs Debian's acorn, which a node not Debian's own does not find.
export NODE_PATH=${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs

# Our deb-src list: every deb entry of the machine's sources, as deb-src, with the same address,
# suites and key. Reads the deb822 file, or the one-line list where there is no deb822 file.
write_source_list() {
  local out=$apt_dir/sources/deb-src.sources
  mkdir -p "$apt_dir/sources" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    sed -n -e 's/^Types:.*/Types: deb-src/p' -e '/^\(URIs\|Suites\|Components\|Signed-By\):/p' -e 's/^$//p' \
      /etc/apt/sources.list.d/debian.sources >"$out.tmp"
  elif [ -f /etc/apt/sources.list ]; then
    awk '$1 == "deb" { n = 2; opts = ""; if ($2 ~ /^\[/) { opts = $2; n = 3 }
                       key = opts; sub(/.*signed-by=/, "", key); sub(/[] ].*/, "", key)
                       printf "Types: deb-src\nURIs: %s\nSuites: %s\nComponents:", $n, $(n + 1)
                       for (i = n + 2; i <= NF; i++) printf " %s", $i
                       printf "\n"; if (opts ~ /signed-by=/) printf "Signed-By: %s\n", key
                       printf "\n" }' /etc/apt/sources.list >"$out.tmp"
  else
    fail "no apt sources found in /etc/apt to take Debian's archive from"
  fi
  grep -q '^URIs:' "$out.tmp" || fail "no Debian archive in the machine's apt sources"
  mv "$out.tmp" "$out"
}

apt_options=(-o Dir::Etc::SourceList=/dev/null -o "Dir::Etc::SourceParts=$apt_dir/sources"
             -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache" -q)

update_lists() {
  write_source_list
  say "reading Debian's source lists"
  apt-get "${apt_options[@]}" update >"$apt_dir/update.log" 2>&1 ||
    { tail -n 5 "$apt_dir/update.log" >&2; fail "reading Debian's source lists failed (log: $apt_dir/update.log)"; }
  touch "$apt_dir/lists/.updated"
}

# The source packages' .dsc names (name_version.dsc), one a line: what the key is made of.
source_versions() {
  apt-get "${apt_options[@]}" source --print-uris "${sources[@]}" 2>/dev/null |
    sed -n "s/^'[^']*' \([^ ]*\.dsc\) .*/\1/p" | sort
}

mkdir -p "$cache"
exec 9>"$cache/.lock"
flock 9
if [ $refresh = 1 ] || [ ! -f "$apt_dir/lists/.updated" ] ||
   [ -n "$(find "$apt_dir/lists/.updated" -mtime +$lists_max_age_days)" ]; then
  update_lists
fi
versions=$(source_versions)
[ "$(echo "$versions" | grep -c .)" = ${#sources[@]} ] ||
  fail "Debian's source lists lack some of ${sources[*]}: found only: $(echo $versions)"
key=$( { echo "$versions"; sha256sum <"$script"; emcc --version | head -n 1; } | sha256sum | cut -c1-16)
prefix=$cache/$key
if [ -f "$prefix/.complete" ]; then
  echo "$prefix"
  exit 0
fi

rm -rf "$cache"/.building.*  # left by a run that was stopped: the lock says none is under way
work=$(mktemp -d "$cache/.building.XXXXXX")
trap 'rm -rf "$work"' EXIT
stage=$work/prefix
log=$cache/build.log
: >"$log"
started=$SECONDS

# Downloads (kept beside the prefixes, named by version, so a rebuild needs no network) and unpacks.
fetch_sources() {
  local downloads=$cache/downloads
  mkdir -p "$downloads" "$work/src"
  (cd "$downloads" && apt-get "${apt_options[@]}" source --download-only "${sources[@]}" >>"$log" 2>&1) ||
    { tail -n 5 "$log" >&2; fail "downloading the sources failed (log: $log)"; }
  local dsc
  for dsc in $versions; do
    dpkg-source --no-check -x "$downloads/$dsc" "$work/src/${dsc%%_*}" >>"$log" 2>&1 ||
      fail "unpacking $dsc failed (log: $log)"
  done
}

# The game's own code generation (CMakeLists.txt): WebAssembly's vectors for the pixel loops, its
# memory.copy for the rows SDL copies (emscripten's memcpy hands each of 512 bytes and more to JavaScript).
wasm_flags="-msimd128 -mbulk-memory"

cmake_lib() {
  local name=$1; shift
  local t=$SECONDS
  emcmake cmake -S "$work/src/$name" -B "$work/build/$name" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_C_FLAGS="$wasm_flags" -DCMAKE_CXX_FLAGS="$wasm_flags" \
    -DCMAKE_INSTALL_PREFIX="$stage" -DCMAKE_PREFIX_PATH="$stage" -DCMAKE_FIND_ROOT_PATH="$stage" \
    -DBUILD_SHARED_LIBS=OFF "$@" >>"$log" 2>&1 &&
    cmake --build "$work/build/$name" -j "$(nproc)" >>"$log" 2>&1 &&
    cmake --install "$work/build/$name" >>"$log" 2>&1 ||
    { tail -n 20 "$log" >&2; fail "building $name failed (log: $log)"; }
  say "$name built in $((SECONDS - t)) s"
}

# A library built from its C files alone: zlib (Debian's source lacks a file its CMake names) and
# SDL2_gfx (autotools only). c_lib SOURCE LIBRARY INCLUDE_DIR "HEADER..." FILE... (FILE without its .c).
c_lib() {
  local name=$1 lib=$2 incdir=$3 headers=$4; shift 4
  local dir=$work/src/$name out=$work/build/$name t=$SECONDS f
  mkdir -p "$out" "$stage/$incdir" "$stage/lib"
  for f in "$@"; do
    emcc -O3 $wasm_flags ${c_flags:-} -I"$stage/include/SDL2" -c "$dir/$f.c" -o "$out/$f.o" >>"$log" 2>&1 ||
      fail "compiling $name's $f.c failed (log: $log)"
  done
  for f in $headers; do cp "$dir/$f" "$stage/$incdir/"; done
  emar rcs "$stage/lib/$lib.a" "$out"/*.o
  say "$name built in $((SECONDS - t)) s"
}

say "building the browser's libraries into $prefix (a few minutes, once; log: $log)"
fetch_sources
c_flags=-DHAVE_UNISTD_H c_lib zlib libz include "zlib.h zconf.h" adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast inflate \
  inftrees trees uncompr zutil
cmake_lib libsdl2 -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF
# freetype on our zlib: its own copy would define zlib's functions a second time.
cmake_lib freetype -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
  -DFT_DISABLE_BROTLI=ON -DFT_REQUIRE_ZLIB=ON
cmake_lib libsdl2-ttf -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF -DSDL2TTF_SAMPLES=OFF
cmake_lib libsdl2-image -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_SAMPLES=OFF \
  -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_JPG=OFF
cmake_lib libsdl2-mixer -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_OPUS=OFF \
  -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MP3=OFF -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_VORBIS=OFF
c_lib libsdl2-gfx libSDL2_gfx include/SDL2 \
  "SDL2_framerate.h SDL2_gfxPrimitives.h SDL2_imageFilter.h SDL2_rotozoom.h" SDL2_framerate SDL2_gfxPrimitives SDL2_imageFilter SDL2_rotozoom
echo "$versions" >"$stage/versions.txt"
touch "$stage/.complete"
rm -rf "$prefix"
mv "$stage" "$prefix"
say "built in $((SECONDS - started)) s"
echo "$prefix"
