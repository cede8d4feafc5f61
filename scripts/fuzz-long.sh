#!/usr/bin/env bash
# Runs every fuzz target (scripts/fuzz-common.sh) for a given total time on
# the machine's cores and reports, per target and in total, the executions,
# the coverage reached (libFuzzer's cov: edges and ft: features), the inputs
# it added to its corpus and its findings. Corpora grow across runs in
# build-asan/fuzz/corpus; findings land in build-asan/fuzz/findings.
#
# usage: scripts/fuzz-long.sh [SECONDS [JOBS]]
#   SECONDS  total wall time (default 3600)
#   JOBS     targets fuzzed at once (default 2, one per core)
# Each target gets SECONDS x JOBS / targets of fuzzing. The build is the one
# of scripts/sanitize.sh (clang, AddressSanitizer and UBSan, -DVELMORA_FUZZ=ON);
# SKIP_BUILD=1 uses build-asan as it is. Exit status 1 when anything was found.
set -euo pipefail
cd "$(dirname "$0")/.."

total=${1:-3600}
jobs=${2:-2}
build=build-asan
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:strict_string_checks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

if [[ ${SKIP_BUILD:-0} != 1 ]]; then
  bash scripts/install-deps.sh
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DVELMORA_SANITIZE=address,undefined -DVELMORA_FUZZ=ON >/dev/null
  targets_to_build=(velmora-fuzz-seeds velmora-fuzz-file-seeds)
  source scripts/fuzz-common.sh
  for t in "${FUZZ_TARGETS[@]}"; do targets_to_build+=("velmora-fuzz-$t"); done
  cmake --build "$build" -j2 --target "${targets_to_build[@]}"
fi
source scripts/fuzz-common.sh

each=$(( total * jobs / ${#FUZZ_TARGETS[@]} ))
(( each >= 1 )) || each=1
echo "fuzz-long.sh: ${#FUZZ_TARGETS[@]} targets, $jobs at a time, ${each}s each"
fuzz_seeds "$build"
rm -f "$build"/fuzz/findings/* "$build"/fuzz/logs/*.log 2>/dev/null || true

# Runs the targets, at most $jobs at once; a target that finds something
# stops early, the others go on.
for target in "${FUZZ_TARGETS[@]}"; do
  while (( $(jobs -rp | wc -l) >= jobs )); do wait -n || true; done
  ( fuzz_run "$build" "$target" "$each" 2>/dev/null || true ) &
done
wait || true

# The report: libFuzzer's final statistics and its last status line per target.
stat() { grep -o "stat::$2: *[0-9]*" "$1" | tail -1 | grep -o '[0-9]*$' || echo 0; }
last() { grep -Eo "$2: *[0-9]+" "$1" | tail -1 | grep -Eo '[0-9]+$' || echo 0; }
printf '\n%-16s %14s %8s %8s %8s %9s\n' target executions exec/s cov ft findings
sum=0 found=0
for target in "${FUZZ_TARGETS[@]}"; do
  log=$build/fuzz/logs/$target.log
  [[ -f $log ]] || { printf '%-16s no run\n' "$target"; found=$((found + 1)); continue; }
  runs=$(stat "$log" number_of_executed_units)
  speed=$(stat "$log" average_exec_per_sec)
  findings=$(find "$build/fuzz/findings" -name "$target-*" | wc -l)
  printf '%-16s %14s %8s %8s %8s %9s\n' "$target" "$runs" "$speed" "$(last "$log" cov)" "$(last "$log" ft)" "$findings"
  sum=$((sum + runs))
  found=$((found + findings))
done
printf '%-16s %14s\n' total "$sum"
if (( found > 0 )); then
  echo "fuzz-long.sh: findings in $build/fuzz/findings:"
  ls -1 "$build/fuzz/findings"
  exit 1
fi
echo "fuzz-long.sh: nothing found"
