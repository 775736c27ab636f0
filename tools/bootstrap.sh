#!/usr/bin/env bash
# Installs everything the build and the tests need. Its help text is usage() below.
set -euo pipefail
. "$(dirname "$0")/../kit/bootstrap.sh"

usage() { print_usage "${1:-2}" <<'EOF'
Installs, as root on Debian, everything the build and the tests need: what
the authors' kit needs (kit/bootstrap.sh), and the compilers, CMake,
GoogleTest and the tools the tests use.
Idempotent: when every tool is already present it only checks and returns.

Usage: tools/bootstrap.sh [--check] [--extras]

--check (anyone): exit 0 when nothing is missing, else 1, installing nothing.
--extras: also what the preview, tools/bench and tools/gallery need (the
preview's fonts, the peer installer); the tests need none of it.
EOF
}

packages=(
  g++-mingw-w64-i686-posix binutils-mingw-w64-i686
  cmake ninja-build googletest llvm clang lld
  osslsigncode openssl  # Authenticode signing and the signing tests' throwaway certificates
  libclang-rt-14-dev  # libFuzzer and the sanitizers of the host fuzz run
  xvfb x11-utils  # the tests' display; the demo finds its dialog's window
  locales imagemagick
  fonts-dejavu-core  # the labels of the preview test's contact sheet
  genisoimage  # disc images mastered by the tests (xorriso comes with the kit's --make)
  unzip  # the kit benchmark's floor for a zip (its quick run is a test)
  python3-fusepy  # the tests' mirror of a slow or failing medium
  ntfs-3g fusefat  # the media tests' real NTFS and FAT file systems (mkfs.fat and mtools, which fill sticks: the kit's --make)
  python3-jsonschema  # the SARIF log checked against its schema
  python3-pefile  # version blocks read from outside: the checker's reading and the branded launcher's
)
# The locale of every resource language: the end-to-end tests open the dialog in each.
mapfile -t locales < <(preview_locales)

# The tests make packages with the kit's maker.
check_only="" kit_options=(--make)
for arg in "$@"; do
  case "$arg" in
    --check) check_only=1; kit_options+=(--check) ;;
    --extras) kit_options+=(--preview); packages+=(nsis) ;;
    -h|--help) usage 0 ;;
    *) echo "bootstrap: unknown option $arg" >&2; usage ;;
  esac
done

# npm installs the SARIF validators into the build tree; a Node.js that brings
# its own npm (and conflicts with Debian's) serves as well.
command -v npm >/dev/null || packages+=(npm)

status=0
"$(dirname "$0")/../kit/bootstrap.sh" "${kit_options[@]}" || status=$?
provide "$check_only" bootstrap "${packages[@]}" -- "${locales[@]}" || status=$?
exit $status
