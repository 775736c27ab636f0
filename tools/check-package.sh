#!/usr/bin/env bash
# Checks a driver package on Linux: runs SetupCheck.exe under Wine on it and
# passes its report and its exit code through.
#
#   tools/check-package.sh PACKAGE_DIR [--json | --sarif]
#
# --json writes one JSON object, --sarif one SARIF 2.1.0 log for code scanning.
# Installs what it needs and builds the checker when needed (progress on stderr,
# so that stdout holds the report alone), runs it in a Wine prefix of its own
# (build/check/wine, made once) and stops that prefix's wineserver. Exit code:
# 0 no error found, 1 errors found, 2 wrong arguments or the package cannot be
# read.
set -euo pipefail

usage() {
  sed -n '2,12s/^# \{0,1\}//p' "$0" >&2
  exit 2
}

package="" format=()
for arg in "$@"; do
  case "$arg" in
    --json|--sarif)
      [ "${#format[@]}" -eq 0 ] || [ "${format[0]}" = "$arg" ] || { echo "check-package: --json and --sarif exclude each other" >&2; usage; }
      format=("$arg") ;;
    -h|--help) usage ;;
    -*) echo "check-package: unknown option $arg" >&2; usage ;;
    *) [ -z "$package" ] || { echo "check-package: one package folder only" >&2; usage; }; package="$arg" ;;
  esac
done
[ -n "$package" ] || usage
if [ ! -d "$package" ]; then
  echo "check-package: $package is not a folder" >&2
  exit 2
fi
package="$(cd "$package" && pwd)"

cd "$(dirname "$0")/.."
{
  if [ "$(id -u)" -eq 0 ]; then tools/bootstrap.sh; else sudo tools/bootstrap.sh; fi
  [ -f build/build.ninja ] || cmake --preset mingw >/dev/null
  cmake --build --preset mingw --target Setup SetupCheck
} >&2

. tools/wine_helpers.sh
export WINEPREFIX="$PWD/build/check/wine"
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY  # a console program: no window, no display
mkdir -p "$(dirname "$WINEPREFIX")"
if [ ! -f "$WINEPREFIX/.ready" ]; then
  echo "check-package: creating the checker's Wine prefix (once)..." >&2
fi
create_prefix "$WINEPREFIX" win64 >&2
trap 'wineserver -k 2>/dev/null || true' EXIT

# Wine's drive Z: is the Unix root.
status=0
wine build/Autorun/SetupCheck.exe "${format[@]}" "Z:${package//\//\\}" || status=$?
exit $status
