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

case "$action" in
start)
  mkdir -p "$root"
  if [ ! -f "$WINEPREFIX/.ready" ]; then
    rm -rf "$WINEPREFIX"
    WINEARCH=win32 wineboot -i >/dev/null 2>&1
    # No window manager runs on Xvfb: Wine draws the frames itself.
    wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
    wineserver -w
    touch "$WINEPREFIX/.ready"
  fi
  if [ -f "$root/xvfb.pid" ] && kill -0 "$(cat "$root/xvfb.pid")" 2>/dev/null; then
    exit 0
  fi
  rm -f "$root/display"
  setsid Xvfb -displayfd 3 -screen 0 1024x768x24 -wr -nolisten tcp \
    3>"$root/display" </dev/null >/dev/null 2>&1 &
  echo $! >"$root/xvfb.pid"
  for _ in $(seq 1 100); do
    [ -s "$root/display" ] && exit 0
    sleep 0.1
  done
  echo "winebox: Xvfb did not start" >&2
  exit 1
  ;;
stop)
  [ -d "$WINEPREFIX" ] && wineserver -k 2>/dev/null || true
  if [ -f "$root/xvfb.pid" ]; then
    kill "$(cat "$root/xvfb.pid")" 2>/dev/null || true
    rm -f "$root/xvfb.pid" "$root/display"
  fi
  ;;
*)
  echo "usage: winebox.sh start|stop ROOT" >&2
  exit 2
  ;;
esac
