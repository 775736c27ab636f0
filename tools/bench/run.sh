#!/usr/bin/env bash
# Benchmark: the launcher against a bare dialog and an NSIS installer under Wine,
# on a Wine prefix and an Xvfb display of its own. Not part of the tests.
# Usage: tools/bench/run.sh [ROUNDS]   (default 20 counted rounds)
#        tools/bench/run.sh --medium [--delay-ms MS] [ROUNDS]
#          the slow-medium mode (as root: it mounts a FUSE mirror)
#        tools/bench/run.sh --kit [OPTIONS]
#          the authors' kit against its floors (tools/bench/kit_bench.py --help)
# BENCH_BUILD names another build folder than build/tools.
set -euo pipefail
cd "$(dirname "$0")/../.."
. kit/programs.sh
if [ "${1:-}" = "--kit" ]; then
  shift
  # The kit builds what it runs, in build/, as an author's checkout does.
  bootstrap tools/bootstrap.sh --extras >&2
  exec env PYTHONPATH="$PWD" python3 -m tools.bench.kit_bench "$@"
fi
build="$(realpath -m "${BENCH_BUILD:-build/tools}")"
tools/bench/build-tools.sh "$build"

mkdir -p "$build/peer"
makensis -V1 -DOUTFILE="$build/peer/PeerSetup.exe" tools/bench/peer.nsi

wine_root="$build/wine"
trap 'kit/preview/winebox.sh stop "$wine_root"' EXIT
kit/preview/winebox.sh start "$wine_root"
PYTHONPATH="$PWD" python3 -m tools.bench.bench "$build" "$wine_root" "$build/peer/PeerSetup.exe" "$@"
