#!/usr/bin/env bash
# Fails when the executable imports a DLL other than the four system DLLs
# (and msvcrt), or imports GetNativeSystemInfo statically.
# Usage: check_imports.sh OBJDUMP EXE
set -euo pipefail
dump=$("$1" -p "$2")
dlls=$(printf '%s\n' "$dump" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr 'a-z' 'A-Z' | sort -u)
echo "imported DLLs:" $dlls
[ -n "$dlls" ] || { echo "no import table found"; exit 1; }
status=0
for dll in $dlls; do
  case "$dll" in
    KERNEL32.DLL|USER32.DLL|GDI32.DLL|COMCTL32.DLL|MSVCRT.DLL) ;;
    *) echo "unexpected import: $dll"; status=1 ;;
  esac
done
if printf '%s\n' "$dump" | grep -qw GetNativeSystemInfo; then
  echo "GetNativeSystemInfo is imported; it must be looked up at run time"
  status=1
fi
exit $status
