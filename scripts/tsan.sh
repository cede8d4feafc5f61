#!/usr/bin/env bash
# Builds the tests that run more than one thread with ThreadSanitizer and runs
# them. Qt and GLib are not instrumented: accesses made inside them are not
# checked (ignore_noninstrumented_modules); every access of our own is, and
# any report fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
tests=(app_tst_ThreadPack app_tst_MainWindow model_tst_DevInfo link_tst_SerialTransport link_tst_ConfigCommands cli_tst_MqttPublisher
       pages_tst_OnDemandCommands link_tst_LinkTrace)
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORA_SANITIZE=thread -DVELMORA_WERROR=ON
cmake --build build-tsan --target "${tests[@]}"
export QT_QPA_PLATFORM=offscreen
# A runtime folder of this run's own (the window's single-instance lock), as
# ctest gives each test.
runtime=$(mktemp -d)
trap 'rm -rf "$runtime"' EXIT
export XDG_RUNTIME_DIR=$runtime
# As under ctest: the tests' in-memory and fast simulated lines hand whole
# answers over at once, which the character-time check would refuse.
export VELMORA_UNPACED_LINE=1
# die_after_fork=0: the MQTT test starts its broker as a child process from a
# process that already runs threads; the child only runs the broker, and
# ThreadSanitizer would otherwise end the test at the fork.
export TSAN_OPTIONS="halt_on_error=1 exitcode=66 ignore_noninstrumented_modules=1 second_deadlock_stack=1 die_after_fork=0"
for t in "${tests[@]}"; do
  echo "== ThreadSanitizer: $t"
  (cd build-tsan/tests && ./"$t" -silent)
done
echo "ThreadSanitizer: ${#tests[@]} passed, 0 failed"
