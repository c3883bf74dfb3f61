#!/usr/bin/env bash
# Installs what is missing, builds and runs every test. Non-zero on any failure.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/deps.sh"
"$root/scripts/build.sh"
cd "$root/build"
# The fuzz build (scripts/fuzz.sh) compiles with clang, which cannot take
# every header as the normal build does: the sources that include qpdf's
# headers are checked here with its flags, so that it does not break unseen.
if command -v clang++ >/dev/null; then
  "$root/scripts/fuzz_compile_check.py" "$root" "$root/build"
fi
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$(nproc)"
