#!/usr/bin/env bash
# Installs what the benchmark and the gallery need and builds the
# launcher, the checker and their helpers (MinSizeRel, no tests) into BUILD_DIR.
# Usage: tools/bench/build-tools.sh BUILD_DIR   (progress and errors on stderr)
set -euo pipefail
build="$1"
cd "$(dirname "$0")/../.."
. kit/programs.sh
{
  # A first run installs and builds for a minute or more: say so, and show the steps.
  bootstrap tools/bootstrap.sh --extras
  [ -f "$build/build.ninja" ] || echo "build-tools: building the launcher, the checker and their helpers into $build (once)..."
  cmake -S . -B "$build" -G Ninja --toolchain "$PWD/cmake/toolchain-mingw-i686.cmake" \
    -DCMAKE_BUILD_TYPE=MinSizeRel -DBENCH=ON -DBUILD_TESTING=OFF >/dev/null
  cmake --build "$build"
} >&2
