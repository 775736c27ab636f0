#!/usr/bin/env python3
"""Brands the built Setup.exe with SetupBrand.exe under Wine and reads the
result back from outside (pefile) and through Windows' own calls (the
identity probe). Leaves the branded launcher at --out for the scenarios.

  brand_test.py --brand SetupBrand.exe --setup Setup.exe --checker SetupCheck.exe
                --probe identity_probe.exe --delete-probe delete_probe.exe
                --run tests/wine/run.sh --wine-root DIR
                --sign kit/sign.sh --work DIR --out BRANDED.exe
"""

import argparse
import hashlib
import json
import os
import shutil
import subprocess
import unittest

import pefile

here = os.path.dirname(os.path.abspath(__file__))
from kit.medium.wine_paths import windows_path as windows
from tests.lib import host_tests, icons, pe
from tests.release.sign_test import make_certificates

RT_ICON, RT_GROUP_ICON, RT_VERSION = 3, 14, 16
BRANDING = ["--product", "Acme LaserJet 5 Drivers", "--description", "Acme LaserJet 5 Setup",
            "--company", "Société Acmé Ltd.", "--copyright", "© 2026 Acmé", "--version", "2.1.0.7"]
STRINGS = {
    "CompanyName": "Société Acmé Ltd.",
    "FileDescription": "Acme LaserJet 5 Setup",
    "FileVersion": "2, 1, 0, 7",
    "InternalName": "Driver Setup Program",
    "LegalCopyright": "© 2026 Acmé",
    "OriginalFilename": "Setup.exe",
    "ProductName": "Acme LaserJet 5 Drivers",
    "ProductVersion": "2, 1, 0, 7",
}

def wine(args, program, *arguments):
    """Runs a console program in the headless prefix; (exit code, stdout, stderr)."""
    command = [args.run, args.wine_root, "win32-headless", "LC_ALL=C.UTF-8", "--", program] + list(arguments)
    result = subprocess.run(command, capture_output=True)
    return result.returncode, result.stdout.decode("utf-8", "replace"), result.stderr.decode("utf-8", "replace")


def brand(args, setup, out, *options):
    return wine(args, args.brand, windows(setup), "--out", windows(out), *options)


def read(path):
    with open(path, "rb") as f:
        return f.read()


def resources(path):
    """{(type, id, language): bytes} of every resource of the image."""
    image = pefile.PE(path)
    found = {}
    for kind in image.DIRECTORY_ENTRY_RESOURCE.entries:
        for entry in kind.directory.entries:
            for language in entry.directory.entries:
                data = language.data.struct
                found[(kind.id, entry.id, language.id)] = image.get_data(data.OffsetToData, data.Size)
    image.close()
    return found


def version_nodes(data, offset=0, end=None):
    """The version block as a tree: (key, type, value bytes, children), by its own lengths."""
    length, value_length, kind = int.from_bytes(data[offset:offset + 2], "little"), \
        int.from_bytes(data[offset + 2:offset + 4], "little"), int.from_bytes(data[offset + 4:offset + 6], "little")
    end = offset + length
    key_end = data.index(b"\0\0", offset + 6)
    while (key_end - offset - 6) % 2:
        key_end = data.index(b"\0\0", key_end + 1)
    key = data[offset + 6:key_end].decode("utf-16-le")
    p = (key_end + 2 + 3) & ~3
    size = value_length * 2 if kind == 1 else value_length
    value = data[p:p + size]
    p = (p + size + 3) & ~3
    children = []
    while p < end:
        children.append(version_nodes(data, p))
        p = (p + int.from_bytes(data[p:p + 2], "little") + 3) & ~3
    return (key, kind, value, children)


def shape(node):
    """The block's layout without its values: keys and types, in order."""
    key, kind, _, children = node
    return (key, kind, [shape(c) for c in children])


def check_version_blocks(check, label, original, branded):
    """Every language's block is rewritten alike: values changed, layout kept, CompanyName added in order."""
    old = {k: v for k, v in original.items() if k[0] == RT_VERSION}
    new = {k: v for k, v in branded.items() if k[0] == RT_VERSION}
    check(sorted(old) == sorted(new), "%s: the version block's languages changed: %s" % (label, sorted(new)))
    check(len(set(new.values())) == 1, "%s: the %d version blocks are not one block" % (label, len(new)))
    block = next(iter(new.values()))
    root = version_nodes(block)
    check(len(block) == int.from_bytes(block[:2], "little"), "%s: the block's length is not its size" % label)
    old_shape = shape(version_nodes(next(iter(old.values()))))
    expected_shape = (old_shape[0], old_shape[1], [
        (old_shape[2][0][0], old_shape[2][0][1], [
            (old_shape[2][0][2][0][0], 1, [("CompanyName", 1, [])] + old_shape[2][0][2][0][2])]),
        old_shape[2][1]])
    check(shape(root) == expected_shape, "%s: the block's layout is %s" % (label, shape(root)))
    table = root[3][0][3][0]
    values = {key: value.decode("utf-16-le").rstrip("\0") for key, _, value, _ in table[3]}
    check(values == STRINGS, "%s: the strings are %s" % (label, values))
    for key, kind, value, _ in table[3]:
        check(len(value) % 2 == 0 and value.endswith(b"\0\0"), "%s: %s is not terminated" % (label, key))
    fixed_old = version_nodes(next(iter(old.values())))[2]
    fixed = root[2]
    words = lambda b: [int.from_bytes(b[i:i + 4], "little") for i in range(0, 52, 4)]  # noqa: E731
    expected = words(fixed_old)
    expected[2:6] = [0x00020001, 0x00000007, 0x00020001, 0x00000007]
    check(words(fixed) == expected, "%s: the fixed part is %s" % (label, [hex(w) for w in words(fixed)]))
    check(root[3][1] == version_nodes(next(iter(old.values())))[3][1], "%s: VarFileInfo changed" % label)


def check_icon(check, label, icon_bytes, branded):
    """The icon group names the file's images, in order, as RT_ICON 1, 2, ..."""
    count = int.from_bytes(icon_bytes[4:6], "little")
    images = {k: v for k, v in branded.items() if k[0] == RT_ICON}
    check(sorted(k[1] for k in images) == list(range(1, count + 1)), "%s: the icon images are %s" % (label, sorted(images)))
    group = [v for k, v in branded.items() if k[:2] == (RT_GROUP_ICON, 102)]
    check(len(group) == 1 and group[0][:6] == icon_bytes[:6], "%s: the icon group's header differs" % label)
    for i in range(count):
        entry = icon_bytes[6 + 16 * i:6 + 16 * (i + 1)]
        size, offset = int.from_bytes(entry[8:12], "little"), int.from_bytes(entry[12:16], "little")
        check(images.get((RT_ICON, i + 1, 1033)) == icon_bytes[offset:offset + size],
              "%s: RT_ICON %d is not the file's image %d" % (label, i + 1, i + 1))
        if group:
            check(group[0][6 + 14 * i:6 + 14 * (i + 1)] == entry[:12] + (i + 1).to_bytes(2, "little"),
                  "%s: the group's entry %d differs from the file's" % (label, i + 1))


def check_others_unchanged(check, label, original, branded, replaced):
    """Every resource of a type the branding does not replace, byte for byte."""
    for key in sorted(set(original) | set(branded)):
        if key[0] in replaced:
            continue
        check(original.get(key) == branded.get(key), "%s: resource %s changed" % (label, key))


def check_identity(check, args, label, path):
    """What GetFileVersionInfoW, VerQueryValueW, ExtractIconExW and LoadImageW see."""
    code, out, err = wine(args, args.probe, windows(path))
    check(code == 0, "%s: the probe failed: %s" % (label, err))
    if code != 0:
        return
    seen = json.loads(out)
    check(seen.get("file_version") == [2, 1, 0, 7] and seen.get("product_version") == [2, 1, 0, 7],
          "%s: Windows reads the versions %s and %s" % (label, seen.get("file_version"), seen.get("product_version")))
    check(seen.get("strings") == STRINGS, "%s: Windows reads the strings %s" % (label, seen.get("strings")))
    check(seen.get("icon_groups") == 1, "%s: ExtractIconExW counts %s icons" % (label, seen.get("icon_groups")))
    expected_large = {"width": 32, "height": 32, "rgb": list(icons.COLOURS[32])}
    check(seen.get("large") == expected_large, "%s: ExtractIconExW's large icon is %s" % (label, seen.get("large")))
    for side in (16, 32, 48):
        expected = {"width": side, "height": side, "rgb": list(icons.COLOURS[side])}
        check(seen.get("loaded_%d" % side) == expected,
              "%s: LoadImageW at %d pixels gives %s" % (label, side, seen.get("loaded_%d" % side)))
    # Windows' ExtractIconExW gives the 16x16 image as the small icon; Wine 8's
    # scales the large one down. When this fails, Wine picks as Windows does.
    check(seen.get("small") == {"width": 16, "height": 16, "rgb": list(icons.COLOURS[32])},
          "%s: ExtractIconExW's small icon is %s: Wine now picks the 16x16 image, as Windows does; "
          "expect the 16x16 image's colour here" % (label, seen.get("small")))


def check_refused(check, args, label, setup, out, options, code, message):
    """A wrong input or argument: the exit code, the message, no output, nothing left behind."""
    folder = os.path.dirname(out)
    os.makedirs(folder, exist_ok=True)
    before = sorted(os.listdir(folder))
    result, _, err = brand(args, setup, out, *options)
    check(result == code, "%s: exit code %d, not %d (%s)" % (label, result, code, err.strip()))
    check(message in err, "%s: the message %r does not say %r" % (label, err.strip(), message))
    check(sorted(os.listdir(folder)) == before, "%s: it left %s" % (label, sorted(set(os.listdir(folder)) - set(before))))


class Branding(unittest.TestCase):
    """The branded launcher read back; names only; icons XP cannot draw; a signed
    input; what is refused; Wine's UpdateResourceW."""

    options = None  # the command line's, set before the tests run

    @classmethod
    def setUpClass(cls):
        work = cls.work = cls.options.work
        shutil.rmtree(work, ignore_errors=True)
        os.makedirs(work)
        cls.setup = os.path.join(work, "Setup.exe")
        shutil.copyfile(cls.options.setup, cls.setup)
        cls.setup_digest = hashlib.sha256(read(cls.setup)).hexdigest()
        cls.original = resources(cls.setup)
        cls.icon_path = os.path.join(work, "vendor.ico")
        with open(cls.icon_path, "wb") as f:
            f.write(icons.vendor_icon())

    def check(self, condition, message):
        """A check that, failing, lets the test's others still run."""
        with self.subTest():
            self.require(condition, message)

    def require(self, condition, message):
        """A check that, failing, ends the test or the row it is in."""
        if not condition:
            self.fail(message)

    def test_icon_names_and_version(self):
        """The values everywhere, the rest untouched; the same bytes twice; branded again, replaced."""
        args, work, setup, check = self.options, self.work, self.setup, self.check
        branded = os.path.join(work, "branded", "Setup.exe")
        os.makedirs(os.path.dirname(branded))
        code, out, err = brand(args, setup, branded, "--icon", windows(self.icon_path), *BRANDING)
        self.assertEqual(0, code, "branding failed: %s" % err)
        check("warning" not in err, "an icon with XP's images draws a warning: " + err)
        check(hashlib.sha256(read(setup)).hexdigest() == self.setup_digest, "the input changed")
        result = resources(branded)
        check_version_blocks(check, "branded", self.original, result)
        check_icon(check, "branded", icons.vendor_icon(), result)
        check_others_unchanged(check, "branded", self.original, result, (RT_ICON, RT_GROUP_ICON, RT_VERSION))
        data = read(branded)
        fields, input_fields = pe.header(data), pe.header(read(setup))
        check(fields["checksum"] == pe.checksum(data), "the PE checksum is 0x%08x, not 0x%08x"
              % (fields["checksum"], pe.checksum(data)))
        check(fields["timestamp"] == input_fields["timestamp"], "the PE time stamp changed")
        check_identity(check, args, "branded", branded)
        os.makedirs(os.path.dirname(args.out), exist_ok=True)
        shutil.copyfile(branded, args.out)

        again = os.path.join(work, "again.exe")
        brand(args, setup, again, "--icon", windows(self.icon_path), *BRANDING)
        check(os.path.exists(again) and read(again) == data, "branding twice gives different bytes")
        rebranded = os.path.join(work, "rebranded.exe")
        code, _, err = brand(args, branded, rebranded, "--company", "Other Co")
        table = version_nodes(resources(rebranded)[(RT_VERSION, 1, 1033)])[3][0][3][0] if code == 0 else None
        keys = [node[0] for node in table[3]] if table else []
        check(keys.count("CompanyName") == 1 and table[3][0][2] == "Other Co\0".encode("utf-16-le"),
              "branding a branded launcher gives the keys %s (%s)" % (keys, err))

    def test_names_only_keep_the_launchers_icon(self):
        names_only = os.path.join(self.work, "names-only.exe")
        code, _, err = brand(self.options, self.setup, names_only, "--product", "Acme")
        self.assertEqual(0, code, "branding the names alone failed: " + err)
        check_others_unchanged(self.check, "names only", self.original, resources(names_only), (RT_VERSION,))

    def test_icons_xp_cannot_draw_are_written_with_a_warning(self):
        for label, icon, missing in (
            ("PNG images only", icons.icon_file([(16, icons.png_image(16, (1, 2, 3)), 32),
                                                 (32, icons.png_image(32, (1, 2, 3)), 32)]),
             "no uncompressed 16x16 and no uncompressed 32x32 image"),
            ("no 16x16 image", icons.icon_file([(32, icons.bitmap_image(32, (1, 2, 3), 4), 4),
                                                (48, icons.bitmap_image(48, (1, 2, 3), 24), 24)]),
             "no uncompressed 16x16 image"),
            ("a PNG 32x32 image", icons.icon_file([(16, icons.bitmap_image(16, (1, 2, 3), 24), 24),
                                                   (32, icons.png_image(32, (1, 2, 3)), 32)]),
             "no uncompressed 32x32 image"),
        ):
            with host_tests.row(self, label):
                path = os.path.join(self.work, "xp.ico")
                with open(path, "wb") as f:
                    f.write(icon)
                out = os.path.join(self.work, "xp.exe")
                try:
                    code, _, err = brand(self.options, self.setup, out, "--icon", windows(path))
                    self.require(code == 0 and os.path.exists(out), "%s: not written (%d): %s" % (label, code, err))
                    self.require("Windows XP" in err and missing in err,
                                 "%s: the warning does not say %r: %r" % (label, missing, err))
                    check_icon(self.require, label, icon, resources(out))
                finally:
                    if os.path.exists(out):
                        os.remove(out)

    def test_signed_input_is_written_unsigned_and_signs_again(self):
        args, work, check = self.options, self.work, self.check
        make_certificates(work)
        signed = os.path.join(work, "signed", "Setup.exe")
        os.makedirs(os.path.dirname(signed))
        p12, password = os.path.join(work, "signer.p12"), os.path.join(work, "password")
        subprocess.run([args.sign, "-o", signed, self.setup, p12, password], check=True, capture_output=True)
        from_signed = os.path.join(work, "from-signed.exe")
        code, _, err = brand(args, signed, from_signed, *BRANDING)
        check("is signed" in err and "unsigned" in err and "kit/sign.sh" in err,
              "branding a signed launcher does not say it loses its signature and how to sign: %r" % err)
        self.assertEqual(0, code, "branding a signed launcher failed: %s" % err)
        from_unsigned = os.path.join(work, "from-unsigned.exe")
        brand(args, self.setup, from_unsigned, *BRANDING)
        check(pefile.PE(from_signed).OPTIONAL_HEADER.DATA_DIRECTORY[4].Size == 0, "the output keeps a certificate table")
        check(read(from_signed) == read(from_unsigned), "branding the signed launcher differs from the unsigned one")
        subprocess.run([args.sign, from_signed, p12, password], check=True, capture_output=True)
        verified = subprocess.run(["osslsigncode", "verify", "-CAfile", os.path.join(work, "ca.pem"),
                                   "-in", from_signed], capture_output=True, text=True)
        check(verified.returncode == 0, "the branded launcher signed again does not verify:\n" + verified.stdout)

    def test_wrong_inputs_and_arguments_are_refused(self):
        """Exit code 2, a message, nothing written."""
        args, work, setup, check = self.options, self.work, self.setup, self.check
        not_icon = os.path.join(work, "not-icon.ico")
        with open(not_icon, "w") as f:
            f.write("not an icon\n")
        cut_icon = os.path.join(work, "cut.ico")
        with open(cut_icon, "wb") as f:
            f.write(icons.vendor_icon()[:-100])
        wrong_size = os.path.join(work, "wrong-size.ico")
        with open(wrong_size, "wb") as f:
            f.write(icons.icon_file([(32, icons.bitmap_image(16, (1, 2, 3)), 32)]))
        text_file = os.path.join(work, "readme.exe")
        with open(text_file, "w") as f:
            f.write("not a program\n")
        cut_setup = os.path.join(work, "cut-setup.exe")
        with open(cut_setup, "wb") as f:
            f.write(read(setup)[:-1000])
        # The icon group naming more images than it holds entries for, as its count says.
        damaged_group = os.path.join(work, "damaged-group.exe")
        image = pefile.PE(setup, fast_load=False)
        groups = [t for t in image.DIRECTORY_ENTRY_RESOURCE.entries if t.id == 14]
        group = groups[0].directory.entries[0].directory.entries[0].data.struct
        at = image.get_offset_from_rva(group.OffsetToData)
        patched = bytearray(read(setup))
        patched[at + 4:at + 6] = (group.Size // 14 + 1).to_bytes(2, "little")
        image.close()
        with open(damaged_group, "wb") as f:
            f.write(bytes(patched))
        refused = os.path.join(work, "refused", "Setup.exe")
        cases = [
            ("an icon group cut short", damaged_group, [], "is not a Setup.exe: its icon group is damaged"),
            ("a launcher cut short", cut_setup, [], "is cut short: its sections run past the end of the file"),
            ("not an icon file", setup, ["--icon", windows(not_icon)], "not an icon file"),
            ("an icon cut short", setup, ["--icon", windows(cut_icon)], "cut short: image 4"),
            ("an image of another size", setup, ["--icon", windows(wrong_size)], "image 1 is neither a PNG"),
            ("a missing icon", setup, ["--icon", windows(os.path.join(work, "none.ico"))], "cannot read the icon"),
            ("a text file as the launcher", text_file, [], "is not a Setup.exe: it is not a 32-bit Windows program"),
            ("the checker as the launcher", args.checker, [], "is not a Setup.exe: it has no language dialog"),
            ("a version of three parts", setup, ["--version", "2.1.0"], "--version takes four numbers"),
            ("a version part past 65535", setup, ["--version", "2.1.0.65536"], "--version takes four numbers"),
            ("an empty product name", setup, ["--product", ""], "--product needs a text that is not empty"),
            ("a line break in a name", setup, ["--company", "Acme\nLtd"], "control character"),
            ("an unknown option", setup, ["--colour", "red"], "unknown option --colour"),
            ("an option without its value", setup, ["--icon"], "--icon needs a value"),
        ]
        for label, launcher, options, message in cases:
            with host_tests.row(self, label):
                check_refused(self.require, args, label, launcher, refused, options, 2, message)
        code, _, err = wine(args, args.brand, windows(setup), "--product", "Acme")
        check(code == 2 and "no --out" in err, "without --out: %d %r" % (code, err))
        code, _, err = brand(args, setup, os.path.join(work, "no-such-folder", "Setup.exe"), "--product", "Acme")
        check(code == 1 and "cannot write into the folder" in err, "--out in a missing folder: %d %r" % (code, err))
        code, _, err = brand(args, setup, setup, "--product", "Acme")
        check(code == 2 and "never changed in place" in err, "--out naming the input: %d %r" % (code, err))
        check(hashlib.sha256(read(setup)).hexdigest() == self.setup_digest, "the input changed")

    def test_an_output_that_cannot_be_replaced_is_kept(self):
        """A read-only file is refused as cp refuses it; a folder of the output's name makes the final
        replace fail: exit code 1, a message, the output as it was, and no temporary file left."""
        args, work = self.options, self.work
        folder = os.path.join(work, "kept")
        os.makedirs(folder)
        read_only = os.path.join(folder, "read-only.exe")
        with open(read_only, "wb") as f:
            f.write(b"the vendor's own copy\n")
        os.chmod(read_only, 0o444)
        os.makedirs(os.path.join(folder, "a-folder.exe"))
        for label, out, message in (("read-only", read_only, "is read-only: it is not replaced"),
                                    ("a folder", os.path.join(folder, "a-folder.exe"), "a folder of that name")):
            with host_tests.row(self, label):
                before = {name: os.lstat(os.path.join(folder, name)) for name in os.listdir(folder)}
                code, _, err = brand(args, self.setup, out, *BRANDING)
                self.check(code == 1 and message in err, "%s: exit code %d, message %r" % (label, code, err))
                after = {name: os.lstat(os.path.join(folder, name)) for name in os.listdir(folder)}
                self.check(sorted(after) == sorted(before), "%s: left %s" % (label, sorted(set(after) - set(before))))
                self.check(os.path.isdir(out) or (read(out) == b"the vendor's own copy\n" and
                                                  after[os.path.basename(out)].st_mode & 0o777 == 0o444),
                           "%s: the output was changed" % label)

    def test_png_images_of_any_size_and_a_large_icon(self):
        """A PNG image past 256 pixels is written as given; an icon that makes the launcher megabytes
        big is written with a warning that gives the size."""
        args, work = self.options, self.work
        noise = os.urandom(1024 * 1024 * 3)
        for label, icon, warned in (
            ("a 1700x1700 PNG", icons.icon_file([(16, icons.bitmap_image(16, (1, 2, 3), 24), 24),
                                                 (32, icons.bitmap_image(32, (1, 2, 3), 24), 24),
                                                 (1700, icons.png_image(1700, (9, 8, 7)), 32)]), False),
            ("a 3 MiB icon", icons.icon_file([(16, icons.bitmap_image(16, (1, 2, 3), 24), 24),
                                              (32, icons.bitmap_image(32, (1, 2, 3), 24), 24),
                                              (256, icons.png_image(256, (9, 8, 7)) + noise, 32)]), True),
        ):
            with host_tests.row(self, label):
                path = os.path.join(work, "large.ico")
                with open(path, "wb") as f:
                    f.write(icon)
                out = os.path.join(work, "large.exe")
                code, _, err = brand(args, self.setup, out, "--icon", windows(path))
                self.require(code == 0, "%s: refused (%d): %s" % (label, code, err))
                check_icon(self.require, label, icon, resources(out))
                size = os.path.getsize(out)
                said = "warning: " in err and "is %d bytes" % size in err
                self.require(said == warned, "%s (%d bytes): the warning %r" % (label, size, err))
                os.remove(out)

    def test_wrapper_refuses_a_command_line_windows_cannot_hold(self):
        wrapper = os.path.join(os.path.dirname(self.options.sign), "brand.sh")
        env = dict(os.environ, SETUP_BRAND_EXE=self.options.brand)
        run = subprocess.run([wrapper, self.setup, "--out", os.path.join(self.work, "long.exe"), "--description",
                              "x" * 40000], capture_output=True, text=True, env=env, timeout=300)
        self.assertEqual(2, run.returncode, run.stderr)
        self.assertIn("more than the 32,767 Windows hands a program", run.stderr)

    def test_wine_keeps_a_resource_updateresourcew_deletes(self):
        """Windows' UpdateResourceW deletes a resource given no data; Wine 8's keeps
        it, so the branding writes every resource anew. When this fails, Wine
        deletes as Windows does."""
        deleted = os.path.join(self.work, "delete.exe")
        shutil.copyfile(self.setup, deleted)
        code, out, err = wine(self.options, self.options.delete_probe, windows(deleted))
        self.assertTrue(code == 0 and out.strip() == "kept",
                        "UpdateResourceW's delete under Wine: %d %r %r (Wine kept the resource until now)"
                        % (code, out, err))


def main():
    parser = argparse.ArgumentParser()
    for name in ("brand", "setup", "checker", "probe", "delete-probe", "run", "wine-root", "sign", "work", "out"):
        parser.add_argument("--" + name, required=True)
    host_tests.main(Branding, parser)


if __name__ == "__main__":
    main()
