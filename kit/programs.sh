# Sourced by the kit's scripts, run from the kit's root (the folder that holds
# kit/), and by the developers' scripts: what is installed, run as root or with
# sudo, and the launcher's Windows programs they run. In a release bundle these
# are the prebuilt TARGET.exe beside kit/; in a source checkout they are built
# into build/ first, which needs the compilers that tools/bootstrap.sh installs.

# in_checkout: whether the kit runs from a source checkout rather than a bundle.
in_checkout() { [ -f CMakeLists.txt ]; }

# What a run remembers between runs (build/kit-state beside kit/): marks whose
# time says when a check last found everything in place.
KIT_STATE=build/kit-state

# bootstrap SCRIPT [OPTION]: root installs what is missing; anyone else needs
# sudo only when the script's --check finds something missing. A mark per
# script and options skips the check while nothing it looks at has changed
# since it last passed: the installed packages (dpkg's status file), the
# generated locales, the bootstrap scripts and the language table.
bootstrap() {
  local name="$*" mark input
  mark="$KIT_STATE/bootstrap${name//[!a-z0-9]/-}"
  if [ -f "$mark" ]; then
    for input in /var/lib/dpkg/status /usr/lib/locale/locale-archive "$1" kit/bootstrap.sh kit/languages.tsv; do
      [ ! -e "$input" ] || [ "$mark" -nt "$input" ] || { input=stale; break; }
    done
    [ "$input" = stale ] || return 0
  fi
  # Its time is the check's start: a change made during the check is seen next time.
  mkdir -p "$KIT_STATE"
  local started
  started=$(mktemp "$mark.XXXXXX")
  local done=1
  if [ "$(id -u)" -eq 0 ]; then "$@" || done=""
  elif ! "$1" --check "${@:2}"; then sudo "$@" || done=""; fi
  if [ -z "$done" ]; then
    rm -f "$started"
    return 1
  fi
  mv -f "$started" "$mark"
}

# What the programs are built from; a change below any of these (a folder's
# time changes when a file is added or removed) needs a build.
BUILD_INPUTS=(CMakeLists.txt CMakePresets.json cmake Autorun SetupCheck SetupBrand DialogProbe)

# build_is_current MARK TARGET...: whether the build that MARK stands for was
# of TARGETs that are all there, and nothing they are built from changed since.
build_is_current() {
  local mark="$1" target
  shift
  [ -f "$mark" ] && [ -f build/programs.tsv ] || return 1
  for target in "$@"; do [ -f "${program[$target]:-}" ] || return 1; done
  [ -z "$(find "${BUILD_INPUTS[@]}" -newer "$mark" -print -quit)" ]
}

# read_programs: program[TARGET] from the paths the build names (CMakeLists.txt).
read_programs() {
  local target path
  [ -f build/programs.tsv ] || return 0
  while IFS=$'\t' read -r target path; do program[$target]=$path; done <build/programs.tsv
}

# use_programs TARGET...: sets program[TARGET] to the path of each TARGET's
# program, built first in a checkout when what it is built from has changed
# (progress on stderr). One build at a time: runs started together share the
# build tree.
declare -A program=()
use_programs() {
  local target mark started lock
  if in_checkout; then
    printf -v mark -- '-%s' "$@"
    mark="$KIT_STATE/built$mark"
    read_programs
    if ! build_is_current "$mark" "$@"; then
      mkdir -p "$KIT_STATE"
      exec {lock}>"$KIT_STATE/build.lock"
      flock "$lock"
      read_programs
      if ! build_is_current "$mark" "$@"; then
        bootstrap tools/bootstrap.sh >&2
        started=$(mktemp "$mark.XXXXXX")
        if { [ -f build/build.ninja ] || cmake --preset mingw >/dev/null; } &&
           cmake --build --preset mingw --target "$@"; then
          mv -f "$started" "$mark"
        else
          rm -f "$started"
          exit 2
        fi >&2 {lock}>&-
        read_programs
      fi
      exec {lock}>&-
    fi
  else
    for target in "$@"; do program[$target]=$PWD/$target.exe; done
  fi
  for target in "$@"; do
    [ -f "${program[$target]:-}" ] || { echo "kit: $target.exe is missing from $PWD" >&2; exit 2; }
  done
}
