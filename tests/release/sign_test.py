#!/usr/bin/env python3
"""Signs the built Setup.exe with tools/sign.sh and a throwaway CA made here.

Checks that osslsigncode verifies the signature against that CA (and not
against another), that the PE checksum is right, that one flipped byte fails
verification, and that a wrong password or a certificate not meant for code
signing is a clear error that leaves the input untouched. The signed copy is
left at --out for the Wine tests that run it.

  sign_test.py --sign tools/sign.sh --setup Setup.exe --work DIR --out SIGNED.exe
"""

import argparse
import hashlib
import os
import shutil
import subprocess
import sys

from tests.lib import pe

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
        print("FAIL: " + message)


def run(*command, cwd=None):
    return subprocess.run(list(command), cwd=cwd, capture_output=True, text=True)


def openssl(work, *arguments):
    result = run("openssl", *arguments, cwd=work)
    if result.returncode != 0:
        raise RuntimeError("openssl %s: %s" % (" ".join(arguments), result.stderr))


def make_certificates(work):
    """Two CAs; signers with and without code-signing use, in PKCS#12 files."""
    for ca in ("ca", "other-ca"):
        openssl(work, "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", ca + ".key", "-out", ca + ".pem",
                "-days", "2", "-subj", "/CN=Setup test " + ca,
                "-addext", "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign,cRLSign")
    with open(os.path.join(work, "password"), "w") as f:
        f.write("correct horse\n")
    with open(os.path.join(work, "wrong-password"), "w") as f:
        f.write("battery staple\n")
    for name, usage in (("signer", "codeSigning"), ("web-server", "serverAuth")):
        with open(os.path.join(work, name + ".ext"), "w") as f:
            f.write("basicConstraints=CA:FALSE\nkeyUsage=critical,digitalSignature\nextendedKeyUsage=%s\n" % usage)
        openssl(work, "req", "-newkey", "rsa:2048", "-nodes", "-keyout", name + ".key", "-out", name + ".csr",
                "-subj", "/CN=Setup test " + name)
        openssl(work, "x509", "-req", "-in", name + ".csr", "-CA", "ca.pem", "-CAkey", "ca.key",
                "-CAcreateserial", "-days", "2", "-extfile", name + ".ext", "-out", name + ".pem")
        openssl(work, "pkcs12", "-export", "-inkey", name + ".key", "-in", name + ".pem", "-certfile", "ca.pem",
                "-passout", "file:password", "-out", name + ".p12")


def verify(path, ca):
    return run("osslsigncode", "verify", "-CAfile", ca, "-in", path)


def digest(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--sign", required=True)
    parser.add_argument("--setup", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--out", required=True)
    args = parser.parse_args()

    work = args.work
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    make_certificates(work)
    ca = os.path.join(work, "ca.pem")
    p12 = os.path.join(work, "signer.p12")
    password = os.path.join(work, "password")
    unsigned = os.path.join(work, "Setup.exe")
    shutil.copyfile(args.setup, unsigned)
    unsigned_digest = digest(unsigned)
    check(verify(unsigned, ca).returncode != 0, "verify accepts the unsigned Setup.exe")

    # Into a new file: the input stays as it was.
    os.makedirs(os.path.dirname(args.out), exist_ok=True)
    if os.path.exists(args.out):
        os.remove(args.out)
    result = run(args.sign, "-o", args.out, unsigned, p12, password)
    check(result.returncode == 0, "sign.sh -o failed: " + result.stderr)
    check(digest(unsigned) == unsigned_digest, "sign.sh -o changed its input")
    if result.returncode == 0:
        result = verify(args.out, ca)
        check(result.returncode == 0, "verify rejects the signed Setup.exe:\n" + result.stdout + result.stderr)
        check("sha256" in result.stdout.lower(), "the signature's digest is not SHA-256:\n" + result.stdout)
        check(verify(args.out, os.path.join(work, "other-ca.pem")).returncode != 0,
              "verify accepts the signature against a CA that did not issue the certificate")
        with open(args.out, "rb") as f:
            signed = f.read()
        fields = pe.header(signed)
        check(fields["checksum"] == pe.checksum(signed),
              "PE checksum 0x%08x, computed 0x%08x" % (fields["checksum"], pe.checksum(signed)))

        # One flipped byte in the first section's code.
        flipped = bytearray(signed)
        flipped[fields["first_section_data"] + 16] ^= 0x01
        flipped_path = os.path.join(work, "flipped.exe")
        with open(flipped_path, "wb") as f:
            f.write(flipped)
        check(verify(flipped_path, ca).returncode != 0, "verify accepts a signed file with a flipped byte")

    # In place.
    in_place = os.path.join(work, "in-place.exe")
    shutil.copyfile(args.setup, in_place)
    result = run(args.sign, in_place, p12, password)
    check(result.returncode == 0 and verify(in_place, ca).returncode == 0,
          "signing in place did not give a verified file: " + result.stderr)

    # Errors: a clear message, the input untouched, no output and nothing left behind.
    cases = [
        ("wrong password", p12, os.path.join(work, "wrong-password"), "password"),
        ("certificate without code-signing use", os.path.join(work, "web-server.p12"), password, "code signing"),
        ("no such certificate", os.path.join(work, "missing.p12"), password, "no such certificate"),
    ]
    for name, certificate, password_file, message in cases:
        for out in (None, os.path.join(work, "out", "never.exe")):
            target = os.path.join(work, "input.exe")
            shutil.copyfile(args.setup, target)
            if out:
                os.makedirs(os.path.dirname(out), exist_ok=True)
            before = sorted(os.listdir(os.path.dirname(out or target)))
            command = [args.sign] + (["-o", out] if out else []) + [target, certificate, password_file]
            result = run(*command)
            label = "%s (%s)" % (name, "into a new file" if out else "in place")
            check(result.returncode != 0, label + ": sign.sh succeeded")
            check(message in result.stderr, label + ": the message %r does not say %r" % (result.stderr, message))
            check(digest(target) == unsigned_digest, label + ": the input changed")
            check(sorted(os.listdir(os.path.dirname(out or target))) == before, label + ": files were left behind")

    print("%d failures" % len(failures) if failures else "signing: all checks passed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
