#!/usr/bin/env bash
# Builds Setup.exe.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "$(id -u)" -eq 0 ]; then tools/bootstrap.sh; else sudo tools/bootstrap.sh; fi
cmake --preset mingw >/dev/null
cmake --build --preset mingw --target Setup
echo "built: $PWD/build/Autorun/Setup.exe"
