"""Disc images as a medium of the end-to-end scenarios: the laid-out package is
mastered by a real tool (xorriso, genisoimage) at test time, and the launcher
and the checker read it through the view of the volume Windows reads
(kit/medium/disc_image.py), with the mastering findings handed to the
checker as check-package.sh hands them.

Also a few byte patches of an image's UDF descriptors (with their checksums
recomputed), for what the mastering tools here cannot write.
"""

import hashlib
import os
import struct
import subprocess

from kit.medium import check_medium, disc_image, wine_paths
from kit.medium.udf import udf_tag

SECTOR = 2048


def master(tool_command, tree, image):
    """Masters `tree` into `image` with the command (its output option and the
    tree appended)."""
    subprocess.run(tool_command + ["-o", image, tree], check=True, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)


def image_digest(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest(), os.stat(path).st_mtime_ns


# ---------------------------------------------------------------- UDF patches

def crc_itu(data):
    """The CRC of a UDF descriptor tag (ITU-T V.41, x^16 + x^12 + x^5 + 1, from 0)."""
    crc = 0
    for byte in data:
        crc ^= byte << 8
        for _ in range(8):
            crc = ((crc << 1) ^ 0x1021) if crc & 0x8000 else crc << 1
            crc &= 0xFFFF
    return crc


def reseal_tag(image, at):
    """Recomputes the CRC and checksum of the descriptor tag at byte `at`."""
    crc_length = struct.unpack_from("<H", image, at + 10)[0]
    struct.pack_into("<H", image, at + 8, crc_itu(image[at + 16:at + 16 + crc_length]))
    image[at + 4] = 0
    image[at + 4] = (sum(image[at:at + 4]) + sum(image[at + 5:at + 16])) & 0xFF


def udf_descriptors(image, tag_id):
    """Byte offsets of the sector-aligned UDF descriptors with that tag id."""
    found = []
    for at in range(0, len(image) - 16, SECTOR):
        if struct.unpack_from("<H", image, at)[0] == tag_id and udf_tag(bytes(image[at:at + 16])) == tag_id:
            found.append(at)
    return found


def set_udf_revision(revision):
    """A patch that gives the logical volume's domain the UDF revision (0x0250)."""
    def patch(image):
        volumes = udf_descriptors(image, 6)
        assert volumes, "the image has no UDF logical volume descriptor"
        for at in volumes:
            struct.pack_into("<H", image, at + 216 + 24, revision)
            reseal_tag(image, at)
    return patch


def damage_first_udf_anchor(image):
    """Breaks the UDF anchor at sector 256: a reader must find another."""
    assert udf_tag(bytes(image[256 * SECTOR:256 * SECTOR + 16])) == 2, "no UDF anchor at sector 256"
    image[256 * SECTOR:257 * SECTOR] = bytes(SECTOR)


def patches(*each):
    """One patch made of several, applied in turn."""
    def patch(image):
        for p in each:
            p(image)
    return patch


def rename_in_udf(old, new):
    """A patch that renames a UDF file identifier (8-bit, same length) in place."""
    assert len(old) == len(new)

    def patch(image):
        fid, _ = udf_identifier_at(image, old)
        at = image.find(b"\x08" + old.encode("latin-1"), fid)
        image[at + 1:at + 1 + len(new)] = new.encode("latin-1")
        reseal_tag(image, fid)
    return patch


def udf_identifier_at(image, name):
    """(offset, size) of the UDF file identifier descriptor of `name` (8-bit)."""
    at = image.find(b"\x08" + name.encode("latin-1"))
    assert at >= 38, "no UDF name %s" % name
    fid = at - 38 - struct.unpack_from("<H", image, at - 2)[0]
    assert struct.unpack_from("<H", image, fid)[0] == 257, "%s is not in a UDF file identifier" % name
    return fid, (38 + struct.unpack_from("<H", image, fid + 36)[0] + image[fid + 19] + 3) & ~3


def reverse_in_udf(*names):
    """A patch that writes the UDF file identifiers of `names` (one folder, the
    same size each) in the reverse order: the order written, not by name."""
    def patch(image):
        places = sorted(udf_identifier_at(image, n) for n in names)
        assert len({size for _, size in places}) == 1, "the identifiers differ in size"
        blocks = [bytes(image[at:at + size]) for at, size in places]
        assert len({at // SECTOR for at, _ in places}) == 1, "the identifiers are in several blocks"
        for (at, size), block in zip(places, reversed(blocks)):
            image[at:at + size] = block  # the tag names the block, which stays the same
    return patch


# ---------------------------------------------------------------- the medium

def disc(tool_command, findings=(), patch=None, checker_args=()):
    """A scenario medium: the package mastered by `tool_command` (a list, such
    as ["xorriso", "-as", "mkisofs", "-R"]), patched by `patch(bytearray)` if
    given; `findings`, the ids of the mastering findings (disc-...) the
    checker must report, and no other; `checker_args`, more options for the checker."""
    # Filled in by start(): the findings file is written in the scenario's work folder.
    checker_options = []

    def start(s, package_root, mount, work):
        image = os.path.join(work, "disc.iso")
        master(tool_command, package_root, image)
        if patch:
            with open(image, "r+b") as f:
                data = bytearray(f.read())
                patch(data)
                f.seek(0)
                f.write(data)
        digest = image_digest(image)
        read, opened = disc_image.read_disc(image)
        opened.close()
        listing = os.path.join(work, "medium-findings.txt")
        with open(listing, "w", encoding="utf-8", newline="\n") as f:
            f.write(disc_image.format_lines(disc_image.mastering_lines(read)))
        checker_options[:] = ["--medium-findings", wine_paths.windows_path(listing), "--as-written"] + list(checker_args)
        log = open(os.path.join(work, "view.log"), "w+b")
        views = []
        try:
            check_medium.mount_view(image, mount, log, views)
        except BaseException:
            log.close()
            raise
        # The view lists in the image's record order (the reader's test holds it
        # against pycdlib): the order Windows lists the disc in.
        records = {}
        for folder in os.listdir(mount):
            if folder.upper() in ("WIN32", "WIN64"):
                path = os.path.join(mount, folder)
                records[folder.upper()] = [n for n in os.listdir(path) if os.path.isdir(os.path.join(path, n))]
        return {"process": views[0], "log": log, "image": image, "digest": digest, "records": records}

    def check(s, facts):
        failures = []
        report = facts["checker"]["report"]
        if report is not None:
            got = sorted({f["id"] for f in report["findings"] if f["id"].startswith("disc-")})
            if got != sorted(findings):
                failures.append("mastering findings %s, want %s" % (got, sorted(findings)))
            # The tree's autorun.inf, read from the disc as AutoPlay reads it (names there
            # may be upper case): it opens the launcher and its icon is found.
            if "autorun.inf" in s["tree"]:
                autorun = report.get("autorun") or {}
                if autorun.get("program_state") != "launcher" or autorun.get("icon_resolves") is not True:
                    failures.append("autorun.inf on the disc: %s, want it to open the launcher with its icon"
                                    % report.get("autorun"))
            # What the renamed folders cause is said in the one finding of the cause.
            folded = [f["id"] for f in report["findings"]
                      if f["id"] in ("folder-counts-as-english", "several-english-items")]
            if "disc-names-change-list" in got and folded:
                failures.append("consequences of disc-names-change-list reported beside it: %s" % folded)
        view = facts["medium_state"]
        for platform in (report or {}).get("platforms", []):
            # What Windows lists on this disc: the items in record order, and the
            # title of the last one, exactly.
            records = view["records"].get(platform["folder"], [])
            folders = [i["folder"] for i in platform["items"]]
            if folders != records:
                failures.append("%s: checker lists %s, the disc records %s" % (platform["folder"], folders, records))
            exact = platform["items"][-1]["title"] if platform["items"] else None
            if not platform["caption"] == platform["captions"]["as_written"] == exact:
                failures.append("%s: caption %r and as written %r, the disc's last record has the title %r"
                                % (platform["folder"], platform["caption"], platform["captions"]["as_written"], exact))
        if image_digest(view["image"]) != view["digest"]:
            failures.append("the image changed while it was read")
        return failures

    def stop(view, mount):
        check_medium.unmount_view(view["process"], mount)
        view["log"].close()

    return {"kind": "disc image", "tool": tool_command, "start": start, "stop": stop,
            "checker_options": checker_options, "check": check}
