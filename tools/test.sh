#!/usr/bin/env bash
# Installs what the build and the tests need, builds, and runs every test under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "$(id -u)" -eq 0 ]; then
  tools/bootstrap.sh
else
  sudo tools/bootstrap.sh
fi
cmake --preset mingw >/dev/null
cmake --build --preset mingw
status=0
ctest --preset mingw || status=$?
# The fixtures stop the prefixes' wineservers and the display; make sure of it
# even when CTest itself was cut short.
tests/wine/teardown.sh "$PWD/build/wine"
exit $status
