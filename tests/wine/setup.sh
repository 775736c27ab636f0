#!/usr/bin/env bash
# Creates the Wine prefixes of a build tree (once) and starts its Xvfb display
# (once per test run). Usage: setup.sh WINE_ROOT
set -euo pipefail
export WINE_ROOT="$1"
. "$(dirname "$0")/env.sh"
mkdir -p "$WINE_ROOT"

create_prefix "$WINE_ROOT/win32" win32
create_prefix "$WINE_ROOT/win64" win64
if [ ! -f "$WINE_ROOT/win32/.versions" ]; then
  # Windows versions by the launcher's file name, all in the 32-bit prefix: the
  # launcher finds its package by its folder, not its name, and Wine applies
  # AppDefaults\<name>\Version to that program alone, as it applies the
  # prefix-wide Version to all.
  for version in win2k winxp win7 win10 win98; do
    WINEPREFIX="$WINE_ROOT/win32" wine reg add "HKCU\\Software\\Wine\\AppDefaults\\Setup-$version.exe" \
      /v Version /d "$version" /f >/dev/null
  done
  WINEPREFIX="$WINE_ROOT/win32" wineserver -w
  touch "$WINE_ROOT/win32/.versions"
fi
# The 32-bit prefix for runs without CAP_DAC_OVERRIDE, whose wineserver must
# be started under the same restriction and so cannot be shared.
[ -f "$WINE_ROOT/nodac/.ready" ] || renew_clone "$WINE_ROOT/win32" "$WINE_ROOT/nodac"
for arch in win32 win64; do
  # For the runs without a display (run.sh never gives them one).
  [ -f "$WINE_ROOT/$arch-headless/.ready" ] || renew_clone "$WINE_ROOT/$arch" "$WINE_ROOT/$arch-headless"
done
if [ ! -f "$WINE_ROOT/win98/.ready" ]; then
  # The 32-bit prefix in which Setup.exe alone sees the 9x family.
  clone_prefix "$WINE_ROOT/win32" "$WINE_ROOT/win98"
  WINEPREFIX="$WINE_ROOT/win98" wine reg add 'HKCU\Software\Wine\AppDefaults\Setup.exe' /v Version /d win98 /f >/dev/null
  WINEPREFIX="$WINE_ROOT/win98" wineserver -w
  touch "$WINE_ROOT/win98/.ready"
fi

# One display per build tree, started when none of ours is running.
start_display "$WINE_ROOT"
