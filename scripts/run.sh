#!/usr/bin/env bash
# Installs what is missing, builds the program (not the tests) and starts it.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/deps.sh"
"$root/scripts/build.sh" ludex
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "No display: set DISPLAY (for example run under 'xvfb-run scripts/run.sh') to start the program." >&2
  exit 1
fi
exec "$root/build/bin/ludex" "$@"
