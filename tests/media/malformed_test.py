#!/usr/bin/env python3
"""Images that are none, and runs that end early: kit/medium/check_medium.py
(what check-package.sh runs for an image) must exit 2 with one clear line on
stderr and no traceback for each malformed image, end with 130 on Ctrl-C, and
in every case leave no mount and no temporary folder behind and the image
unwritten.

  malformed_test.py --work DIR
"""

import argparse
import os
import random
import shutil
import signal
import struct
import subprocess
import time
import unittest
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
from kit.medium.wine_paths import windows_path
from tests.lib.disc_medium import image_digest
from tests.lib import host_tests

DRIVER = os.path.join(HERE, "..", "..", "kit", "medium", "check_medium.py")
PYTHON = "/usr/bin/python3"
SECTOR = 2048


def good_image(work, options):
    tree = os.path.join(work, "tree")
    if not os.path.isdir(tree):
        for folder in ("English", "German"):
            os.makedirs(os.path.join(tree, "WIN32", folder))
            with open(os.path.join(tree, "WIN32", folder, "DRVINFO.INI"), "w") as f:
                f.write("[MODELINFO]\r\nMODELTITLE=Model\r\n")
    image = os.path.join(work, "good-%s.iso" % "".join(options).replace("-", ""))
    subprocess.run(["genisoimage", "-quiet"] + options + ["-o", image, tree], check=True)
    with open(image, "rb") as f:
        return bytearray(f.read())


def root_record_at(image):
    """The byte offset of the primary volume's root directory record."""
    assert image[16 * SECTOR + 1:16 * SECTOR + 6] == b"CD001"
    return 16 * SECTOR + 156


def set_extent(image, record_at, location):
    """Points a directory record at another sector (both byte orders)."""
    struct.pack_into("<I", image, record_at + 2, location)
    struct.pack_into(">I", image, record_at + 6, location)


def descriptor_past_end(image):
    set_extent(image, root_record_at(image), 0x00FFFFFF)
    return image


def directory_loop(joliet):
    """WIN32's record in the root folder of the primary or the Joliet volume
    points back at that root folder."""
    def damage(image):
        descriptor = 17 * SECTOR if joliet else 16 * SECTOR
        assert image[descriptor] == (2 if joliet else 1)
        location = struct.unpack_from("<I", image, descriptor + 156 + 2)[0]
        name = b"\x0a" + "WIN32".encode("utf-16-be") if joliet else b"\x05WIN32"
        at = image.index(name, location * SECTOR) - 32
        set_extent(image, at, location)
        return image
    return damage


def damaged_name(image):
    """The Joliet tree's loop, at a folder whose name holds a NUL and U+FFFF."""
    image = directory_loop(True)(image)
    at = image.index(b"\x0a" + "WIN32".encode("utf-16-be"), 18 * SECTOR)
    image[at + 5:at + 9] = b"\x00\x00\xff\xff"
    return image


def file_past_end(image):
    """A file's extent lies far past the end, in an image whose volume size holds."""
    at = image.index(b"DRVINFO.INI;1") - 33
    struct.pack_into("<I", image, at + 10, 50 * 1024 * 1024)
    struct.pack_into(">I", image, at + 14, 50 * 1024 * 1024)
    return image


# name, how the image is made from a good one (options, bytes -> bytes), words the message holds
MALFORMED = [
    ("random bytes", ([], lambda b: bytearray(random.Random(15).randbytes(len(b)))), "not a disc image, a stick's image or a zip"),
    ("empty file", ([], lambda b: bytearray()), "not a disc image, a stick's image or a zip"),
    ("truncated", ([], lambda b: b[:len(b) // 2]), "truncated"),
    ("truncated UDF", (["-udf"], lambda b: b[:300 * SECTOR]), "truncated"),
    ("descriptor past the end", ([], descriptor_past_end), "past the image's end"),
    ("file past the end", ([], file_past_end), "past the image's end"),
    ("loop in the directory tree", ([], directory_loop(False)), "ISO 9660 directory tree has a loop"),
    ("loop in the Joliet tree", (["-J"], directory_loop(True)), "Joliet directory tree has a loop"),
    ("damaged name, escaped", (["-J"], damaged_name), "/WI\\x00\\uffff2 leads back"),
]


def mounts_below(folder):
    with open("/proc/self/mounts", encoding="utf-8", errors="replace") as f:
        return [line.split()[1] for line in f if line.split()[1].startswith(folder)]


def leftovers(temp):
    return sorted(os.listdir(temp)) + mounts_below(temp)



def run_driver(image, temp, command, options=(), **kwargs):
    return subprocess.Popen([PYTHON, DRIVER, image] + list(options) + ["--"] + command,
                            env=dict(os.environ, TMPDIR=temp), stdout=subprocess.PIPE, stderr=subprocess.PIPE, **kwargs)


# Bounds for a machine under load; each wait ends at once on its event.
WAIT_BOUND_S = 60


def wait_until(ready, run, timeout_s=WAIT_BOUND_S):
    """Whether ready() holds before the run ends or the bound passes."""
    deadline = time.monotonic() + timeout_s
    while not ready():
        if run.poll() is not None or time.monotonic() > deadline:
            return False
        time.sleep(0.05)
    return True


def wait_until_gone(temp, timeout_s=WAIT_BOUND_S):
    deadline = time.monotonic() + timeout_s
    while mounts_below(temp) and time.monotonic() < deadline:
        time.sleep(0.05)
    return not mounts_below(temp)


def group_alive(group):
    try:
        os.killpg(group, 0)
    except ProcessLookupError:
        return False
    return True


# How a run on a sound image ends while the checker runs, and what it leaves.
ENDINGS = [
    ("Ctrl-C", signal.SIGINT, 130, True),
    ("SIGTERM", signal.SIGTERM, 130, True),
    ("SIGHUP", signal.SIGHUP, 130, True),
    # Killed, the driver cleans nothing up itself; its view still ends and unmounts.
    ("SIGKILL", signal.SIGKILL, -9, False),
]


def check_mutations(work, count=400):
    """Images with bytes changed at random in their descriptors and folders:
    the reader either reads them or says why not (NotADisc), and never fails
    otherwise, whatever it meets; the findings are made of what it read."""
    from kit.medium import disc_image
    from kit.medium.volume import NotADisc, walk
    rng = random.Random(15)
    failures = []
    for options in ([], ["-J"], ["-R", "-J", "-udf"]):
        sound = good_image(work, options)
        # The sectors that hold structure (descriptors, folders, UDF file entries): not the files' bytes.
        path = os.path.join(work, "mutant.iso")
        with open(path, "wb") as f:
            f.write(sound)
        disc, opened = disc_image.read_disc(path)
        opened.close()
        content = set()
        for volume in (disc.iso9660, disc.joliet, disc.udf):
            for _, entry in walk(volume.root) if volume else ():
                for offset, length in entry.extents:
                    content.update(range(offset // SECTOR, (offset + length + SECTOR - 1) // SECTOR))
        hot = [n for n in range(16, len(sound) // SECTOR) if n not in content and any(sound[n * SECTOR:(n + 1) * SECTOR])]
        for n in range(count):
            image = bytearray(sound)
            for _ in range(rng.choice((1, 4, 16))):
                sector = rng.choice(hot)
                image[sector * SECTOR + rng.randrange(SECTOR if rng.random() < 0.3 else 512)] = rng.randrange(256)
            with open(path, "wb") as f:
                f.write(image)
            try:
                disc, opened = disc_image.read_disc(path)
                disc_image.format_lines(disc_image.mastering_lines(disc))
                for _, entry in walk(disc.windows_volume().root):
                    opened.contents(entry, 0, entry.size)
                opened.close()
            except NotADisc:
                pass
            except Exception as e:  # noqa: BLE001  (what the test is for)
                kept = os.path.join(work, "failing-mutant-%d.iso" % len(failures))
                shutil.copyfile(path, kept)
                failures.append("%s: %s (kept as %s)" % (" ".join(options) or "plain", repr(e)[:200], kept))
    return failures[:5]


def clear_temp(temp):
    """Unmounts what a run left mounted below `temp` and empties it."""
    for mount in mounts_below(temp):
        subprocess.run(["fusermount3", "-uz", mount])
    shutil.rmtree(temp, ignore_errors=True)
    os.makedirs(temp)


class MalformedImages(unittest.TestCase):
    """Images that are none, images changed at random, and runs that end early."""

    options = None  # the command line's, set before the tests run

    @classmethod
    def setUpClass(cls):
        cls.work = os.path.abspath(cls.options.work)
        cls.temp = os.path.join(cls.work, "tmp")
        for mount in mounts_below(cls.work):
            subprocess.run(["fusermount3", "-uz", mount])
        shutil.rmtree(cls.work, ignore_errors=True)
        os.makedirs(cls.temp)

    @classmethod
    def tearDownClass(cls):
        for mount in mounts_below(cls.work):
            subprocess.run(["fusermount3", "-uz", mount])

    def test_malformed_images_are_refused(self):
        for name, (options, damage), words in MALFORMED:
            with host_tests.row(self, name):
                try:
                    image = os.path.join(self.work, name.replace(" ", "-") + ".iso")
                    with open(image, "wb") as f:
                        f.write(damage(good_image(self.work, options)))
                    before = image_digest(image)
                    # A checker that must never run: the image is refused first.
                    run = run_driver(image, self.temp, ["/bin/sh", "-c", "echo the checker ran; exit 0"])
                    out, err = run.communicate(timeout=60)
                    err_lines = err.decode("utf-8", "replace").strip().splitlines()
                    problems = []
                    if run.returncode != 2:
                        problems.append("exit code %s, want 2" % run.returncode)
                    if out:
                        problems.append("stdout %r" % out[:200])
                    if len(err_lines) != 1 or "Traceback" in err.decode("utf-8", "replace"):
                        problems.append("stderr is not one line: %r" % err_lines[:5])
                    elif not err_lines[0].isprintable():
                        problems.append("message %r holds what a terminal cannot show" % err_lines[0])
                    elif words not in err_lines[0] or not err_lines[0].startswith("check-package: "):
                        problems.append("message %r lacks %r" % (err_lines[0], words))
                    if image_digest(image) != before:
                        problems.append("the image was written")
                    if leftovers(self.temp):
                        problems.append("left behind: %s" % leftovers(self.temp))
                    if problems:
                        self.fail("\n".join(problems))
                finally:
                    clear_temp(self.temp)

    def test_images_with_random_bytes_changed(self):
        failures = check_mutations(self.work)
        if failures:
            self.fail("\n".join(failures))

    def test_runs_ended_early(self):
        """A run on a disc image or a zip that ends while the checker runs
        leaves no mount, process or temporary folder behind."""
        work = self.work
        image = os.path.join(work, "sound.iso")
        with open(image, "wb") as f:
            f.write(good_image(work, ["-J", "-udf"]))
        archive = os.path.join(work, "sound.zip")
        with zipfile.ZipFile(archive, "w") as z:
            for folder in ("English", "German"):
                z.writestr("WIN32/%s/DRVINFO.INI" % folder, "[MODELINFO]\r\nMODELTITLE=Model\r\n")
        # A disc is read at a drive letter of its own, a zip where it is unpacked (its view).
        self.end_runs_early(image, lambda given, view: given[-2:] == ["--as-written", "E:"] and
                            os.path.realpath(os.path.join(work, "dosdevices", "e:")) == view)
        self.end_runs_early(archive, lambda given, view: given[-1] == windows_path(view))

    def end_runs_early(self, medium, given_as_wanted):
        work, temp = self.work, self.temp
        before = image_digest(medium)
        # A prefix's drive folder, where the view gets a letter of its own; d: is taken.
        dosdevices = os.path.join(work, "dosdevices")
        os.makedirs(dosdevices, exist_ok=True)
        if not os.path.lexists(os.path.join(dosdevices, "d:")):
            os.symlink("/", os.path.join(dosdevices, "d:"))
        arguments = os.path.join(work, "checker-arguments")
        drive = os.path.join(dosdevices, "e:")
        # The arguments file appears whole (renamed into place) once the checker runs.
        checker = ["/bin/sh", "-c", 'printf "%%s\\n" "$@" > "%s.part" && mv "%s.part" "%s"; exec sleep 60'
                   % (arguments, arguments, arguments), "checker"]
        for name, number, exit_code, cleans in ENDINGS:
            with host_tests.row(self, "%s, %s" % (os.path.basename(medium), name)):
                run = run_driver(medium, temp, checker, ["--dosdevices", dosdevices], start_new_session=True)
                try:
                    problems = []
                    if not wait_until(lambda: mounts_below(temp), run):
                        problems.append("the view never mounted: %s" % (run.communicate()[1][-300:],))
                    elif not wait_until(lambda: os.path.exists(arguments), run):
                        problems.append("the checker never started: %s" % (run.communicate()[1][-300:],))
                    else:
                        with open(arguments) as f:
                            given = f.read().splitlines()
                        if not given_as_wanted(given, mounts_below(temp)[0]):
                            problems.append("the checker was given %s, not the view %s as it should"
                                            % (given, mounts_below(temp)[0]))
                        run.send_signal(number)
                        run.wait(timeout=30)
                        if cleans and group_alive(run.pid):
                            problems.append("the checker it started outlived the run")
                        # What a killed driver leaves running (the checker stand-in) would hold its output open.
                        kill_group(run)
                        out, err = run.communicate(timeout=30)
                        if run.returncode != exit_code:
                            problems.append("exit code %s, want %s" % (run.returncode, exit_code))
                        if "Traceback" in err.decode("utf-8", "replace"):
                            problems.append("a traceback: %s" % err.decode("utf-8", "replace")[-300:])
                        if not wait_until_gone(temp):
                            problems.append("still mounted: %s" % mounts_below(temp))
                        if cleans and leftovers(temp):
                            problems.append("left behind: %s" % leftovers(temp))
                        if cleans and os.path.lexists(drive):
                            problems.append("the drive letter E: is left behind")
                    kill_group(run)  # the checker stand-in of a killed driver
                    if image_digest(medium) != before:
                        problems.append("the medium was written")
                    if problems:
                        self.fail("\n".join(problems))
                finally:
                    end_run(run, temp, (arguments, drive))


def kill_group(run):
    try:
        os.killpg(run.pid, signal.SIGKILL)
    except ProcessLookupError:
        pass


def end_run(run, temp, leftovers_of_run):
    """Ends what a run left: its process group, its mounts, its files."""
    kill_group(run)
    for leftover in leftovers_of_run:
        if os.path.lexists(leftover):
            os.remove(leftover)
    clear_temp(temp)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--work", required=True)
    host_tests.main(MalformedImages, parser)


if __name__ == "__main__":
    main()
