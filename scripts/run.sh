#!/usr/bin/env bash
# Installs what is missing, builds, and starts Chengsui on its supplied SQLite database.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bash "$here/scripts/install-deps.sh"
bash "$here/scripts/build.sh" -DCHENGSUI_TESTS=OFF -DCHENGSUI_BENCH=OFF
build=${CHENGSUI_BUILD_DIR:-$here/build}
cd "$build"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "Chengsui: no display found (DISPLAY is not set). Starting on a virtual X display;"
  echo "to see and use the windows, run this command from a desktop session."
  exec xvfb-run -a -s "-screen 0 1600x1000x24" ./Chengsui
fi
exec ./Chengsui
