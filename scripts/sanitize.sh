#!/usr/bin/env bash
# Builds every test program with the address and undefined-behaviour
# sanitizers (GCC) into a build of its own, build-asan/, and runs the whole
# suite there through ctest: any report ends its test with a failure.
#   scripts/sanitize.sh                 build, then run every test
#   scripts/sanitize.sh -R ImportDialog build, then run the tests ctest picks
# LUDEX_BUILD_JOBS sets the build's job count (default 2), LUDEX_TEST_JOBS
# how many tests run at once (default 2); LUDEX_SANITIZE_TARGETS builds only
# the targets named (then pick their tests with -R). Leak reports are off:
# Qt and fontconfig keep caches to the end of the process.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="$root/build-asan"
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ludex-ccache}"
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$root}"
export CCACHE_NOHASHDIR=1
# The build runs some of its own programs (fonts, pictures, golden files):
# they are sanitized too.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}"
# Reports from inside the libraries we use are listed in ubsan.supp.
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1:suppressions=$root/scripts/ubsan.supp}"

flags="-fsanitize=address,undefined -fno-omit-frame-pointer"
cmake -S "$root" -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g -DNDEBUG" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g -DNDEBUG" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null

# Every program the tests run (test programs, golden writers, the vectorizer)
# and the program folder's files; not the benchmarks nor the program itself.
mapfile -t targets < <(ninja -C "$out" -t targets all | sed -n 's|^bin/\([^/:]*\): CXX_EXECUTABLE_LINKER.*|\1|p' |
                       grep -v -e '^bench_' -e '_benchmark$' -e '^ludex$')
targets+=(ludex-vectorize language_files engraving_fonts label_pictures program_icons)
if [ -n "${LUDEX_SANITIZE_TARGETS:-}" ]; then
  read -r -a targets <<<"$LUDEX_SANITIZE_TARGETS"
fi
start=$(date +%s)
cmake --build "$out" -j "${LUDEX_BUILD_JOBS:-2}" --target "${targets[@]}"
built=$(date +%s)

cd "$out"
rc=0
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "${LUDEX_TEST_JOBS:-2}" "$@" || rc=$?
end=$(date +%s)
echo "sanitize: ${#targets[@]} targets, build $((built - start)) s, tests $((end - built)) s"
exit $rc
