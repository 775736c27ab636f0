#!/usr/bin/env bash
# The gallery of the launcher's dialog. Its help text is usage() below.
set -euo pipefail
cd "$(dirname "$0")/../.."
. kit/command_line.sh

usage() { print_usage "${1:-2}" <<'EOF'
Gallery: the launcher's dialog in each of its resource languages, as one
contact sheet, in Wine prefixes and Xvfb displays of its own. Not part of the
tests.

Usage: tools/gallery/run.sh [OUT_PNG]

OUT_PNG is docs/gallery.png by default. SHOT_BOXES sets how many dialogs are
shot at a time (8).
EOF
}

case "${1:-}" in
  -h|--help) usage 0 ;;
  -*) echo "gallery: unknown option $1" >&2; usage ;;
esac
[ "$#" -le 1 ] || usage
out="$(realpath -m "${1:-docs/gallery.png}")"
mkdir -p "$(dirname "$out")"

build="$PWD/build/tools"
tools/bench/build-tools.sh "$build"

wine_root="$build/wine"
trap 'kit/preview/winebox.sh stop "$wine_root"' EXIT
kit/preview/winebox.sh start "$wine_root" --boxes "${SHOT_BOXES:-8}"
PYTHONPATH="$PWD" python3 -m tools.gallery.gallery "$build" "$wine_root" "$out"
