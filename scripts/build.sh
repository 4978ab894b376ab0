#!/usr/bin/env bash
# Configures and builds into build/ (or $PENNANT_BUILD_DIR). Extra arguments are ninja targets.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${PENNANT_BUILD_DIR:-$root/build}"
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo ${PENNANT_CMAKE_ARGS:-}
fi
cmake --build "$build" --parallel "$(nproc)" ${1:+--target "$@"}
