#!/usr/bin/env bash
# Builds the whole project with AddressSanitizer and UndefinedBehaviorSanitizer
# (clang) into build-asan and runs every test there, then builds the
# receive-path fuzzer and runs it for about a minute on a seed corpus of the
# simulator's answers, then the parameter-file fuzzer for half a minute on a
# few .prt files. Any finding (a failing test, a sanitizer report, a fuzzer
# crash, leak or time-out) fails the script.
#
# FUZZ_SECONDS and PRT_FUZZ_SECONDS override the fuzzing times (60 and 30).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

build=build-asan
fuzz_seconds=${FUZZ_SECONDS:-60}
prt_fuzz_seconds=${PRT_FUZZ_SECONDS:-30}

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

# The parameter-file reader: a header and lines as the program writes them,
# a value beyond its field, a malformed line.
prt_seeds="$build/fuzz/prt-seeds"
prt_corpus="$build/fuzz/prt-corpus"
rm -rf "$prt_seeds"
mkdir -p "$prt_seeds" "$prt_corpus"
printf '\xef\xbb\xbfNo.,Value,Unit,Minimum,Maximum,Name\r\n001,1.000,,1.000,2.000,RS485 address\r\n011,16.000,,1.000,256.000,Battery node number\r\n013,0.250,mOhm,0.000,0.000,Sampling resistance\r\n051,-5.000,C,0.000,0.000,x\r\n185,1.000,,0.000,0.000,Enable DFET\r\n' >"$prt_seeds/written.prt"
printf 'h\n030,70000\n' >"$prt_seeds/too-big.prt"
printf 'h\r011,abc\r\n255,1\n-1,2\n' >"$prt_seeds/malformed.prt"
"$build/fuzz/velmora-fuzz-parameter-file" \
  -max_total_time="$prt_fuzz_seconds" -max_len=4096 -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
  -artifact_prefix="$build/fuzz/prt-" "$prt_corpus" "$prt_seeds"
echo "sanitize.sh: tests and fuzzing found nothing"
