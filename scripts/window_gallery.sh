#!/usr/bin/env bash
# Opens every window and dialog of the program through its command, in German
# and in English, under Xvfb at 1600 x 1000 with fresh settings and data
# folders, and saves a PNG of each into the folder given (de/ and en/); the
# text windows also in all eight languages (english/ ... danish/).
# Usage: scripts/window_gallery.sh OUTPUT_FOLDER
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="${1:?usage: $0 OUTPUT_FOLDER}"
mkdir -p "$out"
out="$(cd "$out" && pwd)"
"$root/scripts/build.sh" test_shell_ui
fresh="$(mktemp -d)"
trap 'rm -rf "$fresh"' EXIT
mkdir -p "$fresh/config" "$fresh/data"
export LUDEX_CONFIG_DIR="$fresh/config" LUDEX_DATA_DIR="$fresh/data" LUDEX_GALLERY_DIR="$out"
export QT_QPA_PLATFORM=xcb
# The test still reports the faults it sees; the pictures are written either way.
status=0
xvfb-run -a -s "-screen 0 1600x1000x24" \
  "$root/build/bin/test_shell_ui" --gtest_filter='BothLanguages/WindowGallery.*:EightLanguages/TextWindowsGallery.*' || status=$?
echo "Pictures in $out/de, $out/en and one folder per language"
exit "$status"
