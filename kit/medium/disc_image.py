#!/usr/bin/python3
"""A disc image as Windows reads it: the volume it picks, and a read-only FUSE
view of that volume.

  /usr/bin/python3 disc_image.py IMAGE MOUNTPOINT

mounts the view (in the foreground, until unmounted or signalled). Which
volume: the UDF one when the image has one whose revision Windows reads (up to
2.60; Windows XP up to 2.01), else Joliet, else the primary ISO 9660 volume.
Names are as recorded (ISO 9660 names upper case, without their ";1" version
and the dot of a name without an extension), entries in the order of their
records on the image, files with the sizes and bytes stored there.

The reading needs no FUSE module: read_disc() gives the volumes of an image,
or raises NotADisc with a sentence that says why the file is none. The image
is opened read-only.
"""

import argparse
import struct
import sys

from kit.medium.fuse_view import serve_view
from kit.medium.iso9660 import is_joliet, iso_name, joliet_name, read_iso_volume
from kit.medium.udf import read_udf
from kit.medium.volume import SECTOR, Image, NotADisc, u16, u32, walk

UDF_READ_BY_WINDOWS = 0x0260  # Vista and later up to 2.60
JOLIET_NAME_LIMIT = 64       # characters a Joliet name keeps (ECMA-119 supplement)
JOLIET_LONG_LIMIT = 103      # what the tools write past that when told to (-joliet-long)


def printable(text):
    """`text` with what a terminal cannot show escaped: control characters,
    noncharacters such as U+FFFF, and the bytes a name held that were no
    UTF-8 (kept as lone surrogates), as \\xNN, \\uNNNN or \\UNNNNNNNN."""
    out = []
    for c in text:
        code = ord(c)
        if c.isprintable() or c == " ":
            out.append(c)
        elif 0xDC80 <= code <= 0xDCFF:
            out.append("\\x%02x" % (code - 0xDC00))
        elif code < 0x100:
            out.append("\\x%02x" % code)
        elif code < 0x10000:
            out.append("\\u%04x" % code)
        else:
            out.append("\\U%08x" % code)
    return "".join(out)


class Volume:
    def __init__(self, kind, root, revision=None):
        self.kind = kind          # "udf", "joliet", "iso9660"
        self.root = root
        self.revision = revision  # UDF revision as 0xMMmm, else None

    def describe(self):
        if self.kind == "udf":
            return "UDF %x.%02x" % (self.revision >> 8, self.revision & 0xFF)
        return {"joliet": "Joliet", "iso9660": "ISO 9660"}[self.kind]


class Disc:
    """The volumes of an image; each attribute None when the image has none."""

    def __init__(self):
        self.iso9660 = None    # the primary volume with its ISO 9660 names
        self.rock_ridge = None  # the same records with their Rock Ridge names
        self.joliet = None
        self.udf = None

    def windows_volume(self, reads_udf_up_to=UDF_READ_BY_WINDOWS):
        """The volume a Windows that reads UDF up to that revision shows."""
        if self.udf is not None and self.udf.revision <= reads_udf_up_to:
            return self.udf
        return self.joliet or self.iso9660


# ---------------------------------------------------------------- the image

def looks_like_disc(path):
    """Whether the file holds an ISO 9660 volume descriptor or UDF's volume
    recognition sequence where a disc has them (sector 16 on), whatever its name."""
    try:
        with open(path, "rb") as f:
            f.seek(16 * SECTOR)
            head = f.read(8 * SECTOR)
    except OSError:
        return False
    return any(head[at + 1:at + 6] in (b"CD001", b"BEA01", b"NSR02", b"NSR03") for at in range(0, len(head), SECTOR))


def read_disc(path, shown_only=False):
    """The volumes of the image at `path` (with `shown_only`, only the one
    Windows shows, which is all the view needs); raises NotADisc."""
    try:
        image = Image(path)
    except OSError as e:
        raise NotADisc("cannot open it: %s" % e.strerror)
    try:
        return read_volumes(image, shown_only), image
    except NotADisc:
        image.close()
        raise
    except (struct.error, IndexError, ValueError, UnicodeError) as e:
        # Bytes no mastering tool writes, met where a field was expected.
        image.close()
        raise NotADisc("its directory structures are damaged (%s)" % e)


def udf_volume(image):
    udf = read_udf(image)
    return Volume("udf", *udf) if udf else None


def read_volumes(image, shown_only=False):
    disc = Disc()
    primary, joliet = None, None
    for n in range(16, 16 + 64):
        if (n + 1) * SECTOR > image.size:
            break
        descriptor = image.read(n * SECTOR, SECTOR, "a volume descriptor")
        if descriptor[1:6] != b"CD001":
            break
        if descriptor[0] == 1 and primary is None:
            primary = descriptor
        elif descriptor[0] == 2 and is_joliet(descriptor) and joliet is None:
            joliet = descriptor
        elif descriptor[0] == 255:
            break
    if primary is not None:
        blocks = u32(primary, 80)
        if u16(primary, 128) != SECTOR:
            raise NotADisc("its ISO 9660 volume has blocks of %d bytes" % u16(primary, 128))
        if blocks * SECTOR > image.size:
            raise NotADisc("the image is truncated: its ISO 9660 volume has %d sectors (%d bytes), the file %d bytes"
                           % (blocks, blocks * SECTOR, image.size))
    if shown_only:
        # The volume Windows shows, the others left unread (each a walk of every record).
        disc.udf = udf_volume(image)
        if primary is not None and (disc.udf is None or disc.udf.revision > UDF_READ_BY_WINDOWS):
            if joliet is not None:
                disc.joliet = Volume("joliet", read_iso_volume(image, joliet, joliet_name, "Joliet"))
            else:
                disc.iso9660 = Volume("iso9660", read_iso_volume(image, primary, iso_name, "ISO 9660"))
    else:
        if primary is not None:
            disc.iso9660 = Volume("iso9660", read_iso_volume(image, primary, iso_name, "ISO 9660"))
            disc.rock_ridge = read_iso_volume(image, primary, iso_name, "Rock Ridge", rock_ridge=True)
            if joliet is not None:
                disc.joliet = Volume("joliet", read_iso_volume(image, joliet, joliet_name, "Joliet"))
        disc.udf = udf_volume(image)
    if primary is None and disc.udf is None:
        raise NotADisc("it is not a disc image: it has neither an ISO 9660 nor a UDF volume descriptor")
    return disc


# ---------------------------------------------------------------- mastering facts

def backslashed(path):
    """A path inside the disc, with Windows' separators (no drive)."""
    return path.replace("/", "\\")


def is_joliet_cut(long_name, short_name):
    """Whether `short_name` is `long_name` cut to Joliet's length (the
    extension kept, as the mastering tools keep it)."""
    if len(long_name) <= JOLIET_NAME_LIMIT or len(short_name) < JOLIET_NAME_LIMIT - 8:
        return False
    base, dot, extension = short_name.rpartition(".")
    if not dot:
        return long_name.startswith(short_name)
    return long_name.endswith(dot + extension) and long_name.startswith(base)


def paired_names(view, reference, same_records):
    """(path in the view, the reference's name) for each entry of the view
    whose name the reference (the tree's names) records otherwise."""
    pairs = []
    if same_records:
        # Rock Ridge names sit in the very records the ISO 9660 names do.
        for (path, entry), (_, named) in zip(walk(view), walk(reference)):
            if entry.name != named.name:
                pairs.append((path, named.name))
        return pairs

    def match(view_dir, reference_dir, path):
        # By name, else the first name it is cut from: only names longer than Joliet's are cut.
        by_name, long_names = {}, [c for c in reference_dir.children if len(c.name) > JOLIET_NAME_LIMIT]
        for c in reference_dir.children:
            by_name.setdefault(c.name, c)
        for child in view_dir.children:
            child_path = path + "/" + child.name if path else child.name
            found = by_name.get(child.name)
            if found is None:
                found = next((c for c in long_names if is_joliet_cut(c.name, child.name)), None)
            if found is None:
                continue
            if found.name != child.name:
                pairs.append((child_path, found.name))
            if child.is_dir and found.is_dir:
                match(child, found, child_path)

    match(view.root, reference, "")
    return pairs


def tree_signature(root, cut_names):
    """Every path below `root` with its size, names folded as Windows compares
    them; for a volume of cut ISO 9660 names, only the shape."""
    if cut_names:
        return sorted((p.count("/"), e.is_dir, e.size) for p, e in walk(root))
    return sorted((p.upper(), e.is_dir, e.size) for p, e in walk(root))


def keeps_case(name):
    """Whether an ISO 9660 name holds what the standard's upper-case names
    cannot (lower case, as -allow-lowercase and -iso-level 4 record it)."""
    return name != name.upper()


def iso_names(root):
    """How the image records its ISO 9660 names, from the names themselves:
    `with-case`, `short` (upper case, 8.3) or `upper`."""
    names = [e.name for _, e in walk(root)]
    if any(keeps_case(n) for n in names):
        return "with-case"
    if all(len(n.rpartition(".")[0] or n) <= 8 and len(n.rpartition(".")[2] if "." in n else "") <= 3 for n in names):
        return "short"
    return "upper"


def joliet_pairs(disc):
    """The Joliet names that the tree (Rock Ridge, else UDF) records otherwise."""
    reference = disc.rock_ridge or (disc.udf.root if disc.udf else None)
    return paired_names(disc.joliet, reference, False) if reference is not None else []


def joliet_limit(root):
    """The name length the tool that wrote this Joliet volume kept to: Joliet's
    own, or the longer one of -joliet-long when a name is longer than Joliet's
    (one more for an extension, as xorriso counts it)."""
    longest = max((len(e.name) for _, e in walk(root)), default=0)
    return JOLIET_NAME_LIMIT if longest <= JOLIET_NAME_LIMIT + 1 else JOLIET_LONG_LIMIT


def joliet_name_lines(disc, pairs):
    """`joliet-name` lines: each Joliet name that the tree (Rock Ridge, else
    UDF) names otherwise, with the tree's name (`pairs`: joliet_pairs); with
    nothing on the image that names them, each of at least Joliet's own
    length, with none. The checker tells from these which Windows shows cut."""
    if disc.rock_ridge is not None or disc.udf is not None:
        return [("joliet-name", backslashed(p), n) for p, n in pairs]
    return [("joliet-name", backslashed(p), "") for p, e in walk(disc.joliet.root) if len(e.name) >= JOLIET_NAME_LIMIT]


def volume_lines(disc):
    """The UDF volume's revision, and beside the ISO 9660 part (Joliet, else
    its ISO 9660 names) that part's name and where the two trees differ:
    `volumes-differ` `paths` when their paths as written differ (and the
    part's paths that UDF lacks), `contents` when their files and folders as
    Windows compares names or their sizes do (for ISO 9660's cut names, their
    depths), with the paths only one of them holds."""
    if disc.udf is None:
        return []
    lines = [("udf-revision", "", disc.udf.describe()[4:])]
    other = disc.joliet or disc.iso9660
    if other is None:
        return lines
    lines.append(("other-volume", "", other.describe()))
    udf_paths = [p for p, _ in walk(disc.udf.root)]
    other_paths = [p for p, _ in walk(other.root)]
    if udf_paths != other_paths:
        udf_set = set(udf_paths)
        lines.append(("volumes-differ", "", "paths"))
        lines += [("other-not-udf", backslashed(p), "") for p in other_paths if p not in udf_set]
    cut_names = other.kind == "iso9660"
    if tree_signature(disc.udf.root, cut_names) != tree_signature(other.root, cut_names):
        lines.append(("volumes-differ", "", "contents"))
        if not cut_names:
            udf_upper = {p.upper() for p in udf_paths}
            other_upper = {p.upper() for p in other_paths}
            lines += [("udf-only", backslashed(p), "") for p in sorted(p for p in udf_paths if p.upper() not in other_upper)]
            lines += [("other-only", backslashed(p), "")
                      for p in sorted(p for p in other_paths if p.upper() not in udf_upper)]
    return lines


def listed_lines(root, path=""):
    """The `listed` lines of the platform folders in `root` and in its folders
    (where a package may stand one folder down): Windows lists a medium's
    folder in the order of its records, Wine by name, so the checker under
    Wine learns the order from these."""
    lines = []
    for folder in root.children:
        if not folder.is_dir:
            continue
        if folder.name.upper() in ("WIN32", "WIN64"):
            lines += [("listed", path + folder.name, child.name) for child in folder.children if child.is_dir]
        elif not path:
            lines += listed_lines(folder, folder.name + "\\")
    return lines


def mastering_lines(disc):
    """The lines of the checker's medium findings file for this image: the
    volume Windows reads and how it records its names, the tree's name of every entry Windows names
    otherwise (empty when the image does not record it), and the facts the
    checker judges the mastering by: its volumes, the Joliet names and where
    the UDF volume and the ISO 9660 part differ."""
    view = disc.windows_volume()
    # UDF records a folder's entries in the order written, Joliet and ISO 9660 by name.
    lines = [("medium-kind", "", "disc"), ("listing", "", "written" if view.kind == "udf" else "by-name"),
             ("shown-volume", "", view.kind)] + listed_lines(view.root)
    pairs = joliet_pairs(disc) if disc.joliet is not None else []
    if view.kind == "iso9660":
        lines.append(("iso-names", "", iso_names(view.root)))
        if disc.rock_ridge is not None:
            lines.append(("has-volume", "", "rock-ridge"))
            lines += [("tree-name", backslashed(p), n) for p, n in paired_names(view.root, disc.rock_ridge, True)]
        else:
            # Nothing names them otherwise; a name recorded with its case is the tree's own.
            lines += [("tree-name", backslashed(p), "") for p, e in walk(view.root)
                      if e.is_dir and not keeps_case(e.name)]
    elif view.kind == "joliet":
        lines += [("tree-name", backslashed(p), n) for p, n in pairs]
    if disc.joliet is not None:
        lines.append(("joliet-limit", "", str(joliet_limit(disc.joliet.root))))
        lines += joliet_name_lines(disc, pairs)
    return lines + volume_lines(disc)


def format_lines(lines):
    """The findings file's text: one line each, tab-separated fields."""
    clean = [[field.replace("\t", " ").replace("\r", " ").replace("\n", " ") for field in line] for line in lines]
    return "".join("\t".join(fields) + "\n" for fields in clean)


def main():
    parser = argparse.ArgumentParser(prog="disc_image", description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("image", metavar="IMAGE")
    parser.add_argument("mountpoint", metavar="MOUNTPOINT")
    args = parser.parse_args()
    try:
        disc, image = read_disc(args.image, shown_only=True)
    except NotADisc as e:
        print(printable("disc_image: %s: %s" % (args.image, e)), file=sys.stderr)
        return 2
    serve_view(image, disc.windows_volume().root, args.mountpoint, "disc-image")
    image.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
