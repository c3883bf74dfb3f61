#!/usr/bin/env bash
# Builds the threaded parts' tests with ThreadSanitizer into build-tsan/ and
# runs them; any race report fails the run:
# - the Auto-Job tests (the polling thread, the folder watcher that wakes it,
#   the hand-over, the serial reception);
# - the machine output writer's tests (its formatting workers and the batch
#   hand-back to the writing thread).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ludex-ccache}"
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$root}"
export CCACHE_NOHASHDIR=1
cmake -S "$root" -B "$root/build-tsan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS="-fsanitize=thread -O1" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread"
cmake --build "$root/build-tsan" -j "${LUDEX_BUILD_JOBS:-2}" --target test_autojob test_machines
export QT_QPA_PLATFORM=offscreen TSAN_OPTIONS="halt_on_error=1 exitcode=66"
# QProcess starts its programs through forkfd's own clone() call, which
# ThreadSanitizer does not intercept; after one such start it reports races in
# later, correctly locked code, naming a held mutex "already destroyed". Tests that start another program (python for .xls
# fixtures, socat for serial ports) therefore run in processes of their own.
spawning='AutoJobFixture.HeaderWorkbookXls*:PtyPair.*:SerialConversionTest.*'
"$root/build-tsan/bin/test_autojob" --gtest_filter="-$spawning"
for t in ${spawning//:/ }; do
  "$root/build-tsan/bin/test_autojob" --gtest_filter="$t"
done
"$root/build-tsan/bin/test_machines" --gtest_filter='MachineOutputWriter.*:MachinePasses.*'
