#!/usr/bin/env bash
# Installs what is missing, builds and runs every test. Non-zero on any failure.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/deps.sh"
# No folder of src/ includes one its library does not link, and none in a circle.
python3 "$root/scripts/check_include_layers.py" "$root" >/dev/null || python3 "$root/scripts/check_include_layers.py" "$root"
"$root/scripts/build.sh"
cd "$root/build"
# The fuzz build (scripts/fuzz.sh) compiles with clang, which cannot take
# every header as the normal build does: it is configured here as fuzz.sh
# configures it and its sources are compiled (syntax only) with its own
# commands, so that it does not break unseen.
if command -v clang++ >/dev/null; then
  CC=clang CXX=clang++ cmake -S "$root" -B "$root/build-fuzz" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DLUDEX_FUZZ=ON -DLUDEX_BUILD_TESTS=OFF >/dev/null
  "$root/scripts/fuzz_compile_check.py" "$root" "$root/build-fuzz"
fi
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$(nproc)"
