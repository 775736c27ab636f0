#!/usr/bin/env bash
# Gallery: the launcher's dialog in each of its resource languages, as one
# contact sheet (default docs/gallery.png), in Wine prefixes and Xvfb displays of
# its own. Not part of the tests.
# Usage: tools/gallery/run.sh [OUT_PNG]
set -euo pipefail
cd "$(dirname "$0")/../.."
out="$(realpath -m "${1:-docs/gallery.png}")"
mkdir -p "$(dirname "$out")"

build="$PWD/build/tools"
tools/bench/build-tools.sh "$build"

wine_root="$build/wine"
trap 'kit/preview/winebox.sh stop "$wine_root"' EXIT
kit/preview/winebox.sh start "$wine_root" --boxes "${SHOT_BOXES:-8}"
PYTHONPATH="$PWD" python3 -m tools.gallery.gallery "$build" "$wine_root" "$out"
