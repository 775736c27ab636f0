#!/usr/bin/env bash
# Builds Setup.exe, makes the demo's packages and opens the launcher's dialog. Its help text is usage() below.
set -euo pipefail
cd "$(dirname "$0")/.."
. kit/command_line.sh
. kit/programs.sh
. kit/wine_helpers.sh

usage() { print_usage "${1:-2}" <<'EOF'
Builds Setup.exe, makes a sample driver package under build/demo/ with the
kit's maker (from tools/demo/package.toml) and opens the launcher's dialog
under Wine.

With DISPLAY set the dialog opens there: pick a language and press OK, and the
package's Install.exe shows which language and platform folder it came from.
Without DISPLAY the dialog opens on an Xvfb display of its own, a screenshot is
saved, and the dialog, the Wine prefix and the display are stopped again.
Either way the screenshot's path is printed; the picture is the dialog alone.

It also lays out the copies the checker's examples (docs/checker.md) check: build/demo/broken,
with mistakes (WIN32/German renamed german, WIN64/French without its
Install.exe, a WIN64/Thai folder without its WIN32 twin, and another title in
WIN32/Japanese); build/demo/modern, whose installers ask for Windows 10 in
their headers; build/demo/below-win64, whose description files sit only
below WIN64; build/demo/marked, whose WIN32/S_Chinese/DRVINFO.INI is saved as
UTF-8 with a byte-order mark; build/demo/other, whose Setup.exe is another
program (an installer copied over it); build/demo/expired, whose Setup.exe
is signed with a certificate that has expired; build/demo/typo.toml, the
sample package's description with German misspelt; build/demo/disc.iso, broken.iso,
driver.zip, stick.img (a USB stick's FAT image) and drivers.iso (the package
one folder down), the media of the checker's page; and build/demo/acme, what
the branding page's examples brand and sign with: icons (a large one, one of
megabytes, one that is no icon), a launcher cut short, a read-only output,
and throwaway certificates (one valid, one expired, one without its key).

  tools/demo.sh [--no-dialog]   (--no-dialog: build and lay out the packages only)
EOF
}

dialog=1
for arg in "$@"; do
  case "$arg" in
    --no-dialog) dialog="" ;;
    -h|--help) usage 0 ;;
    *) echo "demo: unknown option $arg" >&2; usage ;;
  esac
done
bootstrap tools/bootstrap.sh
cmake --preset mingw >/dev/null
cmake --build --preset mingw --target Setup demo_installer DialogProbe

demo="$PWD/build/demo"
pkg="$demo/package"
shot="$demo/setup-dialog.png"
export WINEPREFIX="$demo/wine"
quiet_wine

# The sample package, made and checked by the kit's maker from its description
# (with AutoPlay's three lines: a disc pressed from it offers to run Setup.exe,
# with its icon); its disc image and zip stay in build/demo/made/.
kit/make-package.sh tools/demo/package.toml --out "$demo/made" --replace
rm -rf "$pkg"
mv "$demo/made/package" "$pkg"
launcher="Z:${pkg//\//\\}\\Setup.exe"

# Its description with German misspelt, which the maker refuses; the installers' paths from build/demo.
{ printf "# The demo's sample package with German misspelt: kit/make-package.sh refuses it.\n"
  sed -e '1,/^[^#]/{/^#/d}' -e 's/"German"/"Germen"/' -e 's|"\.\./\.\./build/|"../|' tools/demo/package.toml
} >"$demo/typo.toml"

# The copy with mistakes.
broken="$demo/broken"
rm -rf "$broken"
cp -r "$pkg" "$broken"
mv "$broken/WIN32/German" "$broken/WIN32/german"
rm "$broken/WIN64/French/Install.exe"
# Left behind where the installer went missing: the checker's page points at it.
cp "$broken/WIN32/French/DRVINFO.INI" "$broken/WIN64/French/DRVINFO.INI"
mkdir -p "$broken/WIN64/Thai"
cp build/tools/demo/demo_installer.exe "$broken/WIN64/Thai/Install.exe"
printf '[MODELINFO]\r\nMODELTITLE=Sample Printer 2000\r\n' >"$broken/WIN32/Japanese/DRVINFO.INI"

# Installers linked for Windows 10: the subsystem version in the PE optional header.
modern="$demo/modern"
rm -rf "$modern"
cp -r "$pkg" "$modern"
python3 - "$modern" <<'EOF_PY'
import glob, struct, sys
for path in glob.glob(sys.argv[1] + "/WIN*/*/Install.exe"):
    with open(path, "r+b") as f:
        data = f.read()
        optional = struct.unpack_from("<I", data, 0x3C)[0] + 24
        f.seek(optional + 48)  # MajorSubsystemVersion, MinorSubsystemVersion
        f.write(struct.pack("<HH", 10, 0))
EOF_PY

# The description files where nothing reads them.
below="$demo/below-win64"
rm -rf "$below"
cp -r "$pkg" "$below"
for description in "$below"/WIN32/*/DRVINFO.INI; do
  mv "$description" "${description/\/WIN32\//\/WIN64\/}"
done

# A description file saved as UTF-8 with a byte-order mark, which Windows reads otherwise than Wine.
marked="$demo/marked"
rm -rf "$marked"
cp -r "$pkg" "$marked"
printf '\xef\xbb\xbf[MODELINFO]\r\nMODELTITLE=Sample Printer 2000 Driver Setup\r\n' >"$marked/WIN32/S_Chinese/DRVINFO.INI"

# Another program where the launcher belongs: the installer copied over Setup.exe.
other="$demo/other"
rm -rf "$other"
cp -r "$pkg" "$other"
cp "$other/WIN32/English/Install.exe" "$other/Setup.exe"

# The media the checker's page checks: a disc of three WIN32 folders mastered with Rock Ridge alone, which
# Windows does not read; a Joliet image cut short; and a zip of the same folders with an entry that climbs
# out and a second German folder in another case.
media="$demo/media"
rm -rf "$media" "$demo/disc.iso" "$demo/broken.iso" "$demo/driver.zip"
for language in English German S_Chinese; do
  mkdir -p "$media/WIN32/$language"
  cp "$pkg/WIN32/$language/Install.exe" "$pkg/WIN32/$language/DRVINFO.INI" "$media/WIN32/$language/"
done
cp "$pkg/Setup.exe" "$media/Setup.exe"
xorriso -as mkisofs -quiet -R -o "$demo/disc.iso" "$media" 2>/dev/null
xorriso -as mkisofs -quiet -R -J -o "$demo/whole.iso" "$pkg" 2>/dev/null
head -c "$(( $(stat -c %s "$demo/whole.iso") / 2 ))" "$demo/whole.iso" >"$demo/broken.iso"
rm -f "$demo/whole.iso"
python3 - "$media" "$demo/driver.zip" <<'EOF_PY'
import os, sys, zipfile
tree, path = sys.argv[1], sys.argv[2]
with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as archive:
    archive.writestr("../README.txt", "outside the package\r\n")
    for folder, _, names in sorted(os.walk(tree)):
        for name in sorted(names):
            full = os.path.join(folder, name)
            archive.write(full, os.path.relpath(full, tree))
    archive.writestr("WIN32/german/Install.exe", open(os.path.join(tree, "WIN32/German/Install.exe"), "rb").read())
EOF_PY

# A USB stick's image (FAT32) of three WIN32 folders, each with a title of its own, written out of name order
# with mtools (Thai, Spanish, S_Chinese); and a Joliet disc whose autorun.inf opens the package in Drivers.
sticky="$demo/stick-tree" drivers="$demo/drivers-tree"
rm -rf "$sticky" "$drivers" "$demo/stick.img" "$demo/drivers.iso"
for language in Thai Spanish S_Chinese; do
  mkdir -p "$sticky/WIN32/$language"
  cp "$pkg/WIN32/English/Install.exe" "$sticky/WIN32/$language/Install.exe"
  printf '[MODELINFO]\r\nMODELTITLE=Model %s\r\n' "$language" >"$sticky/WIN32/$language/DRVINFO.INI"
done
cp "$pkg/Setup.exe" "$sticky/Setup.exe"
PYTHONPATH="$PWD" python3 - "$sticky" "$demo/stick.img" <<'EOF_PY'
import sys
from tests.lib.stick_medium import format_stick, write_tree
tree, image = sys.argv[1:3]
write_tree(tree, format_stick(image, 32), {"": ["WIN32", "Setup.exe"], "WIN32": ["Thai", "Spanish", "S_Chinese"]})
EOF_PY
mkdir -p "$drivers"
cp -r "$media" "$drivers/Drivers"
printf '[autorun]\r\nopen=Drivers\\Setup.exe\r\nicon=Drivers\\Setup.exe\r\n' >"$drivers/autorun.inf"
xorriso -as mkisofs -quiet -R -J -o "$demo/drivers.iso" "$drivers" 2>/dev/null

# What the branding page brands with: the tests' vendor icon, one of PNG images alone, a file of two bytes
# that is no icon, one with a 1700x1700 PNG image beside two bitmaps, one whose 256x256 PNG image carries
# 3 MiB, the built launcher without its last 1,000 bytes, and a read-only file to brand onto.
acme="$demo/acme"
[ ! -d "$acme" ] || chmod -R u+w "$acme"
rm -rf "$acme"
mkdir -p "$acme"
PYTHONPATH="$PWD" python3 - "$acme" build/Autorun/Setup.exe <<'EOF_PY'
import os, random, sys
from tests.lib import icons
folder, setup = sys.argv[1], sys.argv[2]
bitmaps = [(16, icons.bitmap_image(16, (1, 2, 3), 24), 24), (32, icons.bitmap_image(32, (1, 2, 3), 24), 24)]
noise = random.Random(0).randbytes(3 * 1024 * 1024)
for name, data in (
        ("acme.ico", icons.vendor_icon()),
        ("acme-png.ico", icons.icon_file([(16, icons.png_image(16, (1, 2, 3)), 32),
                                          (32, icons.png_image(32, (1, 2, 3)), 32)])),
        ("bad.ico", b"BM"),
        ("big.ico", icons.icon_file(bitmaps + [(1700, icons.png_image(1700, (9, 8, 7)), 32)])),
        ("huge.ico", icons.icon_file(bitmaps + [(256, icons.png_image(256, (9, 8, 7)) + noise, 32)])),
        ("cut.exe", open(setup, "rb").read()[:-1000]),
        ("ro.exe", b"the vendor's own copy\r\n")):
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)
EOF_PY
chmod a-w "$acme/ro.exe"

# And signs with: a throwaway code-signing certificate made here, with a password of its own; one of the
# same key that expired on 2020-02-01 (openssl ca alone sets a certificate's dates); and the valid one
# without its key.
openssl rand -hex 16 >"$acme/password"
openssl req -x509 -newkey rsa:2048 -nodes -keyout "$acme/key.pem" -out "$acme/cert.pem" -days 30 \
  -subj "/CN=Acme Ltd. (demo)" -addext "extendedKeyUsage=codeSigning" 2>/dev/null
openssl pkcs12 -export -inkey "$acme/key.pem" -in "$acme/cert.pem" -out "$acme/acme.p12" \
  -passout "file:$acme/password"
ca="$acme/ca"
mkdir "$ca"
: >"$ca/index.txt"
printf '[ca]\ndefault_ca = demo\n[demo]\ndatabase = %s\nnew_certs_dir = %s\nserial = %s\ndefault_md = sha256\npolicy = names\nunique_subject = no\n[names]\ncommonName = supplied\n' \
  "$ca/index.txt" "$ca" "$ca/serial" >"$ca/ca.cnf"
printf '1000\n' >"$ca/serial"
printf 'basicConstraints=CA:FALSE\nkeyUsage=critical,digitalSignature\nextendedKeyUsage=codeSigning\n' >"$ca/usage.ext"
openssl req -new -key "$acme/key.pem" -subj "/CN=Acme Ltd. (demo, expired)" -out "$ca/expired.csr"
openssl ca -batch -selfsign -config "$ca/ca.cnf" -keyfile "$acme/key.pem" -in "$ca/expired.csr" \
  -startdate 20190201000000Z -enddate 20200201000000Z -extfile "$ca/usage.ext" -notext \
  -out "$ca/expired.pem" 2>/dev/null
openssl pkcs12 -export -inkey "$acme/key.pem" -in "$ca/expired.pem" -out "$acme/expired.p12" \
  -passout "file:$acme/password"
openssl pkcs12 -export -nokeys -in "$acme/cert.pem" -out "$acme/nokey.p12" -passout "file:$acme/password"
rm -rf "$acme/key.pem" "$ca"

# The sample package with its Setup.exe signed with the expired certificate and no time stamp (osslsigncode
# itself: kit/sign.sh refuses such a certificate).
expired="$demo/expired"
rm -rf "$expired"
cp -r "$pkg" "$expired"
rm "$expired/Setup.exe"
osslsigncode sign -pkcs12 "$acme/expired.p12" -readpass "$acme/password" -h sha256 \
  -in "$pkg/Setup.exe" -out "$expired/Setup.exe" >/dev/null
echo "packages: $pkg, $broken, $modern, $below, $marked, $other and $expired; media: $demo/disc.iso, $demo/broken.iso," \
  "$demo/driver.zip, $demo/stick.img, $demo/drivers.iso; the disc image and zip of $pkg: $demo/made; branding: $acme"
[ -n "$dialog" ] || exit 0

# A prefix of the demo's own, created once (64-bit: WIN64 applies).
create_prefix "$WINEPREFIX" win64 demo

# Marlett draws the caption's buttons; only the demo's prefix gets it.
if ! install_marlett "$WINEPREFIX" "$demo"; then
  echo "demo: could not fetch fonts-wine for its Marlett font: the caption's buttons show letters" >&2
fi

if [ -z "${DISPLAY:-}" ]; then
  trap 'wineserver -k 2>/dev/null || true; stop_display "$demo"' EXIT
  start_display "$demo"
  export DISPLAY=":$(cat "$demo/display")"

  (cd "$demo" && wine "$launcher" >/dev/null 2>&1) &
  launcher_pid=$!
  wine build/Autorun/DialogProbe.exe wait "$launcher" 60000
  # The window is visible before its controls have painted (on a new prefix most of all).
  sleep 1
  import -window root "$demo/screen.png"
  # The probe that closes the dialog tells where it was: the picture is cropped to it.
  answer=$(wine build/Autorun/DialogProbe.exe dialog "$launcher" cancel)
  wait "$launcher_pid"
  crop=$(printf '%s' "$answer" | python3 -c 'import json, sys
left, top, right, bottom = json.load(sys.stdin)["window_rect"]
print("%dx%d+%d+%d" % (right - left, bottom - top, left, top))')
  convert "$demo/screen.png" -crop "$crop" +repage "$shot"
  rm -f "$demo/screen.png"
  echo "screenshot: $shot"
else
  (cd "$demo" && wine "$launcher" >/dev/null 2>&1) &
  launcher_pid=$!
  wine build/Autorun/DialogProbe.exe wait "$launcher" 60000
  # Only the dialog's own window, not the user's whole screen.
  window=$(xwininfo -name "Sample Printer 2000 Driver Setup" 2>/dev/null | awk '/Window id:/ {print $4}')
  import -window "${window:-root}" "$shot"
  echo "screenshot: $shot"
  echo "The dialog is open on $DISPLAY: pick a language and press OK or Cancel."
  wait "$launcher_pid"
fi
