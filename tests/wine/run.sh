#!/usr/bin/env bash
# Runs a Windows program in one of the build tree's prefixes, on its display.
# Usage: run.sh WINE_ROOT PREFIX [NAME=VALUE ...] -- PROGRAM [ARGS ...]
# PREFIX: win32, win64, win98, nodac, or win32-headless and win64-headless (no display).
# The NAME=VALUE pairs (LC_ALL=de_DE.UTF-8, say) go into the program's environment.
set -euo pipefail
export WINE_ROOT="$1"
prefix="$2"
shift 2
. "$(dirname "$0")/env.sh"
vars=()
while [ "$#" -gt 0 ] && [ "$1" != "--" ]; do
  vars+=("$1")
  shift
done
shift
export WINEPREFIX="$WINE_ROOT/$prefix"
# Outside a test run (no display started) the program runs without one, and a
# -headless prefix never gets one, so that its wineserver always starts without.
if [ -s "$WINE_ROOT/display" ] && [ "${prefix%-headless}" = "$prefix" ]; then
  export DISPLAY=":$(cat "$WINE_ROOT/display")"
else
  unset DISPLAY
fi
exec env "${vars[@]}" wine "$@"
