#!/usr/bin/env python3
"""Runs tools/release.sh into folders of its own and checks the bundle.

Unsigned twice (in build folders of different paths): the same zip bytes, the
bundle's programs, guide and kit, SHA256SUMS naming the zip, and a plain word that nothing
was signed. Signed twice with a throwaway certificate, once through options and
once through the environment, with SOURCE_DATE_EPOCH set: the same zip bytes
again, and the programs in it verify against the CA. Branded and signed: the
bundle's Setup.exe carries the vendor's names, icon and version, and verifies.

  release_test.py --source DIR --work DIR [--keep-bundle ZIP]

--keep-bundle copies the first unsigned bundle to ZIP, for the kit's test.
"""

import argparse
import hashlib
import io
import os
import shutil
import subprocess
import unittest
import zipfile

from tests.lib.icons import vendor_icon
from tests.release.reproducible_test import first_difference
from tests.release.sign_test import make_certificates
from tests.lib import host_tests


PROGRAMS_AND_GUIDE = ["DialogProbe.exe", "LICENSE", "Setup.exe", "SetupBrand.exe", "SetupCheck.exe", "packages.md"]
PROGRAMS = ("Setup.exe", "SetupCheck.exe", "SetupBrand.exe", "DialogProbe.exe")


def release(source, build, dist, options=(), env=None):
    """Runs the release script; returns (zip bytes, SHA256SUMS text, output)."""
    environment = dict(os.environ)
    for name in ("SOURCE_DATE_EPOCH", "SETUP_SIGN_CERT", "SETUP_SIGN_PASSWORD_FILE", "SETUP_SIGN_TIMESTAMP_URL"):
        environment.pop(name, None)
    environment.update(env or {})
    result = subprocess.run([os.path.join(source, "tools", "release.sh"), "--build", build, "--dist", dist]
                            + list(options), env=environment, capture_output=True, text=True)
    if result.returncode != 0:
        raise RuntimeError("release.sh failed:\n" + result.stdout + result.stderr)
    zips = [n for n in os.listdir(dist) if n.endswith(".zip")]
    if len(zips) != 1:
        raise RuntimeError("expected one zip in %s, found %s" % (dist, zips))
    with open(os.path.join(dist, zips[0]), "rb") as f:
        data = f.read()
    with open(os.path.join(dist, "SHA256SUMS")) as f:
        sums = f.read()
    return zips[0], data, sums, result.stdout + result.stderr


def kit_files(source):
    """The tree's kit/ as the bundle must carry it: {entry name: (bytes, executable)}."""
    files = {}
    for folder, subfolders, names in os.walk(os.path.join(source, "kit")):
        subfolders[:] = [s for s in subfolders if s != "__pycache__"]
        for name in names:
            path = os.path.join(folder, name)
            with open(path, "rb") as f:
                files[os.path.relpath(path, source)] = (f.read(), os.access(path, os.X_OK))
    return files


def extract(work, archive, program, prefix):
    """The bundle's program written out as a file of its own; (path, bytes)."""
    path = os.path.join(work, prefix + program)
    data = archive.read(program)
    with open(path, "wb") as f:
        f.write(data)
    return path, data


class ReleaseBundle(unittest.TestCase):
    """The bundle released unsigned twice, signed twice and branded and signed."""

    options = None  # the command line's, set before the tests run

    @classmethod
    def setUpClass(cls):
        source, work = cls.options.source, cls.options.work
        cls.work = work
        shutil.rmtree(work, ignore_errors=True)
        os.makedirs(work)
        # Five builds' worth of bytes: gone whatever the outcome.
        cls.addClassCleanup(shutil.rmtree, work, ignore_errors=True)
        cls.name, cls.first, cls.sums, cls.output = release(source, os.path.join(work, "b1"), os.path.join(work, "d1"))
        _, cls.second, _, _ = release(source, os.path.join(work, "other", "build", "b2"), os.path.join(work, "d2"))
        if cls.options.keep_bundle:
            os.makedirs(os.path.dirname(cls.options.keep_bundle), exist_ok=True)
            with open(cls.options.keep_bundle, "wb") as f:
                f.write(cls.first)

        make_certificates(work)
        certificate, password = os.path.join(work, "signer.p12"), os.path.join(work, "password")
        epoch = {"SOURCE_DATE_EPOCH": "1700000000"}
        _, cls.by_options, _, _ = release(source, os.path.join(work, "b3"), os.path.join(work, "d3"),
                                          ["--cert", certificate, "--password-file", password], epoch)
        _, cls.by_environment, _, _ = release(
            source, os.path.join(work, "b4"), os.path.join(work, "d4"), [],
            dict(epoch, SETUP_SIGN_CERT=certificate, SETUP_SIGN_PASSWORD_FILE=password))

        icon = os.path.join(work, "vendor.ico")
        with open(icon, "wb") as f:
            f.write(vendor_icon())
        _, cls.branded, _, _ = release(source, os.path.join(work, "b5"), os.path.join(work, "d5"),
                                       ["--cert", certificate, "--password-file", password, "--icon", icon,
                                        "--product", "Acme Drivers", "--company", "Acme Ltd.", "--version", "3.2.1.0"],
                                       epoch)

    def assert_same(self, a, b):
        offset = first_difference(a, b)
        self.assertIsNone(offset, "the zips differ at this offset (%d and %d bytes)" % (len(a), len(b)))

    def assert_verifies(self, path):
        result = subprocess.run(["osslsigncode", "verify", "-CAfile", os.path.join(self.work, "ca.pem"), "-in", path],
                                capture_output=True, text=True)
        self.assertEqual(0, result.returncode, "%s does not verify:\n%s" % (os.path.basename(path), result.stdout))

    def test_unsigned(self):
        """The same bytes twice, SHA256SUMS, the version, the bundle's programs and guide, and a word that
        nothing was signed."""
        self.assert_same(self.first, self.second)
        self.assertIn("NOT signed", self.output, "the unsigned release does not say that nothing was signed")
        self.assertEqual("%s  %s\n" % (hashlib.sha256(self.first).hexdigest(), self.name), self.sums,
                         "SHA256SUMS does not name the zip")
        with open(os.path.join(self.options.source, "CMakeLists.txt")) as f:
            self.assertTrue("project(Setup VERSION %s " % self.name[len("Setup-"):-len(".zip")] in f.read(),
                            "%s does not carry the CMake project version" % self.name)
        with zipfile.ZipFile(io.BytesIO(self.first)) as archive:
            self.assertEqual(PROGRAMS_AND_GUIDE, [n for n in archive.namelist() if "/" not in n],
                             "the bundle's files beside kit/")
            self.assertEqual(sorted(archive.namelist()), archive.namelist(), "the bundle's entries in name order")
            for entry, path in (("LICENSE", "LICENSE"), ("packages.md", os.path.join("docs", "packages.md"))):
                with open(os.path.join(self.options.source, path), "rb") as f:
                    self.assertTrue(archive.read(entry) == f.read(), "the bundle's %s is not the tree's %s"
                                    % (entry, path))
            self.assertEqual(b"MZ", archive.read("Setup.exe")[:2], "the bundle's Setup.exe is not an executable")

    def test_kit(self):
        """The bundle carries the tree's kit/, links followed, its scripts executable."""
        kit = kit_files(self.options.source)
        with zipfile.ZipFile(io.BytesIO(self.first)) as archive:
            carried = {i.filename: (archive.read(i), bool(i.external_attr >> 16 & 0o100))
                       for i in archive.infolist() if i.filename.startswith("kit/")}
        self.assertEqual(sorted(kit), sorted(carried), "the bundle's kit against the tree's")
        for name in sorted(kit):
            with host_tests.row(self, name):
                self.assertTrue(carried[name][0] == kit[name][0], "the bundle's %s is not the tree's" % name)
                self.assertEqual(kit[name][1], carried[name][1], "whether the bundle's %s is executable" % name)

    def test_signed(self):
        """Through options and through the environment the same bytes; every program verifies."""
        self.assert_same(self.by_options, self.by_environment)
        self.assertTrue(self.first != self.by_options, "the signed zip is the unsigned one")
        with zipfile.ZipFile(io.BytesIO(self.by_options)) as archive:
            for program in PROGRAMS:
                with host_tests.row(self, program):
                    self.assert_verifies(extract(self.work, archive, program, "signed-")[0])

    def test_branded_and_signed(self):
        """The bundle's launcher carries the names, the icon and the version, and verifies."""
        with zipfile.ZipFile(io.BytesIO(self.branded)) as archive:
            self.assertEqual(PROGRAMS_AND_GUIDE, [n for n in archive.namelist() if "/" not in n],
                             "the branded bundle's files beside kit/")
            path, launcher = extract(self.work, archive, "Setup.exe", "branded-")
            self.assert_verifies(path)
            self.assertTrue(archive.read("SetupCheck.exe") ==
                            zipfile.ZipFile(io.BytesIO(self.by_options)).read("SetupCheck.exe"),
                            "branding changed the bundle's SetupCheck.exe")
        self.assertTrue(b"A\0c\0m\0e\0 \0D\0r\0i\0v\0e\0r\0s\0" in launcher,
                        "the branded bundle's Setup.exe lacks its product name")
        self.assertTrue(b"3\0,\0 \x002\0,\0 \x001\0" in launcher, "the branded bundle's Setup.exe lacks its version")
        self.assertTrue(vendor_icon()[6 + 16 * 4:6 + 16 * 4 + 64] in launcher,
                        "the branded bundle's Setup.exe lacks the icon's images")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--source", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--keep-bundle")
    host_tests.main(ReleaseBundle, parser)


if __name__ == "__main__":
    main()
