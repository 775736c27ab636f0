#!/usr/bin/env bash
# Checks a driver package under Wine with SetupCheck.exe. Its help text is usage() below.
set -euo pipefail

. "$(dirname "$0")/command_line.sh"
. "$(dirname "$0")/wine_helpers.sh"
. "$(dirname "$0")/programs.sh"

usage() { print_usage "${1:-2}" <<'EOF'
Checks a driver package on Linux: runs SetupCheck.exe under Wine on it and
passes its report and its exit code through.

  kit/check-package.sh PACKAGE_DIR|DISC_IMAGE|STICK_IMAGE|DOWNLOAD.zip [--json | --sarif] [--as-written]
                         [--oldest-windows VERSION]

--json writes one JSON object, --sarif one SARIF 2.1.0 log for code scanning;
--as-written says that PACKAGE_DIR is on a medium that lists in the order
written (a FAT stick, mounted): the order is read as Linux lists the folders
there, since Wine lists them by name (on ext4 and the like it is not known);
--oldest-windows 10 or --oldest-windows=10 (XP, Vista, 7, 8, 8.1, 10, or a
version such as 6.1) names the oldest Windows the package supports, which
installers and a disc's UDF revision are judged by. A file is a zip, a
stick's image (FAT) or a disc image (ISO 9660, UDF) by its bytes, whatever
its name (.iso, .img, .ISO, .zip); an image is read as Windows reads it (a
read-only view of the volume it picks, mounted for the run, at a drive
letter), a zip as Windows' unpacker writes it (a view too); each adds the findings of
the medium itself. Installs what is missing (kit/bootstrap.sh, with sudo
when not root and something is missing); from a release bundle it runs the
bundle's SetupCheck.exe, in a source checkout it builds the checker when
needed (progress on stderr, so that stdout holds the report alone). It runs
the checker in a Wine prefix that no other run uses meanwhile (in
build/kit-wine beside kit/, or SETUP_KIT_WINE; made once), whose wineserver
stays SETUP_KIT_LINGER seconds for the next run, holding none of this
run's output. Exit code: 0 no error found, 1 errors found, 2 wrong arguments
or the package, image or zip cannot be read, 3 the checker did not run to its
end under Wine or wrote no report.
EOF
}

# The folder the author runs the check from: the checker runs there too, so
# that a SARIF log's locations are relative to it, as when it runs directly.
caller="$(pwd -P)"
package="" format=() options=() written=""
while [ "$#" -gt 0 ]; do
  take_option --oldest-windows "$@" || { echo "check-package: --oldest-windows needs a Windows version" >&2; usage; }
  shift "$taken"
  case "$option" in
    --as-written) written=1; options+=(--as-written) ;;
    --json|--sarif)
      [ "${#format[@]}" -eq 0 ] || [ "${format[0]}" = "$option" ] || { echo "check-package: --json and --sarif exclude each other" >&2; usage; }
      format=("$option") ;;
    # The checker judges the value.
    --oldest-windows) options+=("--oldest-windows=$value") ;;
    -h|--help) usage 0 ;;
    -*) echo "check-package: unknown option $option" >&2; usage ;;
    *) [ -z "$package" ] || { echo "check-package: one package only" >&2; usage; }; package="$option" ;;
  esac
done
[ -n "$package" ] || usage
medium=""
if [ -d "$package" ]; then
  package="$(cd "$package" && pwd -P)"
elif [ -f "$package" ]; then
  # check_medium.py tells an image from a zip by its bytes.
  medium="$(cd "$(dirname "$package")" && pwd -P)/$(basename "$package")"
  if [ -n "$written" ]; then
    echo "check-package: --as-written is for a folder; a disc image's order is read from the image" >&2
    exit 2
  fi
else
  echo "check-package: $package is neither a folder nor a file (a disc image, a stick's image or a zip)" >&2
  exit 2
fi

cd "$(dirname "$0")/.."
bootstrap kit/bootstrap.sh >&2
use_programs Setup SetupCheck  # the checker reads the launcher beside it

use_console_prefix check-package

# The kit's Python runs with -P: the caller's folder, where a kit/ of its own
# may stand (an author's repository, a download), is not on its path.
kit_root="$PWD"
cd "$caller" || { echo "check-package: cannot return to $caller" >&2; exit 2; }
# Wine's drive Z: is the Unix root.
if [ -n "$medium" ]; then
  # It mounts the medium's view, gives an image a drive letter of the
  # prefix, as a disc has on Windows, appends its options and the root, and
  # leaves nothing behind however the run ends.
  run_captured checker env PYTHONPATH="$kit_root" /usr/bin/python3 -P -m kit.medium.check_medium "$medium" \
    --dosdevices "$WINEPREFIX/dosdevices" -- wine "${program[SetupCheck]}" "${format[@]}" "${options[@]}"
else
  # Wine shows a symbolic link to a file as the file itself: the links are named to the checker from here.
  links="$run_dir/links.tsv"
  (cd "$package" && find . -mindepth 1 -type l -printf '%P\n') | sed 's|/|\\|g; s|^|link\t|; s|$|\t|' >"$links"
  # Wine lists every folder by name: the medium's own order is read from Linux, which hands it on.
  if [ -n "$written" ]; then
    PYTHONPATH="$kit_root" /usr/bin/python3 -P -m kit.medium.folder_listing "$package" >>"$links" || exit 2
  fi
  [ -s "$links" ] && options+=(--medium-findings "Z:${links//\//\\}")
  run_captured checker wine "${program[SetupCheck]}" "${format[@]}" "${options[@]}" "Z:${package//\//\\}"
fi
# The checker's own codes are 0, 1 and 2, and 0 and 1 come with a report; 130
# is an interrupted medium. Anything else, or no report, is a run that Wine
# did not carry to its end.
case "$status" in
  0|1) [ -s "$captured" ] && exit "$status"
       echo "check-package: SetupCheck.exe ended with exit code $status and wrote no report" >&2 ;;
  2|130) exit "$status" ;;
  *) echo "check-package: SetupCheck.exe did not run to its end under Wine (exit code $status)" >&2 ;;
esac
exit 3
