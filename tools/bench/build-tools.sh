#!/usr/bin/env bash
# Installs what the benchmark, the gallery and the preview need and builds the
# launcher, the checker and their helpers (MinSizeRel, no tests) into BUILD_DIR.
# Usage: tools/bench/build-tools.sh BUILD_DIR   (progress and errors on stderr)
set -euo pipefail
build="$1"
cd "$(dirname "$0")/../.."
{
  if [ "$(id -u)" -eq 0 ]; then tools/bootstrap.sh --extras; else sudo tools/bootstrap.sh --extras; fi
  cmake -S . -B "$build" -G Ninja --toolchain "$PWD/cmake/toolchain-mingw-i686.cmake" \
    -DCMAKE_BUILD_TYPE=MinSizeRel -DBENCH=ON -DBUILD_TESTING=OFF >/dev/null
  cmake --build "$build" >/dev/null
} >&2
