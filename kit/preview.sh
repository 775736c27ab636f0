#!/usr/bin/env bash
# Previews a driver package's dialog under Wine in every resource language. Its help text is usage() below.
set -euo pipefail

. "$(dirname "$0")/command_line.sh"
. "$(dirname "$0")/wine_helpers.sh"
. "$(dirname "$0")/programs.sh"

usage() { print_usage "${1:-2}" <<'EOF'
Previews a driver package's own dialog: shows the package's Setup.exe under
Wine in each resource language, on each platform folder the package has
(WIN32 in a 32-bit prefix, WIN64 in a 64-bit one), plus once per platform
with the language list dropped down, and lays the shots out as one contact sheet.

  kit/preview.sh PACKAGE_DIR|DISC_IMAGE|STICK_IMAGE|DOWNLOAD.zip [--out DIR] [--languages LOCALE,...]

Writes DIR/preview.png (default build/preview/) and one PNG per tile beside it,
each labelled with the platform, the language and the preselected item. Before
each shot the package checker runs in the same prefix and language, and the
dialog's items, selection and caption must be the ones it predicts; a tile that
differs is named. --languages takes only those locales (en_US,de_DE, say).
A disc image or a stick's image is shown from a view of the volume Windows
reads, a zip unpacked into a temporary folder, as kit/check-package.sh reads
them. The pictures are Wine's: a tile whose caption Windows shows otherwise
says what Windows shows.
Installs what it needs (kit/bootstrap.sh --preview); from a release bundle it
runs the bundle's checker and probe, in a source checkout it builds them
(progress on stderr). It runs the tiles side by side in Wine prefixes and
Xvfb displays of their own (in build/kit-wine beside kit/, or SETUP_KIT_WINE;
clones of the kit's prefixes) and stops them again; a preview started while
another runs there waits for it. Exit code: 0 every dialog as predicted, 1 a
dialog differs or did not appear (the sheet is written all the same) or no
sheet was written, 2 wrong arguments or no package there.
EOF
}

# open_package PATH: sets package_root to the folder that holds the package PATH
# names (a folder: itself). A disc image or a zip is opened the way the checker
# opens it, which then runs this script again on the opened folder, with the
# medium's findings file, and closes the medium however the run ends.
open_package() {
  if [ -d "$1" ]; then
    package_root="$(cd "$1" && pwd)"
  elif [ -f "$1" ]; then
    exec env PYTHONPATH="$(cd "$(dirname "$0")/.." && pwd)" /usr/bin/python3 -P -m kit.medium.check_medium "$1" --unix-paths -- \
      "$0" --out "$(realpath -m "$out")" "${languages[@]}"
  else
    echo "preview: $1 is neither a folder nor a file" >&2
    exit 2
  fi
}

package="" out="build/preview" languages=() medium=()
while [ "$#" -gt 0 ]; do
  take_option "--out --medium-findings --medium-file --languages" "$@" ||
    { echo "preview: $option needs a value" >&2; usage; }
  shift "$taken"
  case "$option" in
    --out) out="$value" ;;
    # Given by the medium's opener (above), not by people.
    --medium-findings|--medium-file) medium+=("$option" "$value") ;;
    --disc) medium+=(--disc) ;;
    --languages) languages=(--languages "$value") ;;
    -h|--help) usage 0 ;;
    -*) echo "preview: unknown option $option" >&2; usage ;;
    *) [ -z "$package" ] || { echo "preview: one package only" >&2; usage; }; package="$option" ;;
  esac
done
[ -n "$package" ] || usage
open_package "$package"
out="$(realpath -m "$out")"

cd "$(dirname "$0")/.."
export PYTHONPATH="$PWD"
bootstrap kit/bootstrap.sh --preview >&2
use_programs Setup SetupCheck DialogProbe  # the checker reads the launcher beside it

# On a medium the checker may find the package one folder down, where its
# launcher lists: the launcher runs from there (a console prefix of the kit's asks).
launcher_root=()
if [ "${#medium[@]}" -gt 0 ]; then
  checked="$(use_console_prefix preview
             python3 -m kit.preview.preview --package "$package_root" --where-checked \
               --checker "${program[SetupCheck]}" "${medium[@]}")"
  launcher_root=(--launcher-root "$checked")
fi

# Boxes of the arches the package's platform folders need; 8 dialogs at a time
# in all, on a machine shared with others.
boxes="${SHOT_BOXES:-8}"
arches=()
while IFS= read -r arch; do arches+=("$arch"); done \
  < <(python3 -m kit.preview.preview --package "$package_root" "${launcher_root[@]}" --arches)
# One preview at a time in the kit's boxes: their displays are shot whole.
wine_root=$(kit_wine_root)
mkdir -p "$wine_root"
exec {preview_lock}>"$wine_root/preview.lock"
if ! flock -n "$preview_lock"; then
  echo "preview: waiting for another preview in $wine_root to end..." >&2
  flock "$preview_lock"
fi
run_dir=$(mktemp -d "${TMPDIR:-/tmp}/kit-run.XXXXXX")
roots=() box_args=()
for arch in "${arches[@]}"; do
  # Boxes of the preview's own, clones of the kit's prefix of their arch: they
  # have Marlett, the gallery's do not.
  root="$wine_root/preview-$arch"
  roots+=("$root")
  box_args+=(--boxes "$arch=$root")
done
trap 'for r in "${roots[@]}"; do kit/preview/winebox.sh stop "$r"; done; rm -rf "$run_dir"' EXIT
per_arch=$(( boxes / (${#arches[@]} > 0 ? ${#arches[@]} : 1) ))
[ "$per_arch" -ge 1 ] || per_arch=1
for arch in "${arches[@]}"; do kit_base_prefix "$wine_root" "$arch" preview >&2; done
# The lock's descriptor is closed for what outlives a run's end: displays, wineservers.
starting=()
for i in "${!roots[@]}"; do
  kit/preview/winebox.sh start "${roots[$i]}" --copy-of "$wine_root/${arches[$i]}" --boxes "$per_arch" --marlett \
    {preview_lock}>&- &
  starting+=($!)
done
for pid in "${starting[@]}"; do wait "$pid"; done

touch "$run_dir/start"
status=0
python3 -m kit.preview.preview --package "$package_root" "${launcher_root[@]}" --out "$out" \
  --probe "${program[DialogProbe]}" --checker "${program[SetupCheck]}" \
  "${box_args[@]}" "${languages[@]}" "${medium[@]}" {preview_lock}>&- || status=$?
if [ "$status" -le 1 ] && { [ ! -f "$out/preview.png" ] || [ "$run_dir/start" -nt "$out/preview.png" ]; }; then
  echo "preview: the preview ended with exit code $status and wrote no $out/preview.png" >&2
  exit 1
fi
exit "$status"
