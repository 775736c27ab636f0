# Sourced by the kit's scripts, run from the kit's root (the folder that holds
# kit/): the launcher's Windows programs they run. In a release bundle these
# are the prebuilt TARGET.exe beside kit/; in a source checkout they are built
# into build/ first, which needs the compilers that tools/bootstrap.sh installs.

# in_checkout: whether the kit runs from a source checkout rather than a bundle.
in_checkout() { [ -f CMakeLists.txt ]; }

# bootstrap SCRIPT [OPTION]: root installs what is missing; anyone else needs
# sudo only when the script's --check finds something missing.
bootstrap() {
  if [ "$(id -u)" -eq 0 ]; then "$@"
  elif ! "$1" --check "${@:2}"; then sudo "$@"; fi
}

# use_programs TARGET...: sets program[TARGET] to the path of each TARGET's
# program, built first in a checkout (progress on stderr).
declare -A program=()
use_programs() {
  local target path
  if in_checkout; then
    {
      bootstrap tools/bootstrap.sh
      [ -f build/build.ninja ] || cmake --preset mingw >/dev/null
      cmake --build --preset mingw --target "$@"
    } >&2
    # The build names its programs' paths (CMakeLists.txt).
    while IFS=$'\t' read -r target path; do program[$target]=$path; done <build/programs.tsv
  else
    for target in "$@"; do program[$target]=$PWD/$target.exe; done
  fi
  for target in "$@"; do
    [ -f "${program[$target]:-}" ] || { echo "kit: $target.exe is missing from $PWD" >&2; exit 2; }
  done
}
