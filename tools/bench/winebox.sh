#!/usr/bin/env bash
# A Wine prefix (32-bit, created once) and an Xvfb display of its own for the
# benchmark and the gallery, apart from the test tree's.
# Usage: winebox.sh start ROOT   creates ROOT/prefix if needed, starts Xvfb and the
#                                prefix's wineserver; prints nothing
#        winebox.sh stop ROOT    stops that wineserver and that Xvfb
# ROOT/display holds the display number, ROOT/xvfb.pid the Xvfb process.
set -euo pipefail
action="$1"
root="$2"
export WINEPREFIX="$root/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
. "$(dirname "$0")/../wine_helpers.sh"

case "$action" in
start)
  mkdir -p "$root"
  create_prefix "$WINEPREFIX" win32
  # A white root window behind the gallery's shots.
  start_display "$root" -wr
  ;;
stop)
  [ -d "$WINEPREFIX" ] && wineserver -k 2>/dev/null || true
  stop_display "$root"
  ;;
*)
  echo "usage: winebox.sh start|stop ROOT" >&2
  exit 2
  ;;
esac
