#!/usr/bin/env bash
# Gallery: the launcher's dialog in each of its 28 resource languages, as one
# contact sheet (default docs/gallery.png), on a Wine prefix and an Xvfb display of
# its own. Not part of the tests.
# Usage: tools/gallery/run.sh [OUT_PNG]
set -euo pipefail
cd "$(dirname "$0")/../.."
if [ "$(id -u)" -eq 0 ]; then tools/bootstrap.sh --extras; else sudo tools/bootstrap.sh --extras; fi
out="$(realpath -m "${1:-docs/gallery.png}")"
mkdir -p "$(dirname "$out")"

build="$PWD/build/tools"
cmake -S . -B "$build" -G Ninja --toolchain "$PWD/cmake/toolchain-mingw-i686.cmake" \
  -DCMAKE_BUILD_TYPE=MinSizeRel -DBENCH=ON -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" >/dev/null

wine_root="$build/wine"
trap 'tools/bench/winebox.sh stop "$wine_root"' EXIT
tools/bench/winebox.sh start "$wine_root"
python3 tools/gallery/gallery.py "$build" "$wine_root" "$out"
