#!/usr/bin/env bash
# Runs the loaders' fuzz targets (fuzz/fuzz_save.cpp, one per save file with
# seeds in fuzz/corpus/<name>/, and fuzz/fuzz_import.cpp, the import of a
# whole game file, with seeds in fuzz/import-corpus/), building the `fuzz` preset first when
# needed, and prints each target's figures.
#   tools/fuzz.sh --runs N [target...]      N inputs each (`make test`)
#   tools/fuzz.sh --seconds S [target...]   S seconds each (`make soak`: 600)
# Each target starts from its seeds in fuzz/corpus/<target>/ and replays the
# inputs that once failed in fuzz/regressions/<target>/; new inputs go to a
# scratch folder, never into the repository. A failing input is saved under
# build/fuzz/failures/: copy it into fuzz/regressions/<target>/ once fixed.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
limit=(-runs=3000)
targets=()
while [ $# -gt 0 ]; do
  case $1 in
    --runs) limit=(-runs="$2"); shift 2 ;;
    --seconds) limit=(-max_total_time="$2"); shift 2 ;;
    -*) echo "fuzz.sh: unknown option $1" >&2; exit 2 ;;
    *) targets+=("$1"); shift ;;
  esac
done
if [ ${#targets[@]} -eq 0 ]; then
  for d in "$root"/fuzz/corpus/*/; do targets+=("$(basename "$d")"); done
  targets+=(import)  # the import of a whole game file: its seeds in fuzz/import-corpus/
fi

build=$root/build/fuzz
jobs=${JOBS:-2}
[ "$jobs" -gt 2 ] && jobs=2
if ! (cd "$root" && cmake --preset fuzz >"$build.configure.log" 2>&1 &&
      cmake --build --preset fuzz -j "$jobs" >"$build.build.log" 2>&1); then
  echo "fuzz.sh: building the fuzz preset failed; see $build.configure.log and $build.build.log" >&2
  tail -20 "$build.build.log" >&2
  exit 1
fi

scratch=$(mktemp -d /tmp/qc-fuzz-corpus-XXXXXX)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$build/failures"
passed=0 failed=0
for t in "${targets[@]}"; do
  bin=$build/fuzz_$t
  seeds=$root/fuzz/corpus/$t
  [ "$t" = import ] && seeds=$root/fuzz/import-corpus
  regressions=$root/fuzz/regressions/$t
  mkdir -p "$scratch/$t"
  dirs=("$scratch/$t" "$seeds")
  [ -d "$regressions" ] && dirs+=("$regressions")
  log=$build/fuzz_$t.log
  start=$(date +%s)
  # Per input: 10 s before it counts as a hang, 2 GB before it counts as a memory blow-up.
  "$bin" "${limit[@]}" -timeout=10 -rss_limit_mb=2048 -max_len=262144 -print_final_stats=1 \
    -artifact_prefix="$build/failures/${t}-" "${dirs[@]}" >"$log" 2>&1
  rc=$?
  secs=$(( $(date +%s) - start ))
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1)
  if [ $rc -eq 0 ]; then
    passed=$((passed + 1))
    echo "fuzz $t: passed, ${runs:-?} inputs in ${secs} s (${cov:-cov: ?}, corpus $(ls "$scratch/$t" "$seeds" | wc -l) files)"
  else
    failed=$((failed + 1))
    echo "fuzz $t: FAILED after ${runs:-?} inputs in ${secs} s (exit $rc); log: $log"
    grep -E "ERROR|SUMMARY|error that|wrote in|Test unit written" "$log" | head -10
  fi
done
echo "fuzz: ${#targets[@]} targets, $passed passed, $failed failed"
[ $failed -eq 0 ]
