#!/usr/bin/env bash
# Wine boxes (a prefix and a display each) for the benchmark, the gallery and
# the preview. Its help text is usage() below.
set -euo pipefail
. "$(dirname "$0")/../command_line.sh"
. "$(dirname "$0")/../wine_helpers.sh"

usage() { print_usage "${1:-2}" <<'EOF'
Wine prefixes and Xvfb displays of their own for the benchmark, the gallery and
the preview, apart from the test tree's: boxes of one prefix and one display
each, so that dialogs in different boxes can be shown side by side.

Usage: winebox.sh start ROOT [--arch ARCH] [--boxes N] [--copy-of PREFIX] [--marlett]
           makes the box ROOT (its prefix ROOT/prefix, created once: of ARCH,
           win32 by default or win64, or a copy of PREFIX) and N-1 more,
           ROOT/box-2 ... (copies of ROOT/prefix), puts Wine's Marlett font
           into each prefix with --marlett (fetched once into ROOT), and starts
           a display for each box; prints nothing
       winebox.sh stop ROOT
           stops the wineserver and the display of every box of ROOT

A box's display number is in BOX/display, its Xvfb process in BOX/xvfb.pid.
EOF
}

case "${1:-}" in -h|--help) usage 0 ;; esac
[ "$#" -ge 2 ] || usage
action="$1"
root="$2"
shift 2
arch=win32 count=1 base="" marlett=""
while [ "$#" -gt 0 ]; do
  take_option "--arch --boxes --copy-of" "$@" || { echo "winebox: $option needs a value" >&2; usage; }
  shift "$taken"
  case "$option" in
    --arch) arch="$value" ;;
    --boxes) count="$value" ;;
    --copy-of) base="$value" ;;
    --marlett) marlett=1 ;;
    *) echo "winebox: unknown argument $option" >&2; usage ;;
  esac
done
quiet_wine

# The box folders of ROOT, the first one ROOT itself.
list_boxes() {
  echo "$root"
  for box in "$root"/box-*; do
    [ -d "$box" ] && echo "$box"
  done
  return 0
}

# start_box BOX: the box's font and display; its prefix is there.
start_box() {
  if [ -n "$marlett" ] && ! install_marlett "$1/prefix" "$root"; then
    echo "winebox: could not fetch fonts-wine for its Marlett font: the caption's buttons show letters" >&2
  fi
  # A white root window behind the shots.
  start_display "$1" -wr
}

case "$action" in
start)
  mkdir -p "$root"
  if [ -n "$base" ] && is_stale_clone "$root/prefix" "$base"; then
    renew_clone "$base" "$root/prefix"
  fi
  create_prefix "$root/prefix" "$arch"
  start_box "$root"
  for n in $(seq 2 "$count"); do
    box="$root/box-$n"
    if is_stale_clone "$box/prefix" "$root/prefix"; then
      renew_clone "$root/prefix" "$box/prefix"
    fi
    start_box "$box"
  done
  ;;
stop)
  list_boxes | while IFS= read -r box; do
    [ -d "$box/prefix" ] && stop_wineserver "$box/prefix"
    stop_display "$box"
  done
  ;;
*)
  usage
  ;;
esac
