#!/usr/bin/python3
"""The stick reader (kit/medium/stick_image.py) against another reader of the
same FAT volumes, Debian's fusefat, whose listing is the order the entries
stand in (the order written): on volumes that mkfs.vfat formats as FAT12,
FAT16 and FAT32 and mtools fills out of name order, each folder must list the
same names in the same order, and each file the same size and bytes. The tree
takes a reader past the simple case: long names, a name outside ASCII, a short
name that Windows shows in lower case, a file of many clusters, one whose
clusters are not neighbours, a folder whose entries fill several clusters, an
empty file. A whole stick (a partition table, its first partition FAT) reads
as its partition does.

Then what is no stick: the kinds of media told apart by their bytes alone,
whatever the name, and images that are damaged, each refused with a sentence
that says why, never with another error.

  stick_test.py --work DIR
"""

import argparse
import os
import random
import shutil
import struct
import subprocess
import unittest
import zipfile

from kit.medium import check_medium, stick_image
from kit.medium.mounts import unmount_view, wait_for_mount
from kit.medium.volume import NotADisc, walk
from tests.lib import host_tests
from tests.lib.stick_medium import PARTITION_START, format_stick, mtools, write_tree

WRITTEN = {"WIN32": ["Thai", "S_Chinese", "Fran\u00e7ais", "English"], "": ["WIN32", "readme.txt", "Many", "Setup.exe"]}

# Short names written with Windows NT's lower-case bits, as fusefat shows them.
LOWER_CASE_BITS = {"README.TXT": "readme.txt", "AFTER.BIN": "after.bin"}


def make_tree(tree):
    rng = random.Random(27)
    for folder in WRITTEN["WIN32"]:
        os.makedirs(os.path.join(tree, "WIN32", folder))
        with open(os.path.join(tree, "WIN32", folder, "DRVINFO.INI"), "w", newline="") as f:
            f.write("[MODELINFO]\r\nMODELTITLE=Model %s\r\n" % folder)
    with open(os.path.join(tree, "Setup.exe"), "wb") as f:
        f.write(rng.randbytes(150 * 1024 + 3))  # many clusters, the last one part-filled
    with open(os.path.join(tree, "readme.txt"), "w") as f:
        f.write("read me\n")  # an 8.3 name in lower case: case bits, no long name
    open(os.path.join(tree, "WIN32", "English", "Empty.txt"), "w").close()
    os.makedirs(os.path.join(tree, "Many"))
    for n in range(70):  # long names: entries over several clusters
        with open(os.path.join(tree, "Many", "a file with a long name, number %02d.txt" % n), "w") as f:
            f.write("file %d\n" % n)


def fragment(target, work):
    """Writes Split.bin last, so that its clusters are not neighbours: a file
    is written and removed before another, and Split.bin fills that gap
    first, then runs on past the other."""
    rng = random.Random(5)
    parts = {}
    for name, size in (("gap.bin", 5000), ("after.bin", 100), ("Split.bin", 40000)):
        parts[name] = os.path.join(work, name)
        with open(parts[name], "wb") as f:
            f.write(rng.randbytes(size))
    mtools("mcopy", target, parts["gap.bin"], "::gap.bin")
    mtools("mcopy", target, parts["after.bin"], "::after.bin")
    mtools("mdel", target, "::gap.bin")
    forget_next_free(target)
    mtools("mcopy", target, parts["Split.bin"], "::Split.bin")


def forget_next_free(target):
    """Sets FAT32's hint of the next free cluster (in its FSInfo sector) to
    "not known", so that a writer looks for free clusters from the start."""
    image, _, offset = target.partition("@@")
    offset = int(offset or 0)
    with open(image, "r+b") as f:
        f.seek(offset)
        boot = f.read(512)
        if struct.unpack_from("<H", boot, 22)[0] != 0:  # FAT12 and FAT16 keep no hint
            return
        fsinfo = offset + struct.unpack_from("<H", boot, 48)[0] * struct.unpack_from("<H", boot, 11)[0]
        f.seek(fsinfo + 492)
        f.write(struct.pack("<I", 0xFFFFFFFF))


def fusefat_tree(image, mountpoint):
    """{path: (listing or None, size, sha of bytes)} as fusefat reads the volume, in its listing's order."""
    os.makedirs(mountpoint, exist_ok=True)
    process = subprocess.Popen(["fusefat", "-f", "-o", "ro", image, mountpoint], stdin=subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    if not wait_for_mount(process, mountpoint):
        unmount_view(process, mountpoint, ("umount",), ("umount", "-l"))
        raise RuntimeError("fusefat did not mount %s" % image)
    try:
        out = []

        def walk(relative):
            here = os.path.join(mountpoint, *relative.split("/")) if relative else mountpoint
            for name in os.listdir(here):
                child = relative + "/" + name if relative else name
                path = os.path.join(here, name)
                if os.path.isdir(path):
                    out.append((child, True, 0, None))
                    walk(child)
                else:
                    with open(path, "rb") as f:
                        out.append((child, False, os.path.getsize(path), f.read()))
        walk("")
        return out
    finally:
        unmount_view(process, mountpoint, ("umount",), ("umount", "-l"))


def our_tree(volume, image):
    return [(path, entry.is_dir, entry.size, None if entry.is_dir else image.contents(entry, 0, entry.size))
            for path, entry in walk(volume.root)]


class StickReader(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = cls.options.work
        shutil.rmtree(cls.work, ignore_errors=True)
        os.makedirs(cls.work)
        cls.tree = os.path.join(cls.work, "tree")
        make_tree(cls.tree)

    def stick(self, name, fat, partitioned):
        image = os.path.join(self.work, name + ".img")
        target = format_stick(image, fat, partitioned)
        write_tree(self.tree, target, WRITTEN)
        fragment(target, self.work)
        return image

    def test_reads_as_fusefat_lists(self):
        for fat in (12, 16, 32):
            for partitioned in (False, True):
                name = "fat%d%s" % (fat, "-partitioned" if partitioned else "")
                with host_tests.row(self, name) as notes:
                    image = self.stick(name, fat, partitioned)
                    volume, opened = stick_image.read_stick(image)
                    try:
                        self.assertEqual(volume.kind, "FAT%d" % fat)
                        self.assertEqual(volume.label, "DRIVERS")
                        ours = our_tree(volume, opened)
                    finally:
                        opened.close()
                    volume_file = image
                    if partitioned:  # fusefat reads a volume: the partition's bytes
                        volume_file = image + ".volume"
                        with open(image, "rb") as f, open(volume_file, "wb") as out:
                            f.seek(PARTITION_START * 512)
                            shutil.copyfileobj(f, out)
                    # fusefat shows the volume label's entry as an empty file, which Windows does not.
                    # It shows a short name without the case bits that Windows NT writes and
                    # reads (README.TXT, which Windows shows as readme.txt, as written).
                    theirs = [(LOWER_CASE_BITS.get(e[0], e[0]),) + e[1:]
                              for e in fusefat_tree(volume_file, os.path.join(self.work, name + ".mount"))
                              if e[:3] != ("DRIVERS", False, 0)]
                    self.assertEqual([(p, d, s) for p, d, s, _ in ours], [(p, d, s) for p, d, s, _ in theirs])
                    self.assertEqual([b for *_, b in ours], [b for *_, b in theirs])
                    # Written out of name order, read back in that order.
                    win32 = [p.split("/")[1] for p, d, _, _ in ours if d and p.count("/") == 1 and
                             p.startswith("WIN32/")]
                    self.assertEqual(win32, WRITTEN["WIN32"])
                    self.assertIn("readme.txt", [p for p, *_ in ours])
                    split = [e for p, e in walk(volume.root) if p == "Split.bin"][0]
                    self.assertGreater(len(split.extents), 1, "Split.bin was written in one piece")
                    # The listing for people, as fusefat lists the volume.
                    listed = subprocess.run(["/usr/bin/python3", "-m", "kit.medium.stick_image", "--list", image],
                                            stdout=subprocess.PIPE, check=True, text=True).stdout.splitlines()
                    self.assertEqual(listed, [p.replace("/", "\\") + ("\\" if d else " %d" % s)
                                              for p, d, s, _ in theirs])
                    notes.append("(%d entries)" % len(ours))

    def test_medium_told_apart_by_its_bytes(self):
        tree = os.path.join(self.work, "small")
        os.makedirs(os.path.join(tree, "WIN32", "English"))
        stick = os.path.join(self.work, "stick-named.iso")
        write_tree(tree, format_stick(stick, 16))
        disc = os.path.join(self.work, "disc-named.zip")
        subprocess.run(["xorriso", "-as", "mkisofs", "-J", "-o", disc, tree], check=True, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
        # A hybrid disc image, which carries a partition table for USB boot: still a disc.
        hybrid = os.path.join(self.work, "hybrid-named.img")
        subprocess.run(["xorriso", "-as", "mkisofs", "-J", "-partition_offset", "16", "-o", hybrid, tree], check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        download = os.path.join(self.work, "download-named.img")
        with zipfile.ZipFile(download, "w") as z:
            z.writestr("WIN32/English/DRVINFO.INI", "[MODELINFO]\r\n")
        cases = [(stick, "stick"), (disc, "disc"), (hybrid, "disc"), (download, "zip")]
        for path, kind in cases:
            with host_tests.row(self, os.path.basename(path)):
                self.assertEqual(check_medium.medium_kind(path), kind)

    def test_refuses_what_is_no_stick(self):
        good = self.stick("good", 32, False)
        with open(good, "rb") as f:
            data = bytearray(f.read())
        volume, opened = stick_image.read_stick(good)
        opened.close()
        reader_facts = stick_image.boot_sector_facts(bytes(data[:512]))
        per_sector, _, reserved = reader_facts[0], reader_facts[1], reader_facts[2]
        fat_at = reserved * per_sector

        def exfat(b):
            # exFAT's boot sector: its name where FAT's OEM name stands, no BPB.
            b[3:64] = b"EXFAT   " + bytes(53)
            return b

        def loop_in_chain(b):
            # The root folder's cluster (2) points back at itself.
            struct.pack_into("<I", b, fat_at + 2 * 4, 2)
            return b

        def chain_out_of_volume(b):
            struct.pack_into("<I", b, fat_at + 2 * 4, 0x0FFFFFF0)
            return b

        def gpt(b):
            b[:512] = bytes(446) + struct.pack("<B3sB3sII", 0, b"", 0xEE, b"", 1, 0xFFFFFFFF) + bytes(48) + b"\x55\xaa"
            return b

        cases = [
            ("random bytes", lambda b: bytearray(random.Random(3).randbytes(len(b))), check_medium.NONE_OF_THEM),
            ("empty file", lambda b: bytearray(), check_medium.NONE_OF_THEM),
            ("exFAT", exfat, "exFAT"),
            ("GPT", gpt, "GPT"),
            ("truncated", lambda b: b[:len(b) // 2], "truncated"),
            ("loop in a cluster chain", loop_in_chain, "loop"),
            ("chain past the volume", chain_out_of_volume, "does not have"),
        ]
        for name, damage, words in cases:
            with host_tests.row(self, name):
                path = os.path.join(self.work, "bad.img")
                with open(path, "wb") as f:
                    f.write(damage(bytearray(data)))
                with self.assertRaises(NotADisc) as caught:
                    if check_medium.medium_kind(path) == "stick":
                        stick_image.read_stick(path)[1].close()
                self.assertIn(words, str(caught.exception))

    def test_damaged_bytes_never_break_the_reader(self):
        """Bytes flipped in the boot sector, the FAT and the folders: the
        reader reads the volume or says why not, and fails no other way."""
        good = self.stick("fuzzed", 16, False)
        with open(good, "rb") as f:
            data = f.read()
        volume, opened = stick_image.read_stick(good)
        opened.close()
        # The metadata lies in the first sectors: the boot sector, the FATs, the root folder, the first folders.
        rng = random.Random(41)
        path = os.path.join(self.work, "fuzz.img")
        for round in range(300):
            damaged = bytearray(data)
            for _ in range(rng.randint(1, 8)):
                damaged[rng.randrange(0, 160 * 1024)] = rng.randrange(256)
            with open(path, "wb") as f:
                f.write(damaged)
            try:
                volume, opened = stick_image.read_stick(path)
                opened.close()
            except stick_image.NotAStick:
                pass


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--work", required=True)
    host_tests.main(StickReader, parser)


if __name__ == "__main__":
    main()
