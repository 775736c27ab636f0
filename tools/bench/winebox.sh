#!/usr/bin/env bash
# Wine prefixes and Xvfb displays of their own for the benchmark, the gallery and
# the preview, apart from the test tree's: boxes of one prefix and one display
# each, so that dialogs in different boxes can be shown side by side.
# Usage: winebox.sh start ROOT [ARCH [BOXES [BASE]]]
#            makes the box ROOT (ROOT/prefix, of ARCH: win32, the default, or
#            win64, created once, or a copy of the prefix BASE) and BOXES-1 more,
#            ROOT/box-2 ... (copies of ROOT/prefix), and starts a display for each
#            box; prints nothing
#        winebox.sh stop ROOT
#            stops the wineserver and the display of every box of ROOT
# A box's display number is in BOX/display, its Xvfb process in BOX/xvfb.pid.
set -euo pipefail
action="$1"
root="$2"
arch="${3:-win32}"
count="${4:-1}"
base="${5:-}"
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
. "$(dirname "$0")/../wine_helpers.sh"

# The box folders of ROOT, the first one ROOT itself.
list_boxes() {
  echo "$root"
  for box in "$root"/box-*; do
    [ -d "$box" ] && echo "$box"
  done
  return 0
}

case "$action" in
start)
  mkdir -p "$root"
  if [ -n "$base" ] && [ ! -f "$root/prefix/.ready" ]; then
    clone_prefix "$base" "$root/prefix"
    touch "$root/prefix/.ready"
  fi
  create_prefix "$root/prefix" "$arch"
  # A white root window behind the gallery's shots.
  start_display "$root" -wr
  for n in $(seq 2 "$count"); do
    box="$root/box-$n"
    if [ ! -f "$box/prefix/.ready" ]; then
      clone_prefix "$root/prefix" "$box/prefix"
      touch "$box/prefix/.ready"
    fi
    start_display "$box" -wr
  done
  ;;
stop)
  list_boxes | while IFS= read -r box; do
    [ -d "$box/prefix" ] && WINEPREFIX="$box/prefix" wineserver -k 2>/dev/null || true
    stop_display "$box"
  done
  ;;
*)
  echo "usage: winebox.sh start ROOT [ARCH [BOXES [BASE]]] | stop ROOT" >&2
  exit 2
  ;;
esac
