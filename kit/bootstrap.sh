#!/usr/bin/env bash
# Installs what the package authors' kit needs. Its help text is usage() below;
# sourced (by tools/bootstrap.sh) it only defines the lists and functions.
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/command_line.sh"

usage() { print_usage "${1:-2}" <<'EOF'
Installs, as root on Debian, what the package authors' kit needs to check a
package (a folder, a disc image or a zip): Wine, 32- and 64-bit, Python 3,
FUSE 3, pycdlib and 7zip. With --preview also what the preview
needs: Xvfb, ImageMagick, fonts for every script the dialog shows and the
locale of each resource language. With --sign also what kit/sign.sh needs:
osslsigncode and openssl. With --make also what kit/make-package.sh masters
media with: xorriso (disc images), dosfstools and mtools (FAT stick images).
Idempotent: when everything is already present it only checks and returns.

Usage: kit/bootstrap.sh [--check] [--preview] [--sign] [--make]

--check (anyone): exit 0 when nothing is missing, else 1, naming what is
missing on stderr and installing nothing. Exit code: 0 everything in place,
1 something is missing (or could not be installed), 2 wrong arguments.
EOF
}

checking=(
  wine wine32:i386 wine64
  python3 fuse3  # a disc image's, a stick's and a zip's view is a FUSE file system (fusermount3 mounts it)
  python3-pycdlib  # a disc image's ISO 9660 and Joliet records
  7zip  # Deflate64 zip entries, which Windows writes and Python's zipfile cannot read
)
previewing=(
  xvfb imagemagick fonts-dejavu-core  # the displays, the shots, the sheet's labels
  fonts-noto-core fonts-noto-cjk fonts-thai-tlwg  # the dialog in every script
  locales
)
signing=(osslsigncode openssl)  # Authenticode signatures, from Linux
making=(xorriso dosfstools mtools)  # the maker's disc images and FAT stick images

# preview_locales: the locale of each resource language, from the launcher's table.
preview_locales() {
  local langid locale
  while IFS=$'\t' read -r langid locale _; do
    case "$langid" in [0-9]*) printf '%s\n' "$locale" ;; esac
  done <"$(dirname "${BASH_SOURCE[0]}")/languages.tsv"
}

# missing_locales LOCALE...: those of the LOCALEs (en_US.UTF-8, say) not generated yet.
missing_locales() {
  local have l
  have=$(locale -a 2>/dev/null | tr 'A-Z' 'a-z' | sed 's/utf8/utf-8/')
  for l in "$@"; do
    # A here-string: grep -q stops reading at a match, which would cut off a
    # printf still writing a long list into a pipe (SIGPIPE).
    grep -qx "$(printf '%s' "$l" | tr 'A-Z' 'a-z')" <<<"$have" || printf '%s\n' "$l"
  done
}

# provide CHECK_ONLY NAME PACKAGE... -- LOCALE...: installs the Debian packages
# and generates the locales that are missing; with CHECK_ONLY set, only says
# what is missing (exit code 1) or nothing (0). NAME prefixes its messages.
provide() {
  local check_only="$1" name="$2" p l
  shift 2
  local packages=() locales=() missing=() want=()
  while [ "$#" -gt 0 ] && [ "$1" != "--" ]; do packages+=("$1"); shift; done
  [ "$#" -eq 0 ] || shift
  locales=("$@")
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  while IFS= read -r l; do want+=("$l"); done < <(missing_locales "${locales[@]}")
  local named=("${missing[@]}" "${want[@]/#/locale }")
  if [ -n "$check_only" ]; then
    [ "${#named[@]}" -eq 0 ] || { echo "$name: missing: ${named[*]}" >&2; return 1; }
    return 0
  fi
  if [ "${#named[@]}" -gt 0 ] && [ "$(id -u)" -ne 0 ]; then
    echo "$name: missing: ${named[*]}; run this script as root" >&2
    return 1
  fi

  if [ "${#missing[@]}" -gt 0 ]; then
    export DEBIAN_FRONTEND=noninteractive
    dpkg --print-foreign-architectures | grep -qx i386 || dpkg --add-architecture i386
    # Callers may test this function's status, which turns set -e off inside it.
    apt-get update -q || return 1
    apt-get install -y -q --no-install-recommends "${missing[@]}" || return 1
  fi
  if [ "${#want[@]}" -gt 0 ]; then
    for l in "${want[@]}"; do
      grep -q "^${l} UTF-8" /etc/locale.gen 2>/dev/null || echo "${l} UTF-8" >> /etc/locale.gen
    done
    # localedef adds each locale to the archive; locale-gen would rebuild it whole
    # and briefly take away locales that running programs use.
    for l in "${want[@]}"; do localedef -i "${l%%.*}" -f UTF-8 "$l" || return 1; done
  fi
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  check_only="" packages=("${checking[@]}") locales=()
  for arg in "$@"; do
    case "$arg" in
      --check) check_only=1 ;;
      --preview) packages+=("${previewing[@]}"); while IFS= read -r l; do locales+=("$l"); done < <(preview_locales) ;;
      --sign) packages+=("${signing[@]}") ;;
      --make) packages+=("${making[@]}") ;;
      -h|--help) usage 0 ;;
      *) echo "bootstrap: unknown option $arg" >&2; usage ;;
    esac
  done
  provide "$check_only" bootstrap "${packages[@]}" -- "${locales[@]}"
fi
