#!/usr/bin/env python3
"""No program includes a header from another program's folder: the headers
each object of the build was compiled from, as the compiler listed them for
Ninja, stand in the object's own folder, in Common/ (what the programs share)
or in Autorun/ (the launcher, whose facts the tools are about); the launcher
and Common/ include only their own. The tests include whatever they test.

Usage: includes_test.py --ninja NINJA --build BUILD_DIR --source SOURCE_DIR [unittest options]
"""
import argparse
import os
import subprocess
import unittest

from tests.lib import host_tests

# A folder of the source tree, and the folders whose headers its code may include.
MAY_INCLUDE = {
    "Autorun": {"Autorun"},
    "Common": {"Common"},
    "SetupCheck": {"SetupCheck", "Common", "Autorun"},
    "SetupBrand": {"SetupBrand", "Common", "Autorun"},
    "DialogProbe": {"DialogProbe", "Common", "Autorun"},
    "tools": {"tools", "Common", "Autorun"},
}


def objects_and_includes(ninja, build):
    """{source: [file it included, ...]} for each object Ninja recorded, the
    paths full. The compiler lists an object's source first."""
    out = subprocess.run([ninja, "-C", build, "-t", "deps"], check=True, stdout=subprocess.PIPE,
                         universal_newlines=True).stdout
    objects = {}
    files = None
    for line in out.splitlines():
        if line.startswith("    "):
            files.append(os.path.normpath(os.path.join(build, line.strip())))
        elif "#deps" in line:
            files = []
            objects[line.split(": #deps")[0]] = files
    return {files[0]: files[1:] for files in objects.values() if files}


def folder_of(path, source, build):
    """The top folder of the source tree that holds `path`, or None outside it
    and in the build tree (which may lie inside it): the headers the build writes."""
    relative = os.path.relpath(path, source)
    if relative.startswith("..") or not os.path.relpath(path, build).startswith(".."):
        return None
    return relative.split(os.sep)[0]


class Includes(unittest.TestCase):
    options = None  # the command line's, set before the tests run

    @classmethod
    def setUpClass(cls):
        o = cls.options
        cls.source = os.path.realpath(o.source)
        cls.build = os.path.realpath(o.build)
        cls.sources = objects_and_includes(o.ninja, cls.build)

    def test_each_folder_includes_only_what_it_may(self):
        compiled = {}
        for source, included in sorted(self.sources.items()):
            owner = folder_of(source, self.source, self.build)
            if owner not in MAY_INCLUDE:
                continue
            compiled[owner] = compiled.get(owner, 0) + 1
            # Headers the build writes (the configured version) belong to no folder.
            foreign = sorted({path for path in included
                              if folder_of(path, self.source, self.build) not in MAY_INCLUDE[owner] | {None}})
            with host_tests.row(self, os.path.relpath(source, self.source)):
                self.assertEqual([], [os.path.relpath(p, self.source) for p in foreign],
                                 "headers of another program's folder")
        # A build that compiled none of a folder's code proves nothing of it.
        for owner in MAY_INCLUDE:
            if owner != "tools":
                self.assertGreater(compiled.get(owner, 0), 0, "no object of %s/ in the build's record" % owner)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--ninja", required=True)
    parser.add_argument("--build", required=True)
    parser.add_argument("--source", required=True)
    host_tests.main(Includes, parser)


if __name__ == "__main__":
    main()
