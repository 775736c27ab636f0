#!/usr/bin/env bash
# Checks what Setup.exe imports, so that it loads on Windows XP and later:
# - only KERNEL32, USER32, GDI32, COMCTL32 (and msvcrt);
# - no static import of GetNativeSystemInfo or SetDefaultDllDirectories, which
#   XP lacks and the launcher looks up at run time;
# - no function that neither the launcher's own code calls nor its start-up
#   needs (the imports of an empty program built and started the same way);
# - a subsystem and OS version in the PE header that XP accepts (at most 5.1).
# Usage: check_imports.sh OBJDUMP NM EXE BASELINE_EXE OBJECT_OR_LIBRARY...
set -euo pipefail
objdump=$1 nm=$2 exe=$3 baseline=$4
shift 4

# "DLL FUNCTION" lines of an executable's import table.
imports() {
  "$objdump" -p "$1" | awk '
    /^[[:space:]]*DLL Name:/ { dll = toupper($3); next }
    dll != "" && /^[[:space:]]*$/ { dll = ""; next }
    dll != "" && $1 ~ /^[0-9a-f]+$/ && NF >= 3 { print dll, $3 }'
}

status=0
fail() { echo "FAIL: $*"; status=1; }

exe_imports=$(imports "$exe")
[ -n "$exe_imports" ] || { echo "no import table in $exe"; exit 1; }
echo "imports of $exe:"
printf '%s\n' "$exe_imports" | sed 's/^/  /'

for dll in $(printf '%s\n' "$exe_imports" | cut -d' ' -f1 | sort -u); do
  case "$dll" in
    KERNEL32.DLL|USER32.DLL|GDI32.DLL|COMCTL32.DLL|MSVCRT.DLL) ;;
    *) fail "unexpected DLL $dll" ;;
  esac
done

for late in GetNativeSystemInfo SetDefaultDllDirectories; do
  grep -qw "$late" <<<"$exe_imports" && fail "$late is imported; it must be looked up at run time"
done

# Functions the launcher's own objects call through the import table
# (__imp__Name@N), or directly by name, as clang's calls to memset are, which
# the linker resolves to an import thunk.
own=$("$nm" -u "$@" 2>/dev/null |
  sed -n -e '/__imp__/{s/.*__imp__\([A-Za-z0-9_]*\).*/\1/p;d;}' -e 's/^ *U _\([A-Za-z0-9_@]*\)$/\1/p' |
  sed 's/@[0-9]*$//' | sort -u)
startup=$(imports "$baseline" | cut -d' ' -f2 | sort -u)
[ -n "$own" ] || fail "no calls found in the launcher's objects"
[ -n "$startup" ] || fail "no imports found in the baseline program"
for fn in $(printf '%s\n' "$exe_imports" | cut -d' ' -f2 | sort -u); do
  grep -qx "$fn" <<<"$own"$'\n'"$startup" || fail "$fn is imported but neither the launcher nor its start-up calls it"
done

# XP accepts images whose subsystem and OS versions are at most 5.1.
header=$("$objdump" -p "$exe")
for field in OSystem Subsystem; do
  major=$(printf '%s\n' "$header" | awk -v f="Major${field}Version" '$1 == f { print $2 }')
  minor=$(printf '%s\n' "$header" | awk -v f="Minor${field}Version" '$1 == f { print $2 }')
  echo "$field version: $major.$minor"
  if [ -z "$major" ] || [ "$major" -gt 5 ] || { [ "$major" -eq 5 ] && [ "$minor" -gt 1 ]; }; then
    fail "$field version $major.$minor is newer than Windows XP accepts"
  fi
done
exit $status
