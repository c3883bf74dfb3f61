#!/usr/bin/env bash
# Configures and builds into build/ (ccache keeps its cache outside the clone):
# everything, or only the targets named (scripts/build.sh ludex).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ludex-ccache}"
# Paths relative to the clone, so every clone and work tree shares the cache.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$root}"
export CCACHE_NOHASHDIR=1
jobs="${LUDEX_BUILD_JOBS:-$(nproc)}"
# LUDEX_DEBUG_INFO=-g1 (as .ci/run sets it) compiles line tables only.
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DLUDEX_DEBUG_INFO="${LUDEX_DEBUG_INFO:--g}"
if [ "$#" -gt 0 ]; then
  cmake --build "$root/build" -j "$jobs" --target "$@"
else
  cmake --build "$root/build" -j "$jobs"
fi
