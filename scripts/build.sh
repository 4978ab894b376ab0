#!/usr/bin/env bash
# Configures and builds into build/ (or $PENNANT_BUILD_DIR) with nproc jobs (or
# $PENNANT_BUILD_JOBS). Extra arguments are ninja targets.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${PENNANT_BUILD_DIR:-$root/build}"
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
# The cache's keys hold paths relative to the repository root, and the working
# folder is not hashed into them, so a clone in another folder (CI's) finds
# what this one's builds left. The size fits the normal and sanitizer builds.
export CCACHE_BASEDIR="$root"
export CCACHE_NOHASHDIR=1
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-25G}"
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo ${PENNANT_CMAKE_ARGS:-}
fi
cmake --build "$build" --parallel "${PENNANT_BUILD_JOBS:-$(nproc)}" ${1:+--target "$@"}
