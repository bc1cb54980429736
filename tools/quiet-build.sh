#!/usr/bin/env bash
# Builds one preset with a short progress line instead of the compiler's hundreds:
#   quiet-build.sh PRESET [JOBS]
# The whole output is kept in build/PRESET.log. A failed build shows the log's errors and
# fails; compiler warnings are counted on a line of their own (the code builds without any,
# so one is news for a developer). An up-to-date build prints nothing.
set -uo pipefail
shopt -s extglob
cd "$(dirname "$0")/.."

preset=${1:?usage: quiet-build.sh PRESET [JOBS]}
jobs=${2:-$(nproc)}
mkdir -p build
log=build/$preset.log

if ! cmake --preset "$preset" >"$log" 2>&1; then
  tail -n 30 "$log" >&2
  echo "quiet-build.sh: configuring the $preset build failed; the whole output is in $log" >&2
  exit 1
fi

# The progress line: rewritten in place on a terminal, a line at each quarter elsewhere.
progress() {
  local tty=0 said=-1 pct
  [ -t 1 ] && tty=1
  while IFS= read -r line; do
    line=${line//$'\e['*([0-9;])m/}
    printf '%s\n' "$line" >>"$log"
    [[ $line =~ ^\[\ *([0-9]+)%\]\ (Building|Generating|Linking) ]] || continue
    pct=${BASH_REMATCH[1]}
    if [ "$said" -lt 0 ]; then
      [ $tty = 1 ] || echo "Building the game..."
      said=0
    fi
    if [ $tty = 1 ]; then
      printf '\rBuilding the game: %3d%%' "$pct"
    elif [ $((pct / 25)) -gt $((said / 25)) ]; then
      echo "  $pct%"
    fi
    said=$pct
  done
  [ $tty = 1 ] && [ "$said" -ge 0 ] && printf '\rBuilding the game: done.\n'
  return 0
}

# The build is a make of its own: what an outer make passes down (its jobserver, its flags, the
# MAKE_TERMOUT that tells CMake to colour its lines) would only make the inner one warn about
# "-j forced in submake" and colour the lines the progress reads. The colours are dropped anyway,
# for a CLICOLOR_FORCE of the player's own.
env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL -u MAKEOVERRIDES -u MAKE_TERMOUT -u MAKE_TERMERR \
  cmake --build --preset "$preset" -j "$jobs" 2>&1 | progress
status=${PIPESTATUS[0]}
if [ "$status" -ne 0 ]; then
  grep -E -A5 'error|Error' "$log" | head -n 40 >&2
  echo "quiet-build.sh: the $preset build failed; the whole output is in $log" >&2
  exit "$status"
fi
# The compiler's own warnings only ("file:line:col: warning:", or the driver's "cc1plus: warning:"),
# not make's notes, which say "make[1]: warning:".
warnings=$(grep -cE '^([^ :]+(:[0-9]+)+|cc1|cc1plus|gcc|g\+\+|cc|c\+\+|clang|clang\+\+): warning: ' "$log")
if [ "$warnings" -gt 0 ]; then
  echo "quiet-build.sh: the compiler warned $warnings times; see $log" >&2
fi
exit 0
