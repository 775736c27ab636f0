# Sourced by the scripts that run Windows programs headless: a Wine prefix made
# once, and an Xvfb display of their own.

# create_prefix PREFIX ARCH: makes PREFIX (win32 or win64) unless it is ready.
create_prefix() {
  [ -f "$1/.ready" ] && return 0
  rm -rf "$1"
  WINEPREFIX="$1" WINEARCH="$2" wineboot -i >/dev/null 2>&1
  # Xvfb runs no window manager; unmanaged windows close without Wine's 2 s wait.
  WINEPREFIX="$1" wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
  WINEPREFIX="$1" wineserver -w
  touch "$1/.ready"
}

# clone_prefix SOURCE DEST: makes DEST a prefix of hard links to SOURCE, which
# keeps it cheap; the registry files, the only ones Wine rewrites in place, are
# real copies. (The wineserver saves them through a temporary file and a rename,
# but a copy costs nothing.) DEST is not marked ready.
clone_prefix() {
  rm -rf "$2"
  mkdir -p "$(dirname "$2")"
  cp -al "$1" "$2"
  for f in "$2"/*.reg; do
    cp --remove-destination "$1/$(basename "$f")" "$f"
  done
  rm -f "$2/.ready"
}

# install_marlett PREFIX CACHE: puts Wine's Marlett font into PREFIX alone. The
# caption's buttons are letters of Marlett ("r" is the close button), which
# Debian's Wine leaves to the fonts-wine package; that package is fetched into
# CACHE once and never installed, since installed it would change the fonts of
# every prefix, the tests' too (its Tahoma for the dialogs' font). Returns 1
# when the font cannot be had.
install_marlett() {
  local fonts="$1/drive_c/windows/Fonts" marlett=/usr/share/wine/fonts/marlett.ttf
  [ -f "$fonts/marlett.ttf" ] && return 0
  if [ ! -f "$marlett" ]; then
    marlett="$2/fonts-wine/usr/share/wine/fonts/marlett.ttf"
    if [ ! -f "$marlett" ]; then
      rm -rf "$2/fonts-wine"
      mkdir -p "$2/fonts-wine"
      (cd "$2/fonts-wine" && apt-get download -q fonts-wine && dpkg-deb -x fonts-wine_*.deb .) >/dev/null 2>&1 || true
    fi
  fi
  [ -f "$marlett" ] || return 1
  mkdir -p "$fonts"
  cp "$marlett" "$fonts/"
}

# start_display ROOT [XVFB_OPTION ...]: starts an Xvfb unless ROOT's is running.
# ROOT/display receives its number, ROOT/xvfb.pid its process.
start_display() {
  local root="$1"
  shift
  if [ -f "$root/xvfb.pid" ] && kill -0 "$(cat "$root/xvfb.pid")" 2>/dev/null; then
    return 0
  fi
  rm -f "$root/display"
  # Detached, with no inherited output, so that no caller (CTest) waits for it.
  setsid Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp "$@" \
    3>"$root/display" </dev/null >/dev/null 2>&1 &
  echo $! >"$root/xvfb.pid"
  for _ in $(seq 1 100); do
    [ -s "$root/display" ] && return 0
    sleep 0.1
  done
  echo "Xvfb did not start" >&2
  return 1
}

# stop_display ROOT: stops the Xvfb that start_display started there.
stop_display() {
  if [ -f "$1/xvfb.pid" ]; then
    kill "$(cat "$1/xvfb.pid")" 2>/dev/null || true
    rm -f "$1/xvfb.pid" "$1/display"
  fi
}

# print_usage SCRIPT LAST_LINE STATUS: the script's header comment (lines 2 to
# LAST_LINE) as its help text, on stdout when STATUS is 0 (asked for with
# --help), else on stderr; then exits with STATUS.
print_usage() {
  if [ "$3" -eq 0 ]; then
    sed -n "2,$2s/^# \{0,1\}//p" "$1"
  else
    sed -n "2,$2s/^# \{0,1\}//p" "$1" >&2
  fi
  exit "$3"
}

# use_console_prefix PREFIX NAME: runs the script's console programs in the
# 64-bit PREFIX (made once; NAME, the script's, announces it on stderr),
# quietly and without a display, and stops its wineserver when the script exits.
use_console_prefix() {
  export WINEPREFIX="$1"
  export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  unset DISPLAY  # a console program: no window, no display
  mkdir -p "$(dirname "$WINEPREFIX")"
  [ -f "$WINEPREFIX/.ready" ] || echo "$2: creating the Wine prefix $WINEPREFIX (once)..." >&2
  create_prefix "$WINEPREFIX" win64 >&2
  trap 'wineserver -k 2>/dev/null || true' EXIT
}
