#!/usr/bin/python3
"""The checker's caption on a disc (captions.iso9660) against real Joliet discs.

For each tree of the table, xorriso and genisoimage master a Joliet image of
it; the record that each image holds last in the platform folder, read back
with pycdlib, names the folder whose title Windows shows. The checker's
prediction for the tree, under Wine, must be that title.

  disc_order_test.py --checker EXE --wine-root DIR --work DIR
"""

import argparse
import json
import os
import shutil
import subprocess
import sys

import pycdlib

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "e2e"))
from scenario_runner import RUN_SH, description_file, host_env, run_in_wine, windows_path  # noqa: E402

# Folder names whose order on a disc differs from NTFS's or from another
# plausible rule; each folder's title is "Model <its index>".
TREES = [
    ("underscore and case", ["Thai", "Turkish", "T_Chinese"]),
    ("lower case after upper", ["german", "English", "German-2"]),
    ("a name that starts another", ["Abc", "Ab"]),
    ("above ASCII, not upper-cased", ["\u00ffa", "\u0100b"]),
    ("Greek small after capital", ["\u03c9a", "\u03a9mega"]),
]

MASTERS = {
    "xorriso": lambda tree, image: ["xorriso", "-as", "mkisofs", "-J", "-R", "-o", image, tree],
    "genisoimage": lambda tree, image: ["genisoimage", "-quiet", "-input-charset", "utf-8", "-J", "-R",
                                        "-o", image, tree],
}


def lay_out(root, names):
    for i, name in enumerate(names):
        folder = os.path.join(root, "WIN32", name)
        os.makedirs(folder)
        with open(os.path.join(folder, "DRVINFO.INI"), "w", newline="") as f:
            f.write(description_file("Model %d" % i))


def last_record(image):
    """The name of the last directory record in the Joliet WIN32 folder."""
    disc = pycdlib.PyCdlib()
    disc.open(image)
    try:
        names = [c.file_identifier().decode("utf-16-be") for c in disc.list_children(joliet_path="/WIN32")
                 if c is not None and not (c.is_dot() or c.is_dotdot())]
    finally:
        disc.close()
    return names[-1]


def predicted(args, root):
    command = [RUN_SH, args.wine_root, "win32", "LC_ALL=en_US.UTF-8", "--", args.checker, "--json",
               windows_path(root)]
    run = run_in_wine(command, timeout=120)
    report = json.loads(run.stdout.decode("utf-8"))
    return report["platforms"][0]["captions"]["iso9660"]


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--checker", required=True)
    parser.add_argument("--wine-root", required=True)
    parser.add_argument("--work", required=True)
    args = parser.parse_args()
    shutil.rmtree(args.work, ignore_errors=True)
    env = dict(host_env(), LC_ALL="C.UTF-8")
    failed = 0
    for number, (what, names) in enumerate(TREES):
        root = os.path.join(args.work, "tree%d" % number)
        lay_out(root, names)
        prediction = predicted(args, root)
        failures = []
        for master, command in sorted(MASTERS.items()):
            image = os.path.join(args.work, "tree%d.%s.iso" % (number, master))
            subprocess.run(command(root, image), env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                           check=True, timeout=120)
            last = last_record(image)
            title = "Model %d" % names.index(last)
            if prediction != title:
                failures.append("%s holds %s last, whose title is %r; the checker predicts %r"
                                % (master, last, title, prediction))
        failed += bool(failures)
        print("%s %s" % ("FAIL" if failures else "ok  ", what))
        for f in failures:
            print("     " + f)
    print("%d of %d trees failed" % (failed, len(TREES)) if failed else "all %d trees passed" % len(TREES))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
