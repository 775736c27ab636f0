#!/usr/bin/env python3
"""kit/check-package.sh as an author runs it: its options, the files it
takes for a disc image or a zip by their bytes whatever their names, and a run
by someone who is not root on a host with everything installed, which must
never ask for sudo (docs.examples runs the pages' examples of it). Each case
holds the exit code and what the JSON report
(or the one line on stderr) says.

  wrapper_test.py --script SCRIPT --checker EXE --standin EXE --work DIR
"""

import argparse
import json
import os
import shutil
import stat
import subprocess
import unittest
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
from tests.lib.scenario_runner import language_folder as lang, lay_out_tree, package
from tests.lib import filesystems, host_tests
from tests.lib.stick_medium import format_stick, write_tree

TITLE = "Sample Printer 2000"
# With AutoPlay's file, as a disc carries it.
TREE = package({"autorun.inf": "[autorun]\r\nopen=Setup.exe\r\nicon=Setup.exe\r\n"},
               *[lang(p, f, TITLE) for p in ("WIN32", "WIN64") for f in ("English", "German")])
# A title of its own in each folder, written onto a stick out of name order:
# S_Chinese last, which no name order puts last.
WRITTEN = ["Thai", "Spanish", "S_Chinese"]
TITLED = package(*[lang("WIN32", f, "Model %s" % f) for f in WRITTEN])


def as_stick(tree, image, fat=32):
    format_stick(image, fat)
    write_tree(tree, image, {"WIN32": WRITTEN})
    return image


def one_folder_down(*words):
    """The package in Drivers is the one checked, and the finding says what users see."""
    def check(report):
        found = [f["message"] for f in report["findings"] if f["id"] == "package-one-folder-down"]
        return (report["root"].endswith("\\Drivers") and [len(p["items"]) for p in report["platforms"]] == [2, 2]
                and len(found) == 1 and all(w in found[0] for w in words)
                and not [f for f in report["findings"] if f["id"].startswith("autorun-")])
    return check


def in_written_order(report):
    """The WIN32 items in the order written, the title of the last the caption there."""
    win32 = report["platforms"][0]
    return ([i["folder"] for i in win32["items"]] == WRITTEN and
            win32["caption"] == win32["captions"]["as_written"] == "Model S_Chinese")


def master(tree, image, *options):
    subprocess.run(["genisoimage", "-quiet"] + list(options) + ["-o", image, tree], check=True)


def zip_tree(tree, path):
    with zipfile.ZipFile(path, "w") as archive:
        for folder, _, names in os.walk(tree):
            for name in names:
                full = os.path.join(folder, name)
                archive.write(full, os.path.relpath(full, tree))


def as_written(report):
    return [p["captions"]["as_written"] for p in report["platforms"]]


def disc_ids(report):
    return sorted({f["id"] for f in report["findings"] if f["id"].startswith("disc-")})


# name, how the input is made from the package tree (tree, work) -> path, the
# options, the exit code, and a check of the JSON report (None: stderr's line
# must hold the text instead).
CASES = [
    ("a folder", lambda t, w: t, ["--json"], 0, lambda r: as_written(r) == [None, None]),
    # On ext4 the listing is no medium's order: the caption as written is not known.
    ("a folder, --as-written", lambda t, w: t, ["--json", "--as-written"], 0,
     lambda r: as_written(r) == [None, None]),
    ("a Joliet image named .img", lambda t, w: master(t, os.path.join(w, "disc.img"), "-J") or
     os.path.join(w, "disc.img"), ["--json"], 0, lambda r: r["root"] != "" and not r["root"].startswith("Z:")),
    ("an ISO 9660 image named .ISO", lambda t, w: master(t, os.path.join(w, "DISC.ISO")) or
     os.path.join(w, "DISC.ISO"), ["--json"], 1, lambda r: disc_ids(r) == ["disc-names-change-list"]),
    ("a zip saved without its name", lambda t, w: zip_tree(t, os.path.join(w, "download")) or
     os.path.join(w, "download"), ["--json"], 0, lambda r: [len(p["items"]) for p in r["platforms"]] == [2, 2]),
    ("a file that is neither", lambda t, w: write(os.path.join(w, "notes.img"), b"not a disc\n"), [], 2,
     "it is not a disc image, a stick's image or a zip"),
    # Told apart by their bytes, whatever the name.
    ("a Joliet image named .zip", lambda t, w: master(t, os.path.join(w, "image.zip"), "-J") or
     os.path.join(w, "image.zip"), ["--json"], 0, lambda r: r["root"] != "" and not r["root"].startswith("Z:")),
    ("a stick's image named .img", lambda t, w: as_stick(os.path.join(w, "titled"), os.path.join(w, "stick.img")),
     ["--json"], 1, in_written_order),
    ("a FAT16 stick's image named .iso", lambda t, w: as_stick(os.path.join(w, "titled"),
                                                              os.path.join(w, "stick16.iso"), 16),
     ["--json"], 1, in_written_order),
    # The package one folder down: AutoPlay starts Drivers\Setup.exe, which lists D:\Drivers.
    ("a disc with the package in Drivers", lambda t, w: master(os.path.join(w, "drivers"),
                                                               os.path.join(w, "drivers.iso"), "-J") or
     os.path.join(w, "drivers.iso"), ["--json"], 1,
     one_folder_down("opens Drivers\\Setup.exe, so AutoPlay starts it", "must open Drivers first")),
    ("a stick with the package in Drivers", lambda t, w: format_stick(os.path.join(w, "drivers.img")) and
     write_tree(os.path.join(w, "drivers"), os.path.join(w, "drivers.img")) or os.path.join(w, "drivers.img"),
     ["--json"], 1, one_folder_down("Windows 7 and later run no open= from a stick", "must open Drivers first")),
    ("--as-written on an image", lambda t, w: master(t, os.path.join(w, "disc.iso"), "-J") or
     os.path.join(w, "disc.iso"), ["--as-written"], 2, "--as-written is for a folder"),
    # The oldest Windows after a blank or after "=": either reaches the checker, whose own message comes back.
    ("--oldest-windows 2000", lambda t, w: t, ["--oldest-windows", "2000"], 2, "--oldest-windows: 2000 names no Windows"),
    ("--oldest-windows=2000", lambda t, w: t, ["--oldest-windows=2000"], 2, "--oldest-windows: 2000 names no Windows"),
]


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)
    return path


def run(args, path, options, env=None, cwd=None):
    return subprocess.run([args.script, path] + options, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          timeout=600, env=env, cwd=cwd)


def check_case(args, tree, work, case):
    name, make, options, exit_code, expect = case
    path = make(tree, work)
    done = run(args, path, options)
    err = done.stderr.decode("utf-8", "replace")
    failures = []
    if done.returncode != exit_code:
        failures.append("exit code %s, want %s: %s" % (done.returncode, exit_code, err[-500:]))
    if isinstance(expect, str):
        last = err.strip().splitlines()[-1:] or [""]
        if expect not in last[0] or done.stdout:
            failures.append("stderr ends %r, stdout %r; want a line with %r" % (last[0], done.stdout[:100], expect))
        return failures
    try:
        report = json.loads(done.stdout.decode("utf-8"))
    except ValueError:
        return failures + ["no JSON report: %r" % done.stdout[-300:]]
    if not expect(report):
        failures.append("the report does not hold what the case expects: %s"
                        % json.dumps({k: report.get(k) for k in ("root", "platforms", "findings")})[:1500])
    return failures


def check_unprivileged(args, tree, work):
    """Someone who is not root, on a host with everything installed: `id -u`
    says 1000, and a sudo that would be asked leaves a mark and fails."""
    bin_dir = os.path.join(work, "bin")
    os.makedirs(bin_dir, exist_ok=True)
    mark = os.path.join(work, "sudo-was-asked")
    scripts = {"id": '#!/bin/sh\n[ "$1" = -u ] && { echo 1000; exit 0; }\nexec /usr/bin/id "$@"\n',
               "sudo": '#!/bin/sh\necho "$@" >> "%s"\nexit 1\n' % mark}
    for name, text in scripts.items():
        path = write(os.path.join(bin_dir, name), text.encode())
        os.chmod(path, os.stat(path).st_mode | stat.S_IXUSR)
    env = dict(os.environ, PATH=bin_dir + os.pathsep + os.environ["PATH"])
    done = run(args, tree, ["--json"], env)
    failures = []
    if os.path.exists(mark):
        with open(mark) as f:
            failures.append("sudo was asked: %s" % f.read().strip())
    if done.returncode != 0:
        failures.append("exit code %s: %s" % (done.returncode, done.stderr.decode("utf-8", "replace")[-500:]))
    return failures


class AuthorsScript(unittest.TestCase):
    """The script on each kind of input, one subtest each; unprivileged."""

    options = None  # the command line's, set before the tests run

    @classmethod
    def setUpClass(cls):
        args = cls.options
        cls.work = os.path.abspath(args.work)
        shutil.rmtree(cls.work, ignore_errors=True)
        cls.tree = os.path.join(cls.work, "package")
        lay_out_tree(cls.tree, TREE, args.standin)
        shutil.copyfile(os.path.join(os.path.dirname(args.checker), "Setup.exe"), os.path.join(cls.tree, "Setup.exe"))
        lay_out_tree(os.path.join(cls.work, "titled"), TITLED, args.standin)
        drivers = os.path.join(cls.work, "drivers")
        shutil.copytree(cls.tree, os.path.join(drivers, "Drivers"))
        shutil.move(os.path.join(drivers, "Drivers", "autorun.inf"), drivers)
        with open(os.path.join(drivers, "autorun.inf"), "w", newline="") as f:
            f.write("[autorun]\r\nopen=Drivers\\Setup.exe\r\nicon=Drivers\\Setup.exe\r\n")

    def assert_no_failures(self, failures):
        if failures:
            self.fail("\n".join(failures))

    def test_inputs(self):
        for c in CASES:
            with host_tests.row(self, c[0]):
                self.assert_no_failures(check_case(self.options, self.tree, self.work, c))

    def test_fat_drive_mounted_as_written(self):
        """A stick mounted by fusefat, checked with --as-written: the order the
        drive lists in is read from Linux, not from Wine, which sorts."""
        image, mount = os.path.join(self.work, "drive.img"), os.path.join(self.work, "drive")
        format_stick(image, 32)
        writer = filesystems._mount("fat", image, mount, True)
        try:
            filesystems.copy_in_order(os.path.join(self.work, "titled"), mount, {"WIN32": WRITTEN})
        finally:
            filesystems._unmount(writer, mount)
        reader = filesystems._mount("fat", image, mount, False)
        try:
            self.assertEqual([n for n in os.listdir(os.path.join(mount, "WIN32"))], WRITTEN)
            done = run(self.options, mount, ["--json", "--as-written"])
        finally:
            filesystems._unmount(reader, mount)
        self.assertEqual(done.returncode, 1, done.stderr.decode("utf-8", "replace")[-500:])
        report = json.loads(done.stdout.decode("utf-8"))
        self.assertTrue(in_written_order(report), json.dumps(report["platforms"][0])[:1500])

    def test_caption_line_names_how_each_medium_lists(self):
        """A Joliet disc's records stand by name, a stick's in the order written."""
        joliet = os.path.join(self.work, "caption-line.iso")
        master(os.path.join(self.work, "titled"), joliet, "-J")
        stick = as_stick(os.path.join(self.work, "titled"), os.path.join(self.work, "caption-line.img"))
        for path, line in ((joliet, '  caption: "Model Thai" (the title of Thai, listed last; exact on this disc, '
                                    'whose records stand in name order)'),
                           (stick, '  caption: "Model S_Chinese" (the title of S_Chinese, listed last; exact on this '
                                   'medium, which lists in the order written)')):
            with host_tests.row(self, os.path.basename(path)):
                out = run(self.options, path, []).stdout.decode("utf-8").splitlines()
                self.assertIn(line, out)

    def test_not_root_everything_installed(self):
        self.assert_no_failures(check_unprivileged(self.options, self.tree, self.work))

    def test_other_kit_in_callers_folder_not_run(self):
        """Run from a folder that holds a kit/ of its own (an author's
        repository, a download), the script runs its own Python, not that
        folder's: each module there leaves a mark and says so."""
        other = os.path.join(self.work, "other-kit")
        mark = os.path.join(self.work, "other-kit-ran")
        for name in ("__init__.py", "medium/__init__.py", "medium/check_medium.py", "medium/folder_listing.py"):
            os.makedirs(os.path.dirname(os.path.join(other, "kit", name)), exist_ok=True)
            with open(os.path.join(other, "kit", name), "w") as f:
                f.write("open(%r, 'a').write(__name__ + '\\n')\nraise SystemExit('the other kit ran')\n" % mark)
        archive = os.path.join(self.work, "other-kit.zip")
        zip_tree(self.tree, archive)
        for path, options in ((archive, ["--json"]), (self.tree, ["--json", "--as-written"])):
            with host_tests.row(self, " ".join([os.path.basename(path)] + options)):
                done = run(self.options, path, options, cwd=other)
                ran = []
                if os.path.exists(mark):
                    with open(mark) as f:
                        ran = f.read().split()
                self.assertEqual(ran, [], done.stderr.decode("utf-8", "replace")[-500:])
                self.assertIn(done.returncode, (0, 1), done.stderr.decode("utf-8", "replace")[-500:])
                self.assertTrue(json.loads(done.stdout.decode("utf-8"))["platforms"])


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    for option in ("--script", "--checker", "--standin", "--work"):
        parser.add_argument(option, required=True)
    host_tests.main(AuthorsScript, parser)


if __name__ == "__main__":
    main()
