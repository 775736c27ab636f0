#!/usr/bin/env python3
"""Times the authors' kit against the floors beside it, side by side in one run.

Usage: kit_bench.py [--rounds N] [--files N] [--slope N,N,N] [--before CHECKOUT]
                    [--no-preview] [--quick] [--work DIR]

Each round measures every row once, interleaved, and the tables give the
medians:

- the demo package (a tree, laid out by tools/demo.sh --no-dialog): the
  kit's check with no wineserver running, and the next check right after it,
  against `wine SetupCheck.exe ROOT` in the kit's own prefix with no
  wineserver running (the cold floor) and with one running (the warm floor);
- a package of 2 platforms x 25 language folders x FILES/50 small files
  (50,000 by default): the kit's check of the tree against the checker alone,
  of its zip against `unzip -q` plus the kit's check of what it unpacked, of
  its Joliet image (xorriso -R -J) against `xorriso -osirrox on -extract`
  plus the kit's check of the extracted tree;
- the preview of the demo package (a tile for each resource language and one
  with the list dropped down, on each of the 2 platforms), with kit/preview.sh;
- the kit's check of such packages of each --slope size (tree, zip and
  image), and the slope between them: seconds per 1,000 files, and the
  second slope over the first, about 1 when the cost grows linearly.

--before CHECKOUT runs that checkout's kit too (a git worktree of an older
commit, say), interleaved with this one's, for before and after figures of
one run; its slope rows only with --before-slope. --quick: small packages and
one round, the preview of one language (skipped when the preview's tools are
not installed), for the tests. Every check must end with exit code 0 or 1
(no error or errors found); the benchmark exits 1 when one did not.
"""
import argparse
import datetime
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

from kit.medium.wine_paths import windows_path
from kit.preview.languages import resource_languages
from kit.preview.wine_box import QUIET_WINE
from tools.bench.make_package import make_large_package, zip_tree

REPOSITORY = os.path.realpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
GOALS = {"first": 1.5, "next": 2.0, "zip": 1.2, "disc": 1.2}
CHECKED = (0, 1)  # the checker's codes for a check that ran: no error found, errors found


class BenchFailed(Exception):
    pass


def timed(command, env=None, cwd=None, codes=CHECKED):
    """Seconds that `command` took; raises BenchFailed when it ended otherwise than with `codes`."""
    # Into a file, not a pipe: a wineserver the command leaves running would hold a pipe open.
    with tempfile.TemporaryFile() as said:
        start = time.monotonic()
        code = subprocess.run(command, env=env, cwd=cwd, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                              stderr=said).returncode
        seconds = time.monotonic() - start
        if code not in codes:
            said.seek(0)
            raise BenchFailed("%s: exit code %d: %s" % (" ".join(command), code,
                                                          said.read().decode("utf-8", "replace")[-500:]))
    return seconds


class Kit:
    """One checkout's kit: its scripts, the checker it builds and the prefix it checks in."""

    def __init__(self, checkout):
        self.checkout = os.path.realpath(checkout)

    @property
    def prefix(self):
        """The prefix a check that follows another runs in: the first of the
        kit's console prefixes where its helpers keep several (SETUP_KIT_WINE
        or build/kit-wine), else its one prefix."""
        with open(os.path.join(self.checkout, "kit", "wine_helpers.sh"), encoding="utf-8") as f:
            several = "kit_wine_root()" in f.read()
        if several:
            return os.path.join(os.environ.get("SETUP_KIT_WINE") or os.path.join(self.checkout, "build", "kit-wine"),
                                "console-1")
        return os.path.join(self.checkout, "build", "check", "wine")

    # Each from its own checkout: `python3 -m` imports the kit from the folder it is started in first.
    def check(self, target):
        return timed([os.path.join(self.checkout, "kit", "check-package.sh"), os.path.abspath(target)],
                     cwd=self.checkout)

    def preview(self, package, out, languages):
        return timed([os.path.join(self.checkout, "kit", "preview.sh"), os.path.abspath(package), "--out",
                      os.path.abspath(out)] + languages, cwd=self.checkout)

    def checker(self):
        """The checker the kit runs (known once the kit has run: the build names it)."""
        with open(os.path.join(self.checkout, "build", "programs.tsv"), encoding="utf-8") as f:
            return dict(line.rstrip("\n").split("\t", 1) for line in f if "\t" in line)["SetupCheck"]

    def env(self):
        env = {k: v for k, v in os.environ.items() if k != "DISPLAY"}
        env.update(QUIET_WINE, WINEPREFIX=self.prefix)
        return env

    def stop_wineserver(self):
        subprocess.run(["wineserver", "-k"], env=self.env(), stderr=subprocess.DEVNULL)
        subprocess.run(["timeout", "60", "wineserver", "-w"], env=self.env(), stderr=subprocess.DEVNULL)

    def floor(self, root, warm):
        """`wine SetupCheck.exe ROOT` in the kit's prefix, with no wineserver
        running (cold) or with one running and warmed by a run before (warm)."""
        self.stop_wineserver()
        command = ["wine", self.checker(), windows_path(root)]
        if not warm:
            seconds = timed(command, env=self.env())
        else:
            subprocess.run(["wineserver", "-p"], env=self.env(), check=True, stdin=subprocess.DEVNULL,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            try:
                timed(command, env=self.env())
                seconds = timed(command, env=self.env())
            finally:
                self.stop_wineserver()
        return seconds

    def first_check(self, target):
        self.stop_wineserver()
        return self.check(target)


def make_media(work, files, setup, installer):
    """(tree, zip, image) of a large package of `files` files, made below `work`."""
    base = os.path.join(work, "large-%d" % files)
    tree, archive, image = base + "-tree", base + ".zip", base + ".iso"
    make_large_package(tree, files, setup, installer)
    zip_tree(tree, archive)
    subprocess.run(["xorriso", "-as", "mkisofs", "-quiet", "-R", "-J", "-o", image, tree], check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    # Else the kernel writes them out during the checks that follow, and the first of those pays for it.
    os.sync()
    return tree, archive, image


def unpacked_floor(kit, unpack, scratch):
    """(seconds to unpack, seconds of the kit's check of what was unpacked) into `scratch`."""
    shutil.rmtree(scratch, ignore_errors=True)
    os.makedirs(scratch)
    try:
        unpacking = timed(unpack(scratch), codes=(0,))
        return unpacking, kit.first_check(scratch)
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


def median(values):
    return statistics.median(values) if values else float("nan")


def seconds_text(values):
    return "%.2f s" % median(values) if values else "–"


def machine_text():
    with open("/proc/cpuinfo", encoding="utf-8") as f:
        models = [l.split(":", 1)[1].strip() for l in f if l.startswith("model name")]
    wine = subprocess.run(["wine", "--version"], capture_output=True, text=True).stdout.strip()
    return "%d cores (%s), Wine %s" % (os.cpu_count(), models[0] if models else "unknown CPU", wine)


def preview_ready():
    """Why the preview cannot run here, or None."""
    check = subprocess.run([os.path.join(REPOSITORY, "kit", "bootstrap.sh"), "--check", "--preview"],
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return None if check.returncode == 0 else "the preview's tools are not installed (kit/bootstrap.sh --preview)"


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--files", type=int, default=50000, help="small files of the large package")
    parser.add_argument("--slope", default="10000,50000,100000", help="the packages' files, for the slope")
    parser.add_argument("--slope-rounds", type=int, default=3)
    parser.add_argument("--before", help="another checkout whose kit is timed beside this one's")
    parser.add_argument("--before-slope", action="store_true", help="the other kit's slope rows too")
    parser.add_argument("--no-preview", action="store_true")
    parser.add_argument("--quick", action="store_true", help="small packages, one round (the tests' run)")
    parser.add_argument("--work", help="the folder for the packages (default: a fresh temporary one, removed "
                        "at the end)")
    options = parser.parse_args()
    if options.quick:
        options.rounds, options.files, options.slope, options.slope_rounds = 1, 500, "100,200,400", 1
    sizes = [int(n) for n in options.slope.split(",")]
    if len(sizes) < 2:
        parser.error("--slope needs two sizes or more")

    now = Kit(REPOSITORY)
    kits = [("now", now)] + ([("before", Kit(options.before))] if options.before else [])
    work = options.work or tempfile.mkdtemp(prefix="kit-bench-")
    os.makedirs(work, exist_ok=True)
    load_before = os.getloadavg()
    failed = []
    try:
        print("kit_bench: laying out the packages...", file=sys.stderr)
        subprocess.run([os.path.join(REPOSITORY, "tools", "demo.sh"), "--no-dialog"], check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        demo = os.path.join(REPOSITORY, "build", "demo", "package")
        # A first run of each kit builds its programs and makes its prefix, outside the figures.
        for _, kit in kits:
            kit.check(demo)
        reason = "--no-preview" if options.no_preview else preview_ready()
        languages = ["--languages", "en_US"] if options.quick else []
        tiles = ((1 if options.quick else len(resource_languages())) + 1) * 2  # each language, and the list dropped down, per platform
        if reason is None:
            for name, kit in kits:  # its prefixes are made once
                kit.preview(demo, os.path.join(work, "preview-" + name), languages)
        setup = os.path.join(REPOSITORY, "build", "Autorun", "Setup.exe")
        installer = os.path.join(REPOSITORY, "build", "tools", "demo", "demo_installer.exe")
        tree, archive, image = make_media(work, options.files, setup, installer)
        entries = sum(len(d) + len(f) for _, d, f in os.walk(tree))

        figures = {}  # (kit name, row) -> [seconds]

        def add(name, row, seconds):
            figures.setdefault((name, row), []).append(seconds)

        scratch = os.path.join(work, "scratch")
        for round_ in range(options.rounds):
            print("kit_bench: round %d of %d" % (round_ + 1, options.rounds), file=sys.stderr)
            for name, kit in kits:
                add(name, "first", kit.first_check(demo))
                add(name, "next", kit.check(demo))
                add(name, "tree", kit.first_check(tree))
                add(name, "zip", kit.first_check(archive))
                add(name, "disc", kit.first_check(image))
                if reason is None:
                    add(name, "preview", kit.preview(demo, os.path.join(work, "preview-" + name), languages))
            add("floor", "cold", now.floor(demo, warm=False))
            add("floor", "warm", now.floor(demo, warm=True))
            add("floor", "tree-cold", now.floor(tree, warm=False))
            add("floor", "tree-warm", now.floor(tree, warm=True))
            unzipping, checking = unpacked_floor(now, lambda out: ["unzip", "-q", "-d", out, archive], scratch)
            add("floor", "unzip", unzipping)
            add("floor", "zip-tree", checking)
            extracting, checking = unpacked_floor(
                now, lambda out: ["xorriso", "-osirrox", "on", "-indev", image, "-extract", "/", out], scratch)
            add("floor", "xorriso", extracting)
            add("floor", "disc-tree", checking)

        slope = {}  # (kit name, kind, files) -> [seconds]
        slope_kits = kits if options.before_slope else kits[:1]
        for files in sizes:
            print("kit_bench: %d files" % files, file=sys.stderr)
            media = make_media(work, files, setup, installer)
            for _ in range(options.slope_rounds):
                for name, kit in slope_kits:
                    for kind, target in zip(("tree", "zip", "disc"), media):
                        slope.setdefault((name, kind, files), []).append(kit.first_check(target))
            for path in media:
                if os.path.isdir(path):
                    shutil.rmtree(path)
                else:
                    os.remove(path)
    except BenchFailed as e:
        failed.append(str(e))
    finally:
        now.stop_wineserver()
        if not options.work:
            shutil.rmtree(work, ignore_errors=True)
    if failed:
        print("kit_bench: a check failed: %s" % failed[0], file=sys.stderr)
        return 1

    def cell(name, row):
        return seconds_text(figures.get((name, row), []))

    def m(name, row):
        return median(figures.get((name, row), []))

    before = len(kits) > 1
    print("Kit benchmark, %s, %d rounds (interleaved), %s; load average %.1f at the start, %.1f at the end"
          % (datetime.date.today().isoformat(), options.rounds, machine_text(), load_before[0], os.getloadavg()[0]))
    print()
    floors = {
        "first": ("cold floor: `wine SetupCheck.exe ROOT`, no wineserver running", m("floor", "cold")),
        "next": ("warm floor: the same with a wineserver running", m("floor", "warm")),
        "tree": ("the checker alone, a wineserver running (%.2f s with none)" % m("floor", "tree-cold"),
                 m("floor", "tree-warm")),
        "zip": ("`unzip -q` %.2f s + the kit's check of the unpacked tree %.2f s"
                % (m("floor", "unzip"), m("floor", "zip-tree")), m("floor", "unzip") + m("floor", "zip-tree")),
        "disc": ("`xorriso -osirrox on -extract` %.2f s + the kit's check of the extracted tree %.2f s"
                 % (m("floor", "xorriso"), m("floor", "disc-tree")), m("floor", "xorriso") + m("floor", "disc-tree")),
    }
    rows = [
        ("first", "check the demo package (a tree), no wineserver running"),
        ("next", "check the demo package again, right after"),
        ("tree", "check the %d-entry tree (%d files)" % (entries, options.files)),
        ("zip", "check its zip (%.1f MB)" % (os.path.getsize(archive) / 1e6) if os.path.exists(archive) else "check its zip"),
        ("disc", "check its Joliet image (%.1f MB)" % (os.path.getsize(image) / 1e6) if os.path.exists(image) else "check its Joliet image"),
    ]
    print("| work |%s the kit | the floor beside it | floor | kit / floor | goal |" % (" the kit before |" if before else ""))
    print("|---|%s---|---|---|---|---|" % ("---|" if before else ""))
    goals = []
    for row, text in rows:
        said, floor = floors[row]
        ratio = m("now", row) / floor
        goal = GOALS.get(row)
        if goal:
            goals.append((text, ratio <= goal, "%.2f, goal at most %.1f" % (ratio, goal)))
        print("| %s |%s %s | %s | %.2f s | %.2f | %s |" % (
            text, " %s |" % cell("before", row) if before else "", cell("now", row), said, floor, ratio,
            "at most %.1f" % goal if goal else "–"))
    if reason is None:
        print("| preview, %d tiles |%s %s | – | – | %s | no slower than before |" % (
            tiles, " %s |" % cell("before", "preview") if before else "", cell("now", "preview"),
            "%.2f of before" % (m("now", "preview") / m("before", "preview")) if before else "–"))
        if before:
            goals.append(("the preview no slower than before", m("now", "preview") <= m("before", "preview"),
                          "%.1f s vs %.1f s" % (m("now", "preview"), m("before", "preview"))))
    else:
        print()
        print("preview: skipped: %s" % reason)
    print()

    print("Cost by the number of files (the kit's check, median of %d):" % options.slope_rounds)
    print()
    names = [name for name, _ in slope_kits]
    print("| kit | medium | %s | seconds per 1,000 files | second slope / first |"
          % " | ".join("%d files" % n for n in sizes))
    print("|---|---|%s---|---|" % ("---|" * len(sizes)))
    for name in names:
        for kind in ("tree", "zip", "disc"):
            times = [median(slope[(name, kind, n)]) for n in sizes]
            per_thousand = (times[-1] - times[0]) / (sizes[-1] - sizes[0]) * 1000
            first = (times[1] - times[0]) / (sizes[1] - sizes[0])
            last = (times[-1] - times[-2]) / (sizes[-1] - sizes[-2])
            bend = "%.2f" % (last / first) if len(sizes) > 2 and first > 0 else "–"
            print("| %s | %s | %s | %.3f | %s |" % (name, kind, " | ".join("%.2f s" % t for t in times),
                                                    per_thousand, bend))
    print()
    for text, met, figure in goals:
        print("goal: %s: %s (%s)" % (text, "met" if met else "MISSED", figure))
    return 0


if __name__ == "__main__":
    sys.exit(main())
