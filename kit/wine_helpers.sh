# Sourced by the scripts that run Windows programs headless: a Wine prefix made
# once, and an Xvfb display of their own.

# Wine updates a prefix made by another Wine version in place on its first run,
# which would write through a clone's hard links into its source and every other
# clone: a prefix counts as ready only while it was made by the Wine installed
# now, by Wine's own test (the wine.inf time the prefix records).
WINE_INF=/usr/share/wine/wine.inf
wine_inf_time=""

# Mono's and Gecko's installers, which a new prefix offers with a prompt that
# no one sees here, stay away.
NO_MONO_GECKO="mscoree,mshtml="

# quiet_wine: the environment every Windows program is run in from here on:
# Wine's debug channels off, no Mono or Gecko. A WINEDEBUG or WINEDLLOVERRIDES
# of the caller's stands (WINEDEBUG=+relay to see what a run does).
quiet_wine() {
  export WINEDEBUG="${WINEDEBUG:--all}" WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-$NO_MONO_GECKO}"
}

# prefix_is_ready PREFIX: whether PREFIX was made whole (its .ready mark), by this Wine.
prefix_is_ready() {
  local made=""
  [ -f "$1/.ready" ] || return 1
  [ -f "$WINE_INF" ] && [ -f "$1/.update-timestamp" ] || return 0
  [ -n "$wine_inf_time" ] || wine_inf_time=$(stat -c %Y "$WINE_INF")
  read -r made <"$1/.update-timestamp" || true
  made=${made%$'\r'}  # Wine writes it with a Windows line end
  [ "$made" = "$wine_inf_time" ] || [ "$made" = disable ]
}

# create_prefix PREFIX ARCH [NAME]: makes PREFIX (win32 or win64) unless it is
# ready. Under a lock beside it, so that runs started together make it once,
# the others waiting; made in a folder of its own and moved into place whole,
# so that a run ended half-way leaves no prefix that looks made. With NAME (the
# script's) it says on stderr that it makes the prefix, or waits for it.
create_prefix() {
  prefix_is_ready "$1" && return 0
  mkdir -p "$(dirname "$1")"
  (
    exec {lock}>"$1.lock"
    if ! flock -n "$lock"; then
      [ -z "${3:-}" ] || echo "$3: waiting for another run to create the Wine prefix $1..." >&2
      flock "$lock"
    fi
    prefix_is_ready "$1" && exit 0
    [ -z "${3:-}" ] || echo "$3: creating the Wine prefix $1 (once)..." >&2
    new=$(mktemp -d "$1.new.XXXXXX")
    trap 'WINEPREFIX="$new" wineserver -k 2>/dev/null; rm -rf "$new"' EXIT
    # The lock's descriptor is closed for Wine, whose server would hold it.
    {
      # Made alike whatever the caller's overrides: every run shares it.
      WINEPREFIX="$new" WINEARCH="$2" WINEDLLOVERRIDES="$NO_MONO_GECKO" wineboot -i >/dev/null 2>&1
      # Xvfb runs no window manager; unmanaged windows close without Wine's 2 s wait.
      WINEPREFIX="$new" wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
      WINEPREFIX="$new" wineserver -w
    } {lock}>&-
    touch "$new/.ready"
    [ ! -e "$1" ] || stop_wineserver "$1"
    rm -rf "$1"
    mv "$new" "$1"
    trap - EXIT
  )
}

# clone_prefix SOURCE DEST: makes DEST a prefix of hard links to SOURCE, which
# keeps it cheap; the files Wine rewrites in place, the registry's and the
# Windows folder's .ini files, are real copies. (The wineserver saves the
# registry through a temporary file and a rename, but a copy costs nothing.)
# DEST is not marked ready.
clone_prefix() {
  rm -rf "$2"
  mkdir -p "$(dirname "$2")"
  cp -al "$1" "$2"
  for f in "$2"/*.reg "$2"/drive_c/windows/*.ini; do
    if [ -f "$f" ]; then cp --remove-destination "$1/${f#"$2"/}" "$f"; fi
  done
  rm -f "$2/.ready"
}

# is_stale_clone CLONE SOURCE: whether CLONE is to be made again from SOURCE:
# not made, made by another Wine, or older than SOURCE.
is_stale_clone() {
  ! prefix_is_ready "$1" || [ "$2/.ready" -nt "$1/.ready" ]
}

# renew_clone SOURCE CLONE: makes CLONE again from SOURCE, whose server is stopped first.
renew_clone() {
  [ ! -d "$2" ] || stop_wineserver "$2"
  clone_prefix "$1" "$2"
  touch "$2/.ready"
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
  local pid=$! tenths=0
  echo "$pid" >"$root/xvfb.pid"
  # -displayfd writes the number once the server takes connections; the bound
  # is for a machine under load, not a measure of Xvfb.
  until [ -s "$root/display" ]; do
    if ! kill -0 "$pid" 2>/dev/null; then
      echo "Xvfb ended before it took a display" >&2
      return 1
    fi
    if [ "$tenths" -ge 600 ]; then
      echo "Xvfb took no display within 60 s" >&2
      return 1
    fi
    sleep 0.1
    tenths=$((tenths + 1))
  done
}

# stop_display ROOT: stops the Xvfb that start_display started there.
stop_display() {
  if [ -f "$1/xvfb.pid" ]; then
    kill "$(cat "$1/xvfb.pid")" 2>/dev/null || true
    rm -f "$1/xvfb.pid" "$1/display"
  fi
}

# stop_wineserver PREFIX: stops the prefix's wineserver and waits until it has
# ended (and saved the registry): wineserver -k only asks it to. A program
# started there meanwhile would join the ending server.
stop_wineserver() {
  WINEPREFIX="$1" wineserver -k 2>/dev/null || true
  WINEPREFIX="$1" timeout 60 wineserver -w 2>/dev/null || true
}

# kit_base_prefix ROOT ARCH NAME: makes ROOT/ARCH (win32 or win64), the kit's
# prefix of ARCH that its runs clone, unless it is ready (NAME as
# create_prefix's). A 64-bit prefix holds the 32-bit DLLs too: the files one
# has in common with the other arch's are made hard links to one copy, the one
# its clones share already.
kit_base_prefix() {
  local other=win32
  [ "$2" != win32 ] || other=win64
  prefix_is_ready "$1/$2" && return 0
  create_prefix "$1/$2" "$2" "$3"
  # Large files only: the small ones include those Wine rewrites in place.
  if prefix_is_ready "$1/$other"; then
    hardlink -q -c -m -s 16K "$1/$2/drive_c" "$1/$other/drive_c" >/dev/null 2>&1 || true
  fi
}

# kit_wine_root: the folder of the kit's Wine prefixes, SETUP_KIT_WINE or
# build/kit-wine (the caller runs from the kit's root).
kit_wine_root() { printf '%s' "${SETUP_KIT_WINE:-$PWD/build/kit-wine}"; }
# Wine takes only an absolute prefix; a relative one is meant from where the
# script was started, before it changes to the kit's root.
[ -z "${SETUP_KIT_WINE:-}" ] || SETUP_KIT_WINE=$(realpath -m -- "$SETUP_KIT_WINE")

# How long a console prefix's wineserver stays after its last program, so that
# a run that follows finds it started (SETUP_KIT_LINGER seconds; 0: it stops
# with the run).
KIT_LINGER_S=60

# use_console_prefix NAME [PREFIX]: runs the script's console programs quietly
# and without a display in a 64-bit prefix that no other run uses meanwhile:
# the first free one of the kit's (console-1, console-2, ... in kit_wine_root,
# clones of its win64 prefix, each made once), or PREFIX when given, waited
# for. NAME, the script's, prefixes its messages on stderr. Sets WINEPREFIX,
# kit_lock (the descriptor that holds the prefix: close it for every program
# that may outlive the script, as "{kit_lock}>&-") and run_dir (a folder of
# this run's own, removed when the script exits). The prefix's wineserver is
# started detached from the caller's output and outlives the run by
# SETUP_KIT_LINGER seconds, stopped by its own timeout: a run never stops a
# server that another run may be using.
use_console_prefix() {
  local root n=1 linger="${SETUP_KIT_LINGER:-$KIT_LINGER_S}"
  quiet_wine
  unset DISPLAY  # a console program: no window, no display
  case "$linger" in ''|*[!0-9]*) echo "$1: SETUP_KIT_LINGER must be a number of seconds" >&2; exit 2 ;; esac
  if [ -n "${2:-}" ]; then
    export WINEPREFIX="$2"
    create_prefix "$WINEPREFIX" win64 "$1" >&2
    exec {kit_lock}>"$WINEPREFIX.lock"
    if ! flock -n "$kit_lock"; then
      echo "$1: waiting for another run in $WINEPREFIX to end..." >&2
      flock "$kit_lock"
    fi
  else
    root=$(kit_wine_root)
    mkdir -p "$root"
    kit_base_prefix "$root" win64 "$1" >&2
    # Lock files outlive their runs: a lock is held only while a run has it open.
    while exec {kit_lock}>"$root/console-$n.lock" && ! flock -n "$kit_lock"; do
      exec {kit_lock}>&-
      n=$((n + 1))
    done
    export WINEPREFIX="$root/console-$n"
    if is_stale_clone "$WINEPREFIX" "$root/win64"; then renew_clone "$root/win64" "$WINEPREFIX"; fi
  fi
  run_dir=$(mktemp -d "${TMPDIR:-/tmp}/kit-run.XXXXXX")
  if [ "$linger" -gt 0 ]; then
    trap 'rm -rf "$run_dir"' EXIT
    # Exits at once when the prefix's server runs already.
    wineserver -p"$linger" </dev/null >/dev/null 2>&1 {kit_lock}>&- || true
  else
    trap 'rm -rf "$run_dir"; stop_wineserver "$WINEPREFIX"' EXIT
  fi
}

# stop_kit_wineservers ROOT: stops the lingering wineservers of the console
# prefixes in ROOT (a kit_wine_root) that no run is using: one in use is left
# to its run and its timeout.
stop_kit_wineservers() {
  local lock prefix root
  root=$(realpath -m -- "$1")
  for prefix in "$root"/console-*; do
    [ -d "$prefix" ] || continue
    exec {lock}>"$prefix.lock"
    if flock -n "$lock"; then stop_wineserver "$prefix" {lock}>&-; fi
    exec {lock}>&-
  done
}

# run_captured NAME COMMAND...: runs COMMAND, which runs a Windows program in
# the prefix of use_console_prefix, then passes its output and error output on
# and sets status to its exit code and captured to the file of its output.
# Both go to files of the run first: whatever Wine starts inherits them, never
# the caller's output, so that a pipe or "$(...)" ends with the program, not
# with a wineserver that outlives it.
run_captured() {
  local name="$1"
  shift
  captured="$run_dir/$name.out"
  status=0
  "$@" </dev/null >"$captured" 2>"$run_dir/$name.err" {kit_lock}>&- || status=$?
  cat "$run_dir/$name.err" >&2
  cat "$captured"
}
