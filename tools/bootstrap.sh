#!/usr/bin/env bash
# Installs, as root on Debian, everything the build and the tests need.
# Idempotent: when every tool is already present it only checks and returns.
# --check (anyone): exit 0 when nothing is missing, else 1, installing nothing.
set -euo pipefail

packages=(
  g++-mingw-w64-i686-posix binutils-mingw-w64-i686
  cmake ninja-build googletest llvm clang lld
  osslsigncode openssl  # Authenticode signing and the signing tests' throwaway certificates
  libclang-rt-14-dev  # libFuzzer and the sanitizers of the host fuzz run
  wine wine32:i386 wine64 xvfb x11-utils
  locales python3 imagemagick
  fonts-dejavu-core  # the labels of the preview test's contact sheet
  fuse3 python3-fusepy
  xorriso genisoimage python3-pycdlib  # disc images: mastered by the tests, read by the checker
  ntfs-3g dosfstools fusefat  # the media tests' real NTFS and FAT file systems
  python3-jsonschema  # the SARIF log checked against its schema
  7zip  # Deflate64 zip entries, which Windows writes and Python's zipfile cannot read
  python3-pefile  # version blocks read from outside: the checker's reading and the branded launcher's
)
locales=(en_US.UTF-8 de_DE.UTF-8 fr_FR.UTF-8 ar_SA.UTF-8 ja_JP.UTF-8 ca_ES.UTF-8 th_TH.UTF-8)

# --extras: also what tools/bench and tools/gallery need (the peer installer, the
# image tools, fonts for every script, a locale for each resource language); the
# tests need none of it.
check_only=""
if [ "${1:-}" = "--check" ]; then check_only=1; shift; fi
if [ "${1:-}" = "--extras" ]; then
  packages+=(nsis imagemagick fonts-dejavu-core fonts-noto-core fonts-noto-cjk fonts-thai-tlwg)
  # Every resource language's locale, from the launcher's table of them.
  while IFS=$'\t' read -r langid locale _; do
    case "$langid" in [0-9]*) [[ " ${locales[*]} " == *" $locale "* ]] || locales+=("$locale") ;; esac
  done < "$(dirname "$0")/../Autorun/res/languages.tsv"
fi

# npm installs the SARIF validators into the build tree; a Node.js that brings
# its own npm (and conflicts with Debian's) serves as well.
command -v npm >/dev/null || packages+=(npm)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ -n "$check_only" ]; then
  have=$(locale -a 2>/dev/null | tr 'A-Z' 'a-z' | sed 's/utf8/utf-8/')
  for l in "${locales[@]}"; do
    grep -qx "$(printf '%s' "$l" | tr 'A-Z' 'a-z')" <<<"$have" || missing+=("locale $l")
  done
  [ "${#missing[@]}" -eq 0 ] || { echo "bootstrap: missing: ${missing[*]}" >&2; exit 1; }
  exit 0
fi

if [ "${#missing[@]}" -gt 0 ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "bootstrap: missing packages (${missing[*]}); run this script as root" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  dpkg --print-foreign-architectures | grep -qx i386 || dpkg --add-architecture i386
  apt-get update -q
  apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# Generate only the locales that are not there yet.
want=()
have=$(locale -a 2>/dev/null | tr 'A-Z' 'a-z' | sed 's/utf8/utf-8/')
for l in "${locales[@]}"; do
  grep -qx "$(printf '%s' "$l" | tr 'A-Z' 'a-z')" <<<"$have" || want+=("$l")
done
if [ "${#want[@]}" -gt 0 ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "bootstrap: missing locales (${want[*]}); run this script as root" >&2
    exit 1
  fi
  for l in "${want[@]}"; do
    grep -q "^${l} UTF-8" /etc/locale.gen 2>/dev/null || echo "${l} UTF-8" >> /etc/locale.gen
  done
  # localedef adds each locale to the archive; locale-gen would rebuild it whole
  # and briefly take away locales that running programs use.
  for l in "${want[@]}"; do localedef -i "${l%%.*}" -f UTF-8 "$l"; done
fi
