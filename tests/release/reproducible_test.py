#!/usr/bin/env python3
"""Builds Setup.exe, SetupCheck.exe and SetupBrand.exe in fresh folders and compares the bytes.

Two builds without SOURCE_DATE_EPOCH, in folders of different paths (and
lengths), started at different times, must give the same bytes, with the time
stamp 0 and no path of the build machine inside. A third build with
SOURCE_DATE_EPOCH set must carry that time stamp. Setup.exe must keep ASLR, DEP
and its relocations.

  reproducible_test.py --source DIR --toolchain FILE --build-type TYPE --work DIR
"""

import argparse
import concurrent.futures
import glob
import os
import shutil
import subprocess
import time
import unittest

from tests.lib import host_tests, pe

PROGRAMS = ("Setup.exe", "SetupCheck.exe", "SetupBrand.exe")
EPOCH = 1700000000


def build(source, toolchain, build_type, folder, epoch):
    """Configures and builds the two programs in `folder`; returns {name: bytes}."""
    env = dict(os.environ)
    env.pop("SOURCE_DATE_EPOCH", None)
    if epoch is not None:
        env["SOURCE_DATE_EPOCH"] = str(epoch)
    subprocess.run(["cmake", "-S", source, "-B", folder, "-G", "Ninja",
                    "-DCMAKE_TOOLCHAIN_FILE=" + toolchain, "-DCMAKE_BUILD_TYPE=" + build_type,
                    "-DBUILD_TESTING=OFF"], env=env, check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", folder, "--target", "Setup", "SetupCheck", "SetupBrand"],
                   env=env, check=True, stdout=subprocess.DEVNULL)
    found = {}
    for name in PROGRAMS:
        paths = [p for p in glob.glob(os.path.join(folder, "**", name), recursive=True) if "CMakeFiles" not in p]
        if len(paths) != 1:
            raise RuntimeError("%s: expected one %s, found %s" % (folder, name, paths))
        with open(paths[0], "rb") as f:
            found[name] = f.read()
    return found


def first_difference(a, b):
    """The first offset at which the two byte strings differ, or None."""
    for i in range(min(len(a), len(b))):
        if a[i] != b[i]:
            return i
    return None if len(a) == len(b) else min(len(a), len(b))


class Reproducible(unittest.TestCase):
    """Two builds and a dated one of each program, compared; each program a subtest."""

    options = None  # the command line's, set before the tests run

    @classmethod
    def setUpClass(cls):
        args = cls.options
        shutil.rmtree(args.work, ignore_errors=True)
        # Three builds' worth of bytes: gone whatever the outcome.
        cls.addClassCleanup(shutil.rmtree, args.work, ignore_errors=True)
        cls.folders = {
            "first": os.path.join(args.work, "a"),
            "second": os.path.join(args.work, "another", "folder", "b"),
            "dated": os.path.join(args.work, "dated"),
        }
        with concurrent.futures.ThreadPoolExecutor() as pool:
            first = pool.submit(build, args.source, args.toolchain, args.build_type, cls.folders["first"], None)
            dated = pool.submit(build, args.source, args.toolchain, args.build_type, cls.folders["dated"], EPOCH)
            # A link time from the clock would differ by now.
            time.sleep(2)
            second = pool.submit(build, args.source, args.toolchain, args.build_type, cls.folders["second"], None)
            cls.builds = {"first": first.result(), "second": second.result(), "dated": dated.result()}

    def test_same_bytes_in_both_builds(self):
        for name in PROGRAMS:
            with host_tests.row(self, name):
                a, b = self.builds["first"][name], self.builds["second"][name]
                offset = first_difference(a, b)
                if offset is not None:
                    self.fail("%s differs between the builds at offset 0x%x (of %d and %d bytes): %s vs %s"
                              % (name, offset, len(a), len(b), a[offset:offset + 8].hex(), b[offset:offset + 8].hex()))

    def test_no_path_of_the_build_machine(self):
        """Neither the source tree nor a build folder, in any encoding."""
        for name in PROGRAMS:
            a, b = self.builds["first"][name], self.builds["second"][name]
            for path in (os.path.realpath(self.options.source), self.folders["first"], self.folders["second"]):
                for encoded in (path.encode(), path.encode("utf-16-le"), path.replace("/", "\\").encode()):
                    with self.subTest(name, path=encoded):
                        self.assertFalse(encoded in a or encoded in b, "%s holds the path %s" % (name, path))

    def test_time_stamps(self):
        """0 without SOURCE_DATE_EPOCH, its value with it."""
        for name in PROGRAMS:
            with host_tests.row(self, name):
                self.assertEqual(0, pe.header(self.builds["first"][name])["timestamp"],
                                 "%s's time stamp without SOURCE_DATE_EPOCH" % name)
                self.assertEqual(EPOCH, pe.header(self.builds["dated"][name])["timestamp"],
                                 "%s's time stamp with SOURCE_DATE_EPOCH=%d" % (name, EPOCH))

    def test_launcher_keeps_aslr_dep_and_relocations(self):
        setup = pe.header(self.builds["first"]["Setup.exe"])
        for flag, label in ((pe.DYNAMIC_BASE, "ASLR (dynamic base)"), (pe.NX_COMPAT, "DEP (NX compatible)")):
            with host_tests.row(self, label):
                self.assertTrue(setup["dll_characteristics"] & flag, "Setup.exe lost %s" % label)
        self.assertNotEqual(0, setup["relocations_size"], "Setup.exe has no relocations")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--source", required=True)
    parser.add_argument("--toolchain", required=True)
    parser.add_argument("--build-type", required=True)
    parser.add_argument("--work", required=True)
    host_tests.main(Reproducible, parser)


if __name__ == "__main__":
    main()
