#!/usr/bin/env bash
# Brands a built Setup.exe under Wine with SetupBrand.exe. Its help text is usage() below.
set -euo pipefail
. "$(dirname "$0")/command_line.sh"
. "$(dirname "$0")/wine_helpers.sh"
. "$(dirname "$0")/programs.sh"

usage() { print_usage "${1:-2}" <<'EOF'
Brands a built Setup.exe on Linux: runs SetupBrand.exe under Wine, which
writes a copy with the vendor's icon, names and version.

  kit/brand.sh SETUP_EXE --out FILE [--icon ICO] [--product TEXT]
                 [--description TEXT] [--company TEXT] [--copyright TEXT]
                 [--internal-name TEXT] [--version A.B.C.D]

Each option takes its value as --option VALUE or as --option=VALUE.
SETUP_EXE is never changed; FILE is replaced when it exists (a read-only FILE is refused). --description
is the program's name in the elevation prompt once signed; --version sets
the file's and the product's version, numbers and texts. A signed SETUP_EXE gives an
unsigned FILE: sign it afterwards with kit/sign.sh. Installs what it needs;
runs a release bundle's SetupBrand.exe, or builds it in a source checkout
(progress on stderr); runs it in a Wine prefix that no other run uses
meanwhile (in build/kit-wine beside kit/, or SETUP_KIT_WINE; made once), as
kit/check-package.sh does. Exit code: 0 written, 1 FILE could not be written
(or SetupBrand.exe did not run to its end, or wrote nothing), 2 wrong
arguments or an input that cannot be used (the icon, a file that is no
Setup.exe). SETUP_BRAND_EXE names a SetupBrand.exe to use instead of the
kit's own, SETUP_BRAND_WINEPREFIX a prefix of the caller's (runs wait for
one another there).
EOF
}

# A Unix path as Wine's drive Z: names it.
windows_path() {
  local full
  full=$(realpath -m -- "$1")
  printf 'Z:%s' "${full//\//\\}"
}

args=()
input="" out=""
while [ "$#" -gt 0 ]; do
  take_option "--out --icon --product --description --company --copyright --internal-name --version" "$@" ||
    { echo "brand: $option needs a value" >&2; usage; }
  shift "$taken"
  case "$option" in
    -h|--help) usage 0 ;;
    --out|--icon)
      [ "$option" != --out ] || out=$(realpath -m -- "$value")
      args+=("$option" "$(windows_path "$value")") ;;
    --product|--description|--company|--copyright|--internal-name|--version) args+=("$option" "$value") ;;
    -*) echo "brand: unknown option $option" >&2; usage ;;
    *) [ -z "$input" ] || { echo "brand: one SETUP_EXE only" >&2; usage; }
       input=$option ;;
  esac
done
[ -n "$input" ] || { echo "brand: no SETUP_EXE given" >&2; usage; }
# Windows hands a program at most 32,767 characters of command line; past
# that Wine starts nothing and says nothing, so the wrapper says it.
length=${#input}
for a in "${args[@]}"; do length=$((length + ${#a} + 3)); done
if [ "$length" -gt 32000 ]; then
  echo "brand: the texts given make a command line of $length characters, more than the 32,767 Windows" \
       "hands a program: SetupBrand.exe could not even start (its texts take a few hundred characters at" \
       "most; see --help)" >&2
  exit 2
fi
[ -f "$input" ] || { echo "brand: $input is not a file" >&2; exit 2; }
input=$(windows_path "$input")
# Relative to where the script was started, as the other paths.
[ -z "${SETUP_BRAND_WINEPREFIX:-}" ] || SETUP_BRAND_WINEPREFIX=$(realpath -m -- "$SETUP_BRAND_WINEPREFIX")

cd "$(dirname "$0")/.."
brand_exe=${SETUP_BRAND_EXE:-}
if [ -z "$brand_exe" ]; then
  bootstrap kit/bootstrap.sh >&2
  use_programs SetupBrand
  brand_exe=${program[SetupBrand]}
fi

use_console_prefix brand ${SETUP_BRAND_WINEPREFIX:+"$SETUP_BRAND_WINEPREFIX"}
# Wine hands the program its arguments from the Unix locale's encoding.
export LC_ALL=C.UTF-8

# Written means FILE changed during the run (its time is not before the run's start).
touch "$run_dir/start"
run_captured brand wine "$brand_exe" "$input" "${args[@]}"
case "$status" in
  0) [ -n "$out" ] && [ -f "$out" ] && ! [ "$run_dir/start" -nt "$out" ] && exit 0
     echo "brand: SetupBrand.exe ended with exit code 0 and wrote no ${out:-FILE}" >&2 ;;
  1|2) exit "$status" ;;
  *) echo "brand: SetupBrand.exe did not run to its end under Wine (exit code $status)" >&2 ;;
esac
exit 1
