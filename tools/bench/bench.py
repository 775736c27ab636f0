#!/usr/bin/env python3
"""Times the launcher, the bare dialog and the peer installer to a visible dialog.

Usage: bench.py BUILD_DIR WINE_ROOT PEER_EXE [ROUNDS] [--medium [--delay-ms MS]]

All programs start from one probe process in one Wine prefix, interleaved
(one start of each per round), after one round that is not counted. Prints a
Markdown table of medians, the ratios, the file sizes and the goals.

--medium: the slow-medium mode. The 27-language package and the peer are read
through a mirror (tests/lib/mirror.py) that waits MS milliseconds (15 by
default) on every open and every listing, one request at a time, and from the
local disk, interleaved; the mirror's log tells what each start opened and
listed before its dialog was visible.
"""
import argparse
import collections
import datetime
import json
import os
import shutil
import statistics
import subprocess
import sys

from kit.medium.wine_paths import windows_path
from kit.preview.wine_box import wine_env
from tests.lib import mirror
from tools.bench.make_package import make_package

SIZE_GOAL = 64 * 1024
BARE_RATIO_GOAL = 1.10


def run_probe(probe, wine_root, programs, rounds, mark_folder=None):
    """{program index: [(milliseconds to a visible window, peak working set)]}
    of the counted rounds, and the starts that failed, as the probe reported
    them."""
    env = wine_env(wine_root, "en_US.UTF-8")
    marks = ["--mark", windows_path(mark_folder)] if mark_folder else []
    args = ["wine", probe, "time", str(rounds + 1)] + marks + [windows_path(p) for p in programs]
    out = subprocess.run(args, env=env, check=True, capture_output=True, text=True, encoding="utf-8").stdout
    samples = {i: [] for i in range(len(programs))}
    failures = []
    for line in out.splitlines():
        start = json.loads(line)
        if start["status"] != "ok":
            failures.append(line)
        elif start["round"] > 0:  # round 0 warms up
            samples[start["index"]].append((start["microseconds"] / 1000.0, start["peak_working_set"]))
    return samples, failures


def median(values):
    return statistics.median(values) if values else float("nan")


def quartiles(values):
    if len(values) < 4:
        return (min(values), max(values)) if values else (float("nan"), float("nan"))
    q = statistics.quantiles(values, n=4)
    return q[0], q[2]


def operations_before_shown(log, runs):
    """{(round, index): [(kind, path), ...]}: what the medium saw between the
    start of each run and its visible dialog."""
    spans = collections.defaultdict(list)
    current = None
    for kind, text in mirror.read_operations(log):
        if kind == "mark":
            round_, index, what = text.split("-")
            current = (int(round_), int(index)) if what == "start" else None
        elif current is not None:
            spans[current].append((kind, text))
    return {run: spans.get(run, []) for run in runs}


def count_operations(operations):
    opens = [p for k, p in operations if k == "open"]
    return {"opens": len(opens),
            "descriptions": sum(1 for p in opens if p.rsplit("/", 1)[-1].lower() == "drvinfo.ini"),
            "listings": sum(1 for k, _ in operations if k == "list")}


def run_medium(build, wine_root, peer, rounds, delay_ms):
    setup = os.path.join(build, "Autorun", "Setup.exe")
    probe = os.path.join(build, "Autorun", "DialogProbe.exe")
    local = os.path.join(build, "packages", "p27")
    make_package(local, 27, setup)
    source = os.path.join(build, "medium-source")
    make_package(os.path.join(source, "p27"), 27, setup)
    os.makedirs(os.path.join(source, "peer"), exist_ok=True)
    shutil.copy(peer, os.path.join(source, "peer", "PeerSetup.exe"))
    mount, log = os.path.join(build, "medium"), os.path.join(build, "medium.log")
    mirror.unmount_stale(mount)

    rows = [
        ("Setup.exe, 27 languages", "mirror, %g ms" % delay_ms, os.path.join(mount, "p27", "Setup.exe")),
        ("NSIS peer (LangDLL)", "mirror, %g ms" % delay_ms, os.path.join(mount, "peer", "PeerSetup.exe")),
        ("Setup.exe, 27 languages", "local disk", os.path.join(local, "Setup.exe")),
        ("NSIS peer (LangDLL)", "local disk", peer),
    ]
    process = mirror.start_mirror(source, mount, log, delay_ms)
    try:
        samples, failures = run_probe(probe, wine_root, [p for _, _, p in rows], rounds, mount)
    finally:
        mirror.stop_mirror(process, mount)
    for line in failures:
        print("failed start: " + line, file=sys.stderr)
    spans = operations_before_shown(log, [(r, i) for r in range(rounds + 1) for i in range(len(rows))])
    times = {i: [t for t, _ in samples[i]] for i in samples}

    print("Slow medium, %s, %d counted rounds (interleaved), a delay of %g ms per open and per listing, Wine %s"
          % (datetime.date.today().isoformat(), rounds, delay_ms,
             subprocess.run(["wine", "--version"], capture_output=True, text=True).stdout.strip()))
    print()
    print("| program | read from | runs | time to visible dialog, median (IQR) | vs peer there "
          "| files opened before the dialog | of them DRVINFO.INI | folder listings |")
    print("|---|---|---|---|---|---|---|---|")
    counts = {}
    for i, (name, where, _) in enumerate(rows):
        per_run = [count_operations(spans[(r, i)]) for r in range(1, rounds + 1)]
        counts[i] = {k: median([c[k] for c in per_run]) for k in ("opens", "descriptions", "listings")}
        # Only the mirror counts; the local disk's rows have no figures.
        figures = ["%g" % counts[i][k] if i < 2 else "–" for k in ("opens", "descriptions", "listings")]
        peer_index = 1 if i < 2 else 3
        lo, hi = quartiles(times[i])
        print("| %s | %s | %d | %.1f ms (%.1f–%.1f) | %.2f | %s |"
              % (name, where, len(times[i]), median(times[i]), lo, hi, median(times[i]) / median(times[peer_index]),
                 " | ".join(figures)))
    print()
    for i in (0, 1):
        seen = collections.Counter(spans[(rounds, i)])
        print("%s on the mirror, last round, before its dialog was visible:" % rows[i][0])
        for (kind, path), n in sorted(seen.items()):
            print("  %3d x %s %s" % (n, kind, path))
    print()
    goals = [
        ("Setup.exe on the medium visible sooner than the peer", median(times[0]) < median(times[1]),
         "%.1f < %.1f ms" % (median(times[0]), median(times[1]))),
        ("one description file opened", counts[0]["descriptions"] == 1, "%g" % counts[0]["descriptions"]),
        ("no more files than the peer plus that one", counts[0]["opens"] <= counts[1]["opens"] + 1,
         "%g <= %g + 1" % (counts[0]["opens"], counts[1]["opens"])),
    ]
    for name, met, figure in goals:
        print("goal: %s: %s (%s)" % (name, "met" if met else "MISSED", figure))
    return 1 if failures else 0


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("build")
    parser.add_argument("wine_root")
    parser.add_argument("peer")
    parser.add_argument("rounds", nargs="?", type=int, default=20)
    parser.add_argument("--medium", action="store_true", help="the slow-medium mode")
    parser.add_argument("--delay-ms", type=float, default=15, help="the medium's wait per open and listing")
    options = parser.parse_intermixed_args()
    build, wine_root, peer, rounds = options.build, options.wine_root, options.peer, options.rounds
    if options.medium:
        return run_medium(build, wine_root, peer, rounds, options.delay_ms)
    setup = os.path.join(build, "Autorun", "Setup.exe")
    bare = os.path.join(build, "tools", "bench", "BareDialog.exe")
    probe = os.path.join(build, "Autorun", "DialogProbe.exe")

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
    samples, failures = run_probe(probe, wine_root, [p for _, p in rows], rounds)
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
