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
import sys
import time

from tests.lib import pe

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


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--source", required=True)
    parser.add_argument("--toolchain", required=True)
    parser.add_argument("--build-type", required=True)
    parser.add_argument("--work", required=True)
    args = parser.parse_args()

    shutil.rmtree(args.work, ignore_errors=True)
    folders = {
        "first": os.path.join(args.work, "a"),
        "second": os.path.join(args.work, "another", "folder", "b"),
        "dated": os.path.join(args.work, "dated"),
    }
    with concurrent.futures.ThreadPoolExecutor() as pool:
        first = pool.submit(build, args.source, args.toolchain, args.build_type, folders["first"], None)
        dated = pool.submit(build, args.source, args.toolchain, args.build_type, folders["dated"], EPOCH)
        # A link time from the clock would differ by now.
        time.sleep(2)
        second = pool.submit(build, args.source, args.toolchain, args.build_type, folders["second"], None)
        builds = {"first": first.result(), "second": second.result(), "dated": dated.result()}

    failures = []
    for name in PROGRAMS:
        a, b = builds["first"][name], builds["second"][name]
        offset = first_difference(a, b)
        if offset is not None:
            failures.append("%s differs between the builds at offset 0x%x (of %d and %d bytes): %s vs %s"
                            % (name, offset, len(a), len(b), a[offset:offset + 8].hex(), b[offset:offset + 8].hex()))
        else:
            print("%s: %d bytes, the same in both builds" % (name, len(a)))

        # No path of the build machine: the source tree or a build folder.
        for path in (os.path.realpath(args.source), folders["first"], folders["second"]):
            for encoded in (path.encode(), path.encode("utf-16-le"), path.replace("/", "\\").encode()):
                if encoded in a or encoded in b:
                    failures.append("%s holds the path %s" % (name, path))

        fields = pe.header(a)
        if fields["timestamp"] != 0:
            failures.append("%s: time stamp %d without SOURCE_DATE_EPOCH, not 0" % (name, fields["timestamp"]))
        dated_stamp = pe.header(builds["dated"][name])["timestamp"]
        if dated_stamp != EPOCH:
            failures.append("%s: time stamp %d with SOURCE_DATE_EPOCH=%d" % (name, dated_stamp, EPOCH))

    setup = pe.header(builds["first"]["Setup.exe"])
    for flag, label in ((pe.DYNAMIC_BASE, "ASLR (dynamic base)"), (pe.NX_COMPAT, "DEP (NX compatible)")):
        if not setup["dll_characteristics"] & flag:
            failures.append("Setup.exe lost %s" % label)
    if setup["relocations_size"] == 0:
        failures.append("Setup.exe has no relocations")

    for failure in failures:
        print("FAIL: " + failure)
    if not failures:
        print("reproducible: both programs byte for byte; time stamps 0 and SOURCE_DATE_EPOCH")
        shutil.rmtree(args.work, ignore_errors=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
