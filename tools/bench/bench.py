#!/usr/bin/env python3
"""Times the launcher, the bare dialog and the peer installer to a visible dialog.

Usage: bench.py BUILD_DIR WINE_ROOT PEER_EXE [ROUNDS]

All programs start from one watcher process in one Wine prefix, interleaved
(one start of each per round), after one round that is not counted. Prints a
Markdown table of medians, the ratios, the file sizes and the goals.
"""
import datetime
import os
import statistics
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_package import make_package  # noqa: E402
from wine_box import windows_path, wine_env  # noqa: E402

SIZE_GOAL = 64 * 1024
BARE_RATIO_GOAL = 1.10


def run_watcher(watcher, wine_root, programs, rounds):
    env = wine_env(wine_root, "en_US.UTF-8")
    args = ["wine", watcher, "time", str(rounds + 1)] + [windows_path(p) for p in programs]
    out = subprocess.run(args, env=env, check=True, capture_output=True, text=True).stdout
    samples = {i: [] for i in range(len(programs))}
    failures = []
    for line in out.splitlines():
        fields = line.split("\t")
        if len(fields) != 6:
            continue
        round_, index, micros, peak, _cls, status = fields
        if status != "ok":
            failures.append(line)
            continue
        if int(round_) == 0:
            continue  # the warm-up round
        samples[int(index)].append((int(micros) / 1000.0, int(peak)))
    return samples, failures


def median(values):
    return statistics.median(values) if values else float("nan")


def quartiles(values):
    if len(values) < 4:
        return (min(values), max(values)) if values else (float("nan"), float("nan"))
    q = statistics.quantiles(values, n=4)
    return q[0], q[2]


def main():
    if len(sys.argv) not in (4, 5):
        sys.exit(__doc__)
    build, wine_root, peer = sys.argv[1:4]
    rounds = int(sys.argv[4]) if len(sys.argv) == 5 else 20
    setup = os.path.join(build, "Autorun", "Setup.exe")
    bare = os.path.join(build, "tools", "bench", "BareDialog.exe")
    watcher = os.path.join(build, "tools", "bench", "WatchDialog.exe")

    packages = os.path.join(build, "packages")
    for count in (1, 27, 2000):
        make_package(os.path.join(packages, "p%d" % count), count, setup)

    rows = [
        ("Setup.exe, 27 folders", os.path.join(packages, "p27", "Setup.exe")),
        ("bare dialog", bare),
        ("NSIS peer (LangDLL)", peer),
        ("Setup.exe, 1 folder", os.path.join(packages, "p1", "Setup.exe")),
        ("Setup.exe, 2000 folders", os.path.join(packages, "p2000", "Setup.exe")),
    ]
    samples, failures = run_watcher(watcher, wine_root, [p for _, p in rows], rounds)
    for line in failures:
        print("failed start: " + line, file=sys.stderr)

    times = {i: [t for t, _ in samples[i]] for i in samples}
    peaks = {i: [m for _, m in samples[i]] for i in samples}
    base = median(times[0])

    print("Benchmark, %s, %d counted rounds (interleaved), Wine %s"
          % (datetime.date.today().isoformat(), rounds,
             subprocess.run(["wine", "--version"], capture_output=True, text=True).stdout.strip()))
    print()
    print("| program | runs | time to visible dialog, median (IQR) | vs Setup.exe 27 | peak working set, median | file size |")
    print("|---|---|---|---|---|---|")
    for i, (name, path) in enumerate(rows):
        lo, hi = quartiles(times[i])
        print("| %s | %d | %.1f ms (%.1f–%.1f) | %.2f | %.1f MiB | %d bytes |"
              % (name, len(times[i]), median(times[i]), lo, hi, median(times[i]) / base,
                 median(peaks[i]) / 2**20, os.path.getsize(path)))
    print()

    setup_size = os.path.getsize(setup)
    bare_ratio = base / median(times[1])
    peer_ratio = base / median(times[2])
    growth = (median(times[4]) - median(times[3])) / 1999
    print("Setup.exe / bare dialog, time: %.3f" % bare_ratio)
    print("Setup.exe / NSIS peer, time: %.3f; size: %.3f" % (peer_ratio, setup_size / os.path.getsize(peer)))
    print("Setup.exe time per language folder (1 to 2000): %.3f ms" % growth)
    print()
    goals = [
        ("Setup.exe at most 64 KiB", setup_size <= SIZE_GOAL, "%d bytes" % setup_size),
        ("time within 1.10 x the bare dialog", bare_ratio <= BARE_RATIO_GOAL, "%.3f" % bare_ratio),
        ("faster than the NSIS peer", peer_ratio < 1.0, "%.3f" % peer_ratio),
        ("smaller than the NSIS peer", setup_size < os.path.getsize(peer),
         "%d < %d bytes" % (setup_size, os.path.getsize(peer))),
    ]
    for name, met, figure in goals:
        print("goal: %s: %s (%s)" % (name, "met" if met else "MISSED", figure))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
