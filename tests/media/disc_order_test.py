#!/usr/bin/python3
"""The checker's caption on a disc (captions.iso9660) against real Joliet discs.

For each tree of the table, xorriso and genisoimage master a Joliet image of
it; the record that each image holds last in the platform folder, read from
the image's own directory records in the order they are written, names the
folder whose title Windows shows. The checker's prediction for the tree, under
Wine, must be that title. Each image is also written once more with its last
two records swapped: the records must then be read in the swapped order and
the prediction found wrong, so that a disc written in another order than the
checker's is caught.

  disc_order_test.py --checker EXE --wine-root DIR --work DIR
"""

import argparse
import os
import shutil
import struct
import subprocess
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
from tests.lib.scenario_runner import description_file, host_env
from tests.lib import host_tests
from tests.lib.checker_in_wine import json_report, run_checker

# Folder names whose order on a disc differs from NTFS's or from another
# plausible rule; each folder's title is "Model <its index>".
TREES = [
    ("underscore and case", ["Thai", "Turkish", "T_Chinese"]),
    ("lower case after upper", ["german", "English", "German-2"]),
    ("a name that starts another", ["Abc", "Ab"]),
    ("above ASCII, not upper-cased", ["\u00ffa", "\u0100b"]),
    ("Greek small after capital", ["\u03c9a", "\u03a9mega"]),
]

MASTERS = {
    "xorriso": lambda tree, image: ["xorriso", "-as", "mkisofs", "-J", "-R", "-o", image, tree],
    "genisoimage": lambda tree, image: ["genisoimage", "-quiet", "-input-charset", "utf-8", "-J", "-R",
                                        "-o", image, tree],
}


def lay_out(root, names):
    for i, name in enumerate(names):
        folder = os.path.join(root, "WIN32", name)
        os.makedirs(folder)
        with open(os.path.join(folder, "DRVINFO.INI"), "w", newline="") as f:
            f.write(description_file("Model %d" % i))


SECTOR = 2048
JOLIET_ESCAPES = (b"%/@", b"%/C", b"%/E")


def extent(record):
    """(first byte, size) of the extent a directory record points at."""
    return struct.unpack_from("<I", record, 2)[0] * SECTOR, struct.unpack_from("<I", record, 10)[0]


def directory_records(image, at, size):
    """(name, offset, length) of each record of a directory, in the order written."""
    records = []
    for sector in range(at, at + size, SECTOR):
        offset = sector
        while offset < sector + SECTOR and image[offset]:
            length = image[offset]
            name = image[offset + 33:offset + 33 + image[offset + 32]]
            if name not in (b"\x00", b"\x01"):
                records.append((name.decode("utf-16-be").split(";")[0], offset, length))
            offset += length
    return records


def joliet_folder(image, folder):
    """The records of `folder` (below the root) on the image's Joliet volume."""
    for number in range(16, 64):
        descriptor = image[number * SECTOR:(number + 1) * SECTOR]
        assert descriptor[1:6] == b"CD001", "sector %d holds no volume descriptor" % number
        if descriptor[0] == 255:
            break
        if descriptor[0] == 2 and descriptor[88:91] in JOLIET_ESCAPES:
            root = directory_records(image, *extent(descriptor[156:156 + 34]))
            (_, at, length), = [r for r in root if r[0] == folder]
            return directory_records(image, *extent(image[at:at + length]))
    raise AssertionError("the image has no Joliet volume")


def swap_last_two(image, folder):
    """The image with the last two records of `folder` written the other way round."""
    records = joliet_folder(image, folder)
    (_, a, a_length), (_, b, b_length) = records[-2:]
    assert a // SECTOR == b // SECTOR, "the last two records are in two sectors"
    swapped = bytearray(image)
    swapped[a:b + b_length] = image[b:b + b_length] + image[a + a_length:b] + image[a:a + a_length]
    return bytes(swapped)


def against(prediction, names, image):
    """Why the prediction is not the title of the folder the image lists last (None if it is)."""
    listed = [name for name, _, _ in joliet_folder(image, "WIN32")]
    if sorted(listed) != sorted(names):
        return "the image's records are %s, the tree's folders %s" % (listed, names)
    title = "Model %d" % names.index(listed[-1])
    if prediction != title:
        return "the image holds %s last, whose title is %r; the checker predicts %r" % (listed[-1], title, prediction)
    return None


def predicted(args, root):
    report = json_report(run_checker(args.wine_root, "win32", args.checker, root, ["--json"], ["LC_ALL=en_US.UTF-8"]))
    return report["platforms"][0]["captions"]["iso9660"]


class DiscOrder(unittest.TestCase):
    """Each tree of the table on each master's image, one subtest each."""

    options = None  # the command line's, set before the tests run

    @classmethod
    def setUpClass(cls):
        shutil.rmtree(cls.options.work, ignore_errors=True)

    def test_trees(self):
        args = self.options
        env = dict(host_env(), LC_ALL="C.UTF-8")
        for number, (what, names) in enumerate(TREES):
            with host_tests.row(self, what):
                root = os.path.join(args.work, "tree%d" % number)
                lay_out(root, names)
                prediction = predicted(args, root)
                failures = []
                for master, command in sorted(MASTERS.items()):
                    image = os.path.join(args.work, "tree%d.%s.iso" % (number, master))
                    subprocess.run(command(root, image), env=env, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL, check=True, timeout=120)
                    with open(image, "rb") as f:
                        written = f.read()
                    failure = against(prediction, names, written)
                    if failure:
                        failures.append("%s: %s" % (master, failure))
                    # A reader that sorted the records would find the swapped image right too.
                    if against(prediction, names, swap_last_two(written, "WIN32")) is None:
                        failures.append("%s, last two records swapped: the prediction %r is not found wrong"
                                        % (master, prediction))
                if failures:
                    self.fail("\n".join(failures))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--checker", required=True)
    parser.add_argument("--wine-root", required=True)
    parser.add_argument("--work", required=True)
    host_tests.main(DiscOrder, parser)


if __name__ == "__main__":
    main()
