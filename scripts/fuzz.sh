#!/usr/bin/env bash
# Builds the fuzz targets (tests/fuzz) in a clang build of their own,
# build-fuzz/, with libFuzzer, ASan and UBSan, and runs each for a given time.
#   scripts/fuzz.sh [seconds per target] [target ...]     (default: 600 s, all)
# LUDEX_BUILD_JOBS sets the build's job count (default 2); LUDEX_FUZZ_PARALLEL
# how many targets run at once (default 1). Findings are kept as
# build-fuzz/findings/<target>/crash-*; a summary line per target gives its
# executions, peak memory and the result.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-600}"
shift || true
all=(fuzz_job_file fuzz_trailing_blocks fuzz_layout_file fuzz_symbol_file fuzz_material_file fuzz_ini_file
     fuzz_qv2_font fuzz_zvf_font fuzz_hpgl_plot fuzz_foreign_job fuzz_pdf_read fuzz_pdf_render fuzz_pdf_path_elements
     fuzz_hpgl_import fuzz_wmf_vectors fuzz_wmf_picture fuzz_dxf_import fuzz_logo_font fuzz_engraving_data
     fuzz_autojob_script fuzz_control_lines fuzz_workbook_reader fuzz_pcx_image fuzz_cab_import)
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=("${all[@]}")
out="$root/build-fuzz"

export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ludex-ccache}"
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$root}"
export CCACHE_NOHASHDIR=1
CC=clang CXX=clang++ cmake -S "$root" -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DLUDEX_FUZZ=ON -DLUDEX_BUILD_TESTS=OFF >/dev/null
cmake --build "$out" -j "${LUDEX_BUILD_JOBS:-2}" --target "${targets[@]}"

# Seeds that come from files rather than from the targets' own writers.
mkdir -p "$out/seeds/jobfiles" "$out/seeds/pdf"
cp "$root"/tests/data/jobfiles/*.qxf "$out/seeds/jobfiles/"
for ps in "$root"/tests/data/pdf/*.ps; do
  pdf="$out/seeds/pdf/$(basename "${ps%.ps}").pdf"
  [ -s "$pdf" ] || ps2pdf "$ps" "$pdf" 2>/dev/null || true
done

scratch="$(mktemp -d "${XDG_RUNTIME_DIR:-/dev/shm}/ludex-fuzz.XXXXXX" 2>/dev/null || mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

run_one() {
  local t="$1"
  local corpus="$out/corpus/$t" seeds="$out/seeds/$t" findings="$out/findings/$t" log="$out/logs/$t.log"
  mkdir -p "$corpus" "$seeds" "$findings" "$out/logs"
  local extra=()
  case "$t" in
    fuzz_job_file|fuzz_layout_file) extra=("$out/seeds/jobfiles") ;;
    fuzz_pdf_*) extra=("$out/seeds/pdf") ;;
    fuzz_wmf_*) extra=("$root/tests/data/wmf") ;;
  esac
  local rc=0
  ( cd "$findings" &&
    TMPDIR="$scratch" QT_QPA_PLATFORM=offscreen LUDEX_FUZZ_SEED_DIR="$seeds" \
    ASAN_OPTIONS="detect_leaks=0:allocator_may_return_null=1:${ASAN_OPTIONS:-}" \
    UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
    "$out/bin/$t" -max_total_time="$seconds" -rss_limit_mb=2048 -malloc_limit_mb=2048 -timeout=30 \
      -print_final_stats=1 "$corpus" "$seeds" "${extra[@]}" ) >"$log" 2>&1 || rc=$?
  local runs rss
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' | tail -n 1)
  rss=$(grep -o 'stat::peak_rss_mb: *[0-9]*' "$log" | grep -o '[0-9]*$' | tail -n 1)
  if [ "$rc" -eq 0 ]; then
    echo "$t: ${runs:-?} executions in ${seconds} s, peak ${rss:-?} MB, no finding"
  else
    echo "$t: FINDING after ${runs:-?} executions (exit $rc), see $log and $findings"
  fi
}

pids=()
for t in "${targets[@]}"; do
  run_one "$t" &
  pids+=($!)
  if [ ${#pids[@]} -ge "${LUDEX_FUZZ_PARALLEL:-1}" ]; then
    wait "${pids[0]}" || true
    pids=("${pids[@]:1}")
  fi
done
for p in "${pids[@]}"; do wait "$p" || true; done
