#!/usr/bin/env bash
# Installs what is missing, builds everything and runs all tests without a display.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bash "$here/scripts/install-deps.sh"
bash "$here/scripts/build.sh" -DCHENGSUI_TESTS=ON -DCHENGSUI_BENCH=ON
build=${CHENGSUI_BUILD_DIR:-$here/build}
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$build" --output-on-failure --parallel "$(nproc)"
