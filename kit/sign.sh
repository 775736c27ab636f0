#!/usr/bin/env bash
# Signs a Windows executable with Authenticode through osslsigncode. Its help text is usage() below.
set -euo pipefail
. "$(dirname "$0")/command_line.sh"

usage() { print_usage "${1:-2}" <<'EOF'
Signs a Windows executable with Authenticode (SHA-256) through osslsigncode.

Usage: kit/sign.sh [-o OUT.exe] FILE.exe CERT.p12 PASSWORD_FILE [TIMESTAMP_URL]

Without -o the file is signed in place; with it FILE.exe stays as it is and
the signed copy is OUT.exe. The certificate is a PKCS#12 file holding the
key and a certificate for code signing (extended key usage codeSigning);
PASSWORD_FILE holds its password on the first line.
TIMESTAMP_URL, when given, is an RFC 3161 time-stamp server, so that the
signature stays valid after the certificate expires (it needs the network).
The PE checksum is recomputed. With SOURCE_DATE_EPOCH set, the signature
carries that time as its signing time, so that signing the same file again
gives the same bytes.

An empty PASSWORD_FILE stands for an empty password. A certificate that has
expired or is not valid yet is refused: Windows counts a signature only while
its certificate is valid (at the time stamp's time, or without one, at the
moment the prompt checks it), so users would see an unknown publisher.

On any error (wrong password, no private key, a certificate not meant for
code signing or out of its validity) the input is left untouched and nothing
is written. Exit code: 0 signed, 1 not signed (the message says why), 2 wrong
arguments.
EOF
}

fail() {
  echo "sign: $*" >&2
  exit 1
}

out="" files=()
while [ "$#" -gt 0 ]; do
  take_option -o "$@" || { echo "sign: -o needs a file" >&2; usage; }
  shift "$taken"
  case "$option" in
    -o) out=$value ;;
    -h|--help) usage 0 ;;
    -*) echo "sign: unknown option $option" >&2; usage ;;
    *) files+=("$option") ;;
  esac
done
[ "${#files[@]}" -eq 3 ] || [ "${#files[@]}" -eq 4 ] || usage
file=${files[0]} cert=${files[1]} password_file=${files[2]} timestamp_url=${files[3]:-}
[ -n "$out" ] || out=$file

[ -f "$file" ] || fail "no such file: $file"
[ -f "$cert" ] || fail "no such certificate: $cert"
[ -f "$password_file" ] || fail "no such password file: $password_file"
command -v osslsigncode >/dev/null || fail "osslsigncode is not installed (kit/bootstrap.sh --sign installs it)"
command -v openssl >/dev/null || fail "openssl is not installed (kit/bootstrap.sh --sign installs it)"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# An empty file is an empty password; openssl reads a password from a file's first line only.
if [ ! -s "$password_file" ]; then
  printf '\n' >"$work/password"
  password_file=$work/password
fi

# The certificate itself, which also proves the password.
if ! openssl pkcs12 -in "$cert" -passin "file:$password_file" -nokeys -clcerts \
    -out "$work/cert.pem" 2>"$work/openssl.log" &&
   ! openssl pkcs12 -legacy -in "$cert" -passin "file:$password_file" -nokeys -clcerts \
    -out "$work/cert.pem" 2>>"$work/openssl.log"; then
  fail "cannot open $cert with the password in $password_file (wrong password, or not a PKCS#12 file)"
fi
# The key, without which nothing is signed; -clcerts gives no certificate without it either.
key_text=$(openssl pkcs12 -in "$cert" -passin "file:$password_file" -nocerts -nodes 2>/dev/null ||
           openssl pkcs12 -legacy -in "$cert" -passin "file:$password_file" -nocerts -nodes 2>/dev/null || true)
grep -q "PRIVATE KEY" <<<"$key_text" ||
  fail "$cert holds no private key, only certificates: export it again with its key (the .p12 the certificate's issuer or your key store gives, not the certificate alone)"
# Windows counts a signature only while its certificate is valid: at the time
# stamp's time, or without one at the moment it checks.
not_before=$(openssl x509 -in "$work/cert.pem" -noout -startdate | cut -d= -f2)
not_after=$(openssl x509 -in "$work/cert.pem" -noout -enddate | cut -d= -f2)
if ! openssl x509 -in "$work/cert.pem" -noout -checkend 0 >/dev/null; then
  fail "the certificate in $cert expired on $not_after: Windows would not count a signature made with it (a time stamp made now is after that date too), and the elevation prompt would name an unknown publisher; renew the certificate"
fi
if [ "$(date -u -d "$not_before" +%s)" -gt "$(date -u +%s)" ]; then
  fail "the certificate in $cert is not valid before $not_before: until then Windows counts no signature made with it (and with a time stamp made now, never), so the elevation prompt would name an unknown publisher; sign once it is valid"
fi
# Windows accepts an Authenticode signature only from a certificate for code signing.
usage_text=$(openssl x509 -in "$work/cert.pem" -noout -ext extendedKeyUsage 2>/dev/null || true)
grep -q "Code Signing" <<<"$usage_text" ||
  fail "the certificate in $cert is not for code signing (its extended key usage lacks codeSigning)"

options=(-pkcs12 "$cert" -readpass "$password_file" -h sha256)
[ -z "$timestamp_url" ] || options+=(-ts "$timestamp_url")
[ -z "${SOURCE_DATE_EPOCH:-}" ] || options+=(-time "$SOURCE_DATE_EPOCH")

# Signed next to the output, then moved over it: the output appears whole or not at all.
tmp=$(mktemp "$(dirname "$out")/.sign.XXXXXX")
trap 'rm -rf "$work"; rm -f "$tmp"' EXIT
rm -f "$tmp"
if ! osslsigncode sign "${options[@]}" -in "$file" -out "$tmp" >"$work/sign.log" 2>&1; then
  cat "$work/sign.log" >&2
  fail "osslsigncode could not sign $file"
fi
[ -s "$tmp" ] || fail "osslsigncode ended with exit code 0 and wrote no signed copy of $file"
chmod --reference="$file" "$tmp"
mv -f "$tmp" "$out"
echo "signed: $out"
