#!/usr/bin/env python3
"""The disc image reader (kit/medium/disc_image.py) against another reader,
Debian's pycdlib, on images that xorriso and genisoimage master at test time:
every volume (ISO 9660, Rock Ridge, Joliet, UDF) must hold the same folders and
files, with the same sizes and bytes. The tree has what takes a reader past
the simple case: a file of many sectors, a folder whose records fill several
sectors, a long name, names outside ASCII, an empty file.

  reader_test.py --work DIR
"""

import argparse
import hashlib
import io
import os
import random
import shutil
import subprocess
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
from kit.medium import disc_image
from kit.medium.iso9660 import iso_name
from kit.medium.volume import walk

import pycdlib  # noqa: E402  (Debian's python3-pycdlib)
from tests.lib import host_tests

# Mastering command, and the volumes the image must have.
IMAGES = [
    (["xorriso", "-as", "mkisofs", "-R"], {"iso9660", "rock_ridge"}),
    (["xorriso", "-as", "mkisofs", "-R", "-J"], {"iso9660", "rock_ridge", "joliet"}),
    (["genisoimage", "-quiet"], {"iso9660"}),
    (["genisoimage", "-quiet", "-iso-level", "3", "-J"], {"iso9660", "joliet"}),
    (["genisoimage", "-quiet", "-R", "-J", "-udf"], {"iso9660", "rock_ridge", "joliet", "udf"}),
    (["genisoimage", "-quiet", "-udf"], {"iso9660", "udf"}),
]
# pycdlib's name for each volume's paths.
PATH_KIND = {"iso9660": "iso_path", "rock_ridge": "rr_path", "joliet": "joliet_path", "udf": "udf_path"}


def make_tree(tree):
    rng = random.Random(15)
    for folder in ("English", "German", "S_Chinese", "Fran\u00e7ais"):
        os.makedirs(os.path.join(tree, "WIN32", folder))
        with open(os.path.join(tree, "WIN32", folder, "DRVINFO.INI"), "w") as f:
            f.write("[MODELINFO]\r\nMODELTITLE=Model %s\r\n" % folder)
    with open(os.path.join(tree, "WIN32", "English", "Install.exe"), "wb") as f:
        f.write(rng.randbytes(300 * 1024 + 17))  # many sectors, the last one part-filled
    open(os.path.join(tree, "WIN32", "German", "Empty.txt"), "w").close()
    many = os.path.join(tree, "Many")
    os.makedirs(many)
    for n in range(90):  # records over several sectors
        with open(os.path.join(many, "file-number-%03d.txt" % n), "w") as f:
            f.write("file %d\n" % n)
    with open(os.path.join(tree, "Read me - what the Sample Printer 2000 driver installs.txt"), "w") as f:
        f.write("read me\n")


def ours(disc, image, kind):
    volume = getattr(disc, kind)
    if volume is None:
        return None
    root = volume if kind == "rock_ridge" else volume.root
    found = {}
    for path, entry in walk(root):
        data = b"" if entry.is_dir else image.contents(entry, 0, entry.size)
        found["/" + path] = (entry.is_dir, len(data), hashlib.sha256(data).hexdigest())
    return found


def theirs(iso, kind):
    option = PATH_KIND[kind]
    found = {}
    for folder, dirs, files in iso.walk(**{option: "/"}):
        for name in dirs + files:
            shown = iso_name(name.encode("latin-1")) if kind == "iso9660" else name
            path = folder.rstrip("/") + "/" + name
            key = (folder.rstrip("/") if kind != "iso9660" else
                   "/".join(iso_name(p.encode("latin-1")) for p in folder.split("/"))).rstrip("/")
            if name in dirs:
                found[key + "/" + shown] = (True, 0, hashlib.sha256(b"").hexdigest())
            else:
                out = io.BytesIO()
                iso.get_file_from_iso_fp(out, **{option: path})
                data = out.getvalue()
                found[key + "/" + shown] = (False, len(data), hashlib.sha256(data).hexdigest())
    return found


def compare(name, a, b):
    failures = []
    for path in sorted(set(a) | set(b)):
        if path not in a:
            failures.append("%s: %s is missing" % (name, path))
        elif path not in b:
            failures.append("%s: %s is there, pycdlib does not see it" % (name, path))
        elif a[path] != b[path]:
            failures.append("%s: %s is %s, pycdlib reads %s" % (name, path, a[path][:2], b[path][:2]))
    return failures


class ImageReader(unittest.TestCase):
    """Each mastered image read alike by both readers, one subtest each; the view's order."""

    options = None  # the command line's, set before the tests run

    @classmethod
    def setUpClass(cls):
        cls.work = os.path.abspath(cls.options.work)
        shutil.rmtree(cls.work, ignore_errors=True)
        cls.tree = os.path.join(cls.work, "tree")
        make_tree(cls.tree)

    def test_images_read_alike(self):
        for n, (command, volumes) in enumerate(IMAGES):
            label = " ".join(command)
            with host_tests.row(self, label):
                path = os.path.join(self.work, "disc-%d.iso" % n)
                subprocess.run(command + ["-o", path, self.tree], check=True, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
                disc, image = disc_image.read_disc(path)
                self.addCleanup(image.close)
                iso = pycdlib.PyCdlib()
                iso.open(path)
                self.addCleanup(iso.close)
                failures = []
                for kind in sorted(PATH_KIND):
                    found = ours(disc, image, kind)
                    if (found is not None) != (kind in volumes):
                        failures.append("the %s volume is %s" % (kind, "there" if found is not None else "missing"))
                    elif found is not None:
                        if not found:
                            failures.append("the %s volume is empty" % kind)
                        failures += compare(kind, found, theirs(iso, kind))
                if failures:
                    self.fail("\n".join(failures[:40]))

    def test_view_lists_udf_records_in_their_order(self):
        """The view lists a folder in the order of its records: a UDF folder whose
        records are written in reverse lists in reverse (Wine sorts what it lists,
        so the launcher cannot show this; the view is held to it here)."""
        from kit.medium import check_medium
        from tests.lib import disc_medium
        image = os.path.join(self.work, "reversed.iso")
        subprocess.run(["genisoimage", "-quiet", "-J", "-udf", "-o", image, self.tree], check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        with open(image, "r+b") as f:
            data = bytearray(f.read())
            disc_medium.reverse_in_udf("English", "German", "S_Chinese")(data)
            f.seek(0)
            f.write(data)
        mount = os.path.join(self.work, "view")
        with open(os.path.join(self.work, "view.log"), "w+b") as log:
            views = []
            try:
                check_medium.mount_view(image, mount, log, views)
                listed = [n for n in os.listdir(os.path.join(mount, "WIN32")) if n != "Fran\u00e7ais"]
            finally:
                for process in views:
                    check_medium.unmount_view(process, mount)
        self.assertEqual(["S_Chinese", "German", "English"], listed, "the reversed UDF folder's listing")

    def test_view_is_this_kits_wherever_started(self):
        """The view is this kit's own, also when started in a folder that
        holds another kit (python3 -m imports from there first)."""
        from kit.medium import check_medium
        image = os.path.join(self.work, "elsewhere.iso")
        subprocess.run(["genisoimage", "-quiet", "-J", "-o", image, self.tree], check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        other = os.path.join(self.work, "other-kit")
        os.makedirs(os.path.join(other, "kit", "medium"), exist_ok=True)
        for name, text in (("__init__.py", ""), ("medium/__init__.py", ""),
                           ("medium/disc_image.py", "raise SystemExit('the other kit ran')\n")):
            with open(os.path.join(other, "kit", name), "w") as f:
                f.write(text)
        mount, here = os.path.join(self.work, "elsewhere"), os.getcwd()
        with open(os.path.join(self.work, "view.log"), "w+b") as log:
            views = []
            os.chdir(other)
            try:
                check_medium.mount_view(os.path.relpath(image), os.path.relpath(mount), log, views)
                listed = sorted(os.listdir(mount))
            finally:
                os.chdir(here)
                for process in views:
                    check_medium.unmount_view(process, mount)
        self.assertIn("WIN32", listed)

    def test_view_taken_down_before_it_has_mounted(self):
        """A run interrupted while its view starts takes the view down at once:
        no process serving it and no mount left, dead or alive."""
        from kit.medium import check_medium
        image = os.path.join(self.work, "starting.iso")
        subprocess.run(["genisoimage", "-quiet", "-J", "-o", image, self.tree], check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        mount = os.path.join(self.work, "starting")
        os.makedirs(mount)
        process = subprocess.Popen([check_medium.PYTHON, "-m", "kit.medium.disc_image", image, mount],
                                   stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        check_medium.unmount_view(process, mount)
        left = check_medium.is_mounted(mount)
        if left:  # for the next run's work folder
            subprocess.run(["fusermount3", "-uz", mount])
        self.assertIsNotNone(process.poll(), "the view's process still runs")
        self.assertFalse(left, "a mount is left at %s" % mount)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--work", required=True)
    host_tests.main(ImageReader, parser)


if __name__ == "__main__":
    main()
