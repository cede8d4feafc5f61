#!/usr/bin/env bash
# Builds the whole project with AddressSanitizer and UndefinedBehaviorSanitizer
# (clang) into build-asan and runs every test there, then builds the
# receive-path fuzzer and runs it for about a minute on a seed corpus of the
# simulator's answers. Any finding (a failing test, a sanitizer report, a
# fuzzer crash, leak or time-out) fails the script.
#
# FUZZ_SECONDS overrides the fuzzing time (default 60).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

build=build-asan
fuzz_seconds=${FUZZ_SECONDS:-60}

# Sanitizer reports end the process with an error status, with a stack trace.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:strict_string_checks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

cmake -S . -B "$build" -G Ninja \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DVELMORA_SANITIZE=address,undefined \
  -DVELMORA_FUZZ=ON
cmake --build "$build" -j2
QT_QPA_PLATFORM=offscreen ctest --test-dir "$build" --output-on-failure -j2

# The fuzzer: seeds from the simulator, new inputs in a corpus folder of its own.
seeds="$build/fuzz/seeds"
corpus="$build/fuzz/corpus"
rm -rf "$seeds"
mkdir -p "$corpus"
"$build/fuzz/velmora-fuzz-seeds" "$seeds"
"$build/fuzz/velmora-fuzz-receive" \
  -max_total_time="$fuzz_seconds" -max_len=4100 -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
  -artifact_prefix="$build/fuzz/" "$corpus" "$seeds"
echo "sanitize.sh: tests and fuzzing found nothing"
