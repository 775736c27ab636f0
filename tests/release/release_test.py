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
import sys
import zipfile

from tests.lib.icons import vendor_icon
from tests.release.reproducible_test import first_difference
from tests.release.sign_test import make_certificates


PROGRAMS_AND_GUIDE = ["DialogProbe.exe", "LICENSE", "Setup.exe", "SetupBrand.exe", "SetupCheck.exe", "packages.md"]
PROGRAMS = ("Setup.exe", "SetupCheck.exe", "SetupBrand.exe", "DialogProbe.exe")
failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
        print("FAIL: " + message)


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


def check_kit(archive, source):
    """The bundle carries the tree's kit/, links followed, its scripts executable."""
    kit = kit_files(source)
    carried = {i.filename: (archive.read(i), bool(i.external_attr >> 16 & 0o100))
               for i in archive.infolist() if i.filename.startswith("kit/")}
    check(sorted(carried) == sorted(kit), "the bundle's kit holds %s, the tree's %s" % (sorted(carried), sorted(kit)))
    for name in sorted(set(kit) & set(carried)):
        check(carried[name][0] == kit[name][0], "the bundle's %s is not the tree's" % name)
        check(carried[name][1] == kit[name][1], "the bundle's %s is %sexecutable" % (name, "" if carried[name][1] else "not "))


def check_signed(work, archive, program, prefix):
    """The bundle's program verifies against the test CA; returns its bytes."""
    path = os.path.join(work, prefix + program)
    data = archive.read(program)
    with open(path, "wb") as f:
        f.write(data)
    result = subprocess.run(["osslsigncode", "verify", "-CAfile", os.path.join(work, "ca.pem"), "-in", path],
                            capture_output=True, text=True)
    check(result.returncode == 0, "the bundle's signed %s does not verify:\n%s" % (program, result.stdout))
    return data


def check_same(label, a, b):
    offset = first_difference(a, b)
    check(offset is None, "%s: the zips differ at offset %s (%d and %d bytes)" % (label, offset, len(a), len(b)))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--source", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--keep-bundle")
    args = parser.parse_args()
    work = args.work
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)

    name, first, sums, output = release(args.source, os.path.join(work, "b1"), os.path.join(work, "d1"))
    _, second, _, _ = release(args.source, os.path.join(work, "other", "build", "b2"), os.path.join(work, "d2"))
    check_same("unsigned", first, second)
    if args.keep_bundle:
        os.makedirs(os.path.dirname(args.keep_bundle), exist_ok=True)
        with open(args.keep_bundle, "wb") as f:
            f.write(first)
    check("NOT signed" in output, "the unsigned release does not say that nothing was signed:\n" + output)
    check(sums == "%s  %s\n" % (hashlib.sha256(first).hexdigest(), name), "SHA256SUMS does not name the zip: " + sums)
    with open(os.path.join(args.source, "CMakeLists.txt")) as f:
        check("project(Setup VERSION %s " % name[len("Setup-"):-len(".zip")] in f.read(),
              "%s does not carry the CMake project version" % name)
    with zipfile.ZipFile(io.BytesIO(first)) as archive:
        top = [n for n in archive.namelist() if "/" not in n]
        check(top == PROGRAMS_AND_GUIDE, "the bundle holds %s beside kit/" % top)
        check(archive.namelist() == sorted(archive.namelist()), "the bundle's entries are not in name order")
        check_kit(archive, args.source)
        for entry, path in (("LICENSE", "LICENSE"), ("packages.md", os.path.join("docs", "packages.md"))):
            with open(os.path.join(args.source, path), "rb") as f:
                check(archive.read(entry) == f.read(), "the bundle's %s is not the tree's %s" % (entry, path))
        check(archive.read("Setup.exe")[:2] == b"MZ", "the bundle's Setup.exe is not an executable")

    make_certificates(work)
    certificate, password = os.path.join(work, "signer.p12"), os.path.join(work, "password")
    epoch = {"SOURCE_DATE_EPOCH": "1700000000"}
    _, by_options, _, _ = release(args.source, os.path.join(work, "b3"), os.path.join(work, "d3"),
                                  ["--cert", certificate, "--password-file", password], epoch)
    _, by_environment, _, output = release(args.source, os.path.join(work, "b4"), os.path.join(work, "d4"), [],
                                           dict(epoch, SETUP_SIGN_CERT=certificate, SETUP_SIGN_PASSWORD_FILE=password))
    check_same("signed through options and through the environment", by_options, by_environment)
    check(by_options != first, "the signed zip is the unsigned one")
    with zipfile.ZipFile(io.BytesIO(by_options)) as archive:
        for program in PROGRAMS:
            check_signed(work, archive, program, "signed-")

    # Branded, then signed: the bundle's launcher carries the names, the icon and the version, and verifies.
    icon = os.path.join(work, "vendor.ico")
    with open(icon, "wb") as f:
        f.write(vendor_icon())
    _, branded, _, output = release(args.source, os.path.join(work, "b5"), os.path.join(work, "d5"),
                                    ["--cert", certificate, "--password-file", password, "--icon", icon,
                                     "--product", "Acme Drivers", "--company", "Acme Ltd.", "--version", "3.2.1.0"],
                                    epoch)
    with zipfile.ZipFile(io.BytesIO(branded)) as archive:
        check([n for n in archive.namelist() if "/" not in n] == PROGRAMS_AND_GUIDE,
              "the branded bundle holds %s" % archive.namelist())
        launcher = check_signed(work, archive, "Setup.exe", "branded-")
        check(archive.read("SetupCheck.exe") == zipfile.ZipFile(io.BytesIO(by_options)).read("SetupCheck.exe"),
              "branding changed the bundle's SetupCheck.exe")
    check(b"A\0c\0m\0e\0 \0D\0r\0i\0v\0e\0r\0s\0" in launcher and b"3\0,\0 \x002\0,\0 \x001\0" in launcher,
          "the branded bundle's Setup.exe lacks its product name or version")
    check(vendor_icon()[6 + 16 * 4:6 + 16 * 4 + 64] in launcher, "the branded bundle's Setup.exe lacks the icon's images")

    print("%d failures" % len(failures) if failures else "release: all checks passed")
    if not failures:
        shutil.rmtree(work, ignore_errors=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
