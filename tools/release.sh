#!/usr/bin/env bash
# Builds a release bundle and its checksum. Its help text is usage() below.
set -euo pipefail
cd "$(dirname "$0")/.."
. kit/command_line.sh
. kit/programs.sh

usage() { print_usage "${1:-2}" <<'EOF'
Builds a release from a clean build folder (build-release/) and writes
dist/Setup-<version>.zip and dist/SHA256SUMS. The version is the CMake
project version. The zip holds Setup.exe, SetupCheck.exe, SetupBrand.exe and
the preview's DialogProbe.exe, the package authors' kit (kit/, which runs
these programs), their guide (packages.md) and LICENSE, in a fixed order with
fixed times and the scripts executable, so that the same commit gives the
same zip.

Usage: tools/release.sh [--cert CERT.p12 --password-file FILE [--timestamp-url URL]]
                        [--icon ICO] [--product TEXT] [--description TEXT]
                        [--company TEXT] [--copyright TEXT] [--internal-name TEXT]
                        [--version A.B.C.D] [--build DIR] [--dist DIR]

Each option takes its value as --option VALUE or as --option=VALUE. The
branding options are those of kit/brand.sh: with any of them the bundle's
Setup.exe is branded (under Wine, by the SetupBrand.exe just built) before it
is signed. The zip keeps the project version in its name.

--build and --dist name other folders than build-release/ and dist/ (the
tests use them); the build folder is removed and made anew.

With a certificate both programs are signed by kit/sign.sh before they are
zipped; the options may also come from the environment as SETUP_SIGN_CERT,
SETUP_SIGN_PASSWORD_FILE and SETUP_SIGN_TIMESTAMP_URL. Without one nothing is
signed, and the script says so. SOURCE_DATE_EPOCH, when set, is the time
stamp of the programs, of the signatures and of the zip's entries; otherwise
they are fixed (0 in the programs, 1980-01-01 in the zip). Exit code: 0
written, 1 the build, the branding or the signing failed, 2 wrong arguments
(a branding input that cannot be used among them, as kit/brand.sh says).
EOF
}

cert=${SETUP_SIGN_CERT:-}
password_file=${SETUP_SIGN_PASSWORD_FILE:-}
timestamp_url=${SETUP_SIGN_TIMESTAMP_URL:-}
build=$PWD/build-release
dist=$PWD/dist
branding=()
while [ "$#" -gt 0 ]; do
  take_option "--cert --password-file --timestamp-url --build --dist --icon --product --description --company
               --copyright --internal-name --version" "$@" ||
    { echo "release: $option needs a value" >&2; usage; }
  shift "$taken"
  case "$option" in
  --cert) cert=$value ;;
  --password-file) password_file=$value ;;
  --timestamp-url) timestamp_url=$value ;;
  --build) build=$(realpath -m "$value") ;;
  --dist) dist=$(realpath -m "$value") ;;
  --icon) branding+=("$option" "$(realpath -m "$value")") ;;
  --product|--description|--company|--copyright|--internal-name|--version) branding+=("$option" "$value") ;;
  -h|--help) usage 0 ;;
  *) echo "release: unknown argument $option" >&2; usage ;;
  esac
done
if [ -n "$cert" ] && [ -z "$password_file" ]; then
  echo "release: a certificate needs --password-file (or SETUP_SIGN_PASSWORD_FILE)" >&2
  exit 2
fi
if [ -z "$cert" ] && [ -n "$timestamp_url$password_file" ]; then
  echo "release: a password file or time-stamp URL without --cert (or SETUP_SIGN_CERT)" >&2
  exit 2
fi

bootstrap tools/bootstrap.sh

rm -rf "$build"
cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/toolchain-mingw-i686.cmake" \
  -DCMAKE_BUILD_TYPE=MinSizeRel -DBUILD_TESTING=OFF >/dev/null
version=$(cat "$build/version.txt")

# The programs of the bundle: those the build lists for the kit (CMakeLists.txt).
programs=()
declare -A program_path=()
while IFS=$'\t' read -r target path; do
  programs+=("$target")
  program_path[$target]=$path
done <"$build/programs.tsv"
[ "${#programs[@]}" -gt 0 ] || { echo "release: the build lists no programs for the bundle" >&2; exit 1; }
if [ "${#branding[@]}" -gt 0 ] && ! printf '%s\n' "${programs[@]}" | grep -qx SetupBrand; then
  echo "release: branding needs the SetupBrand target, which this tree lacks" >&2
  exit 1
fi
cmake --build "$build" --target "${programs[@]}"

stage="$build/bundle"
mkdir -p "$stage"
for target in "${programs[@]}"; do
  cp "${program_path[$target]}" "$stage/$target.exe"
done
cp LICENSE "$stage/LICENSE"
# The kit as it is in the tree, its links (the language table) followed.
cp -RL kit "$stage/kit"
find "$stage/kit" -name __pycache__ -prune -exec rm -rf {} +
if [ -f docs/packages.md ]; then
  cp docs/packages.md "$stage/packages.md"
else
  echo "release: docs/packages.md is missing; the bundle leaves the guide out" >&2
fi

# Branded before signing: a signature covers the file's final bytes.
if [ "${#branding[@]}" -gt 0 ]; then
  # One branding: its prefix's wineserver stops with it.
  SETUP_BRAND_EXE="$stage/SetupBrand.exe" SETUP_BRAND_WINEPREFIX="$build/wine" SETUP_KIT_LINGER=0 \
    kit/brand.sh "$stage/Setup.exe" --out "$build/Setup-branded.exe" "${branding[@]}"
  mv -f "$build/Setup-branded.exe" "$stage/Setup.exe"
fi

if [ -n "$cert" ]; then
  for target in "${programs[@]}"; do
    kit/sign.sh "$stage/$target.exe" "$cert" "$password_file" ${timestamp_url:+"$timestamp_url"}
  done
else
  echo "release: no certificate given (--cert or SETUP_SIGN_CERT): the programs are NOT signed"
fi

mkdir -p "$dist"
zip="Setup-$version.zip"
python3 - "$stage" "$dist/$zip.tmp" <<'EOF'
import os
import sys
import time
import zipfile

stage, out = sys.argv[1], sys.argv[2]
epoch = os.environ.get("SOURCE_DATE_EPOCH")
# Zip times are local times from 1980 on, in steps of 2 seconds.
stamp = time.gmtime(max(int(epoch), 315532800)) if epoch else None
date_time = stamp[:6] if stamp else (1980, 1, 1, 0, 0, 0)
names = []
for folder, subfolders, files in os.walk(stage):
    names += [os.path.relpath(os.path.join(folder, name), stage) for name in files]
with zipfile.ZipFile(out, "w") as archive:
    for name in sorted(names):
        path = os.path.join(stage, name)
        entry = zipfile.ZipInfo(name, date_time)
        entry.compress_type = zipfile.ZIP_DEFLATED
        entry.create_system = 3
        # The scripts stay executable; nothing else of the build's modes is kept.
        entry.external_attr = (0o755 if os.stat(path).st_mode & 0o100 else 0o644) << 16
        with open(path, "rb") as f:
            archive.writestr(entry, f.read(), compresslevel=9)
        if os.sep not in name:
            print("  %-16s %9d bytes" % (name, entry.file_size))
    print("  %-16s %9d files" % ("kit/", sum(name.startswith("kit" + os.sep) for name in names)))
EOF
mv -f "$dist/$zip.tmp" "$dist/$zip"
(cd "$dist" && sha256sum "$zip" >SHA256SUMS)
echo "wrote $dist/$zip and $dist/SHA256SUMS:"
cat "$dist/SHA256SUMS"
