#!/usr/bin/env bash
# Builds the whole project with AddressSanitizer and UndefinedBehaviorSanitizer
# (clang) into build-asan and runs every test there, then builds the
# fuzzers and runs each briefly on seeds of what the program reads and
# writes: the receive path for about a minute on the simulator's answers, the
# parameter-file reader for half a minute on a few .prt files, and the
# real-time log reader, the settings files, the password store and the
# command-line and mqtt options for 20 seconds each. Any finding (a failing
# test, a sanitizer report, a fuzzer crash, leak or time-out) fails the
# script. scripts/fuzz-long.sh fuzzes them all for longer.
#
# FUZZ_SECONDS, PRT_FUZZ_SECONDS and FILE_FUZZ_SECONDS override the fuzzing
# times (60, 30 and 20).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

build=build-asan
fuzz_seconds=${FUZZ_SECONDS:-60}
prt_fuzz_seconds=${PRT_FUZZ_SECONDS:-30}
file_fuzz_seconds=${FILE_FUZZ_SECONDS:-20}

# Sanitizer reports end the process with an error status, with a stack trace.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:strict_string_checks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

cmake -S . -B "$build" -G Ninja \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DVELMORA_SANITIZE=address,undefined \
  -DVELMORA_FUZZ=ON \
  -DVELMORA_WERROR=ON
cmake --build "$build" -j2
QT_QPA_PLATFORM=offscreen ctest --test-dir "$build" --output-on-failure -j2

# The fuzzers on their seeds (scripts/fuzz-common.sh): the receive path for
# about a minute, the parameter-file reader for half a minute, each file and
# option reader for FILE_FUZZ_SECONDS.
source scripts/fuzz-common.sh
fuzz_seeds "$build"
fuzz_run "$build" receive "$fuzz_seconds"
fuzz_run "$build" parameter-file "$prt_fuzz_seconds"
for target in log-reader settings password cli-options mqtt-options; do
  fuzz_run "$build" "$target" "$file_fuzz_seconds"
done
echo "sanitize.sh: tests and fuzzing found nothing"
