#!/usr/bin/env bash
# The benchmark. Its help text is usage() below.
set -euo pipefail
cd "$(dirname "$0")/../.."
. kit/command_line.sh
. kit/programs.sh

usage() { print_usage "${1:-2}" <<'EOF'
Benchmark: the launcher against a bare dialog and an NSIS installer under Wine,
on a Wine prefix and an Xvfb display of its own. Not part of the tests.

Usage: tools/bench/run.sh [ROUNDS]   (default 20 counted rounds)
       tools/bench/run.sh --medium [--delay-ms MS] [ROUNDS]
         the slow-medium mode (as root: it mounts a FUSE mirror)
       tools/bench/run.sh --kit [OPTIONS]
         the authors' kit against its floors (tools/bench/run.sh --kit --help)

BENCH_BUILD names another build folder than build/tools.
EOF
}

case "${1:-}" in -h|--help) usage 0 ;; esac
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
