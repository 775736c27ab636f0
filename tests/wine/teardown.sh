#!/usr/bin/env bash
# Stops what setup.sh and the tests started: each prefix's wineserver and the display.
# Usage: teardown.sh WINE_ROOT
set -uo pipefail
export WINE_ROOT="$1"
. "$(dirname "$0")/env.sh"
for p in $wine_prefixes; do
  [ -d "$WINE_ROOT/$p" ] && stop_wineserver "$WINE_ROOT/$p"
done
stop_display "$WINE_ROOT"
# The preview test's boxes, which it stops itself unless it was cut short.
for box in "$WINE_ROOT/preview/win32" "$WINE_ROOT/preview/win64"; do
  [ -d "$box" ] && "$(dirname "$0")/../../kit/preview/winebox.sh" stop "$box"
done
# The kit's console prefixes in the build tree, whose servers outlive the kit's runs.
stop_kit_wineservers "$(dirname "$WINE_ROOT")/kit-wine"
exit 0
