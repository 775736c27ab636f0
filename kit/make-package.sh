#!/usr/bin/env bash
# Makes a driver package and its media from a description file. Its help text is usage() below.
set -euo pipefail
. "$(dirname "$0")/command_line.sh"
. "$(dirname "$0")/programs.sh"

usage() { print_usage "${1:-2}" <<'EOF'
Makes a driver package from a description file: the package tree and each
medium it asks for (a disc image, a zip, a FAT stick image), each checked
by the package checker before it is handed over.

  kit/make-package.sh DESCRIPTION --out FOLDER [--replace]

DESCRIPTION is a TOML file (docs/packages.md, "Making a package"): the model
title, the languages by their folder names, the installer for each platform
and language (a path or a pattern, relative to the description's folder),
the launcher (the bundle's Setup.exe, another file, branding and a
certificate), AutoPlay and the media. FOLDER receives NAME/ (the tree),
NAME.iso, NAME.zip and NAME.img, as the description names them. It is made
in a folder beside FOLDER and renamed to it only once the checker has passed
every medium: FOLDER appears whole or not at all. An existing FOLDER is left
as it is, unless --replace is given. SOURCE_DATE_EPOCH sets the time of
every file and medium (1980-01-01 when unset): the same description and
inputs give the same bytes.

Exit code: 0 made and checked; 1 the checker found errors (its report is
printed) or a mastering tool failed; 2 the description, an input or the
arguments are wrong (a message names the file and the line), or FOLDER exists.
EOF
}

args=()
for arg in "$@"; do
  case "$arg" in
    -h|--help) usage 0 ;;
    *) args+=("$arg") ;;
  esac
done
[ "${#args[@]}" -gt 0 ] || usage

kit_root="$(cd "$(dirname "$0")/.." && pwd)"
# Relative paths are the caller's; the kit's programs are found from its root.
here="$PWD"
cd "$kit_root"
bootstrap kit/bootstrap.sh --make >&2
use_programs Setup
cd "$here"
PYTHONPATH="$kit_root" exec /usr/bin/python3 -P -m kit.maker.make_package \
  --setup "${program[Setup]}" --kit "$kit_root" "${args[@]}"
