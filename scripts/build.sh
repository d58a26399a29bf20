#!/usr/bin/env bash
# Configures and builds into build/ (or $CHENGSUI_BUILD_DIR): both programs, the supplied
# database, the tests and the benchmarks.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${CHENGSUI_BUILD_DIR:-$here/build}
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
cmake --build "$build" --parallel "$(nproc)"
