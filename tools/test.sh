#!/usr/bin/env bash
# Installs what the build and the tests need, builds with mingw-w64 gcc and with
# clang, and runs every test under Wine on both builds.
set -euo pipefail
cd "$(dirname "$0")/.."
. kit/programs.sh
bootstrap tools/bootstrap.sh
cmake --preset mingw >/dev/null
cmake --build --preset mingw
status=0
# In random order, so that a test that depends on another's leftovers or timing
# fails here rather than on a developer's machine.
ctest --preset mingw --schedule-random || status=$?
# The fixtures stop the prefixes' wineservers and the display; make sure of it
# even when CTest itself was cut short.
tests/wine/teardown.sh "$PWD/build/wine"

# The second compiler: the same programs built with clang and lld into
# build-clang/, and the same tests run on them (the host-side fuzzer aside).
cmake --preset clang >/dev/null
cmake --build --preset clang
ctest --preset clang --schedule-random || status=$?
tests/wine/teardown.sh "$PWD/build-clang/wine"
exit $status
