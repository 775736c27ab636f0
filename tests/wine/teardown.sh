#!/usr/bin/env bash
# Stops what setup.sh and the tests started: each prefix's wineserver and the display.
# Usage: teardown.sh WINE_ROOT
set -uo pipefail
export WINE_ROOT="$1"
. "$(dirname "$0")/env.sh"
. "$(dirname "$0")/../../tools/wine_helpers.sh"
for p in $wine_prefixes; do
  [ -d "$WINE_ROOT/$p" ] && WINEPREFIX="$WINE_ROOT/$p" wineserver -k 2>/dev/null
done
stop_display "$WINE_ROOT"
exit 0
