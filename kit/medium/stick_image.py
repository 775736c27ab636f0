#!/usr/bin/python3
"""A USB stick's image (FAT12, FAT16 or FAT32) as Windows reads it, and a
read-only FUSE view of it.

  /usr/bin/python3 stick_image.py IMAGE MOUNTPOINT
  /usr/bin/python3 stick_image.py --list IMAGE

mounts the view (in the foreground, until unmounted or signalled), or lists
every entry as Windows lists it (its path, "\\" after a folder, a file's
size), folders in the order their entries stand; exit code 2 with one line
on stderr when the image is none that is read here. The image
is a volume (a "superfloppy", as mkfs.vfat makes one) or a whole stick with a
partition table, of which Windows reads the first partition. Names are the
long names where the entries carry them (their checksum matching the short
name), else the short names as Windows shows them (lower case where the
entry's case bits say so, in code page 437, an English Windows' OEM code
page); a folder lists its entries in the order they stand in its directory,
which is the order they were written: FindNextFile on FAT returns that order,
NTFS and CDFS return names in name order (Microsoft's FindNextFile
documentation).

The reading needs no FUSE module: read_stick() gives the volume of an image,
or raises NotAStick with a sentence that says why the file is none. The image
is opened read-only.
"""

import argparse
import struct
import sys

from kit.medium import disc_image
from kit.medium.fuse_view import serve_view
from kit.medium.volume import MAX_ENTRIES, Entry, Image, NotADisc, entered, u16, u32, walk
OEM_CODE_PAGE = "cp437"
ATTR_DIRECTORY, ATTR_VOLUME, ATTR_LONG_NAME = 0x10, 0x08, 0x0F
CASE_LOWER_BASE, CASE_LOWER_EXTENSION = 0x08, 0x10
PROTECTIVE_GPT = 0xEE  # the partition type of a GPT disk's protective MBR


class NotAStick(NotADisc):
    """The file is no FAT image that Windows reads; the text says why."""


class Volume:
    def __init__(self, kind, root, label):
        self.kind = kind    # "FAT12", "FAT16", "FAT32"
        self.root = root
        self.label = label  # the boot sector's volume label, blanks cut

    def describe(self):
        return self.kind


# ---------------------------------------------------------------- the boot sector

def boot_sector_facts(sector):
    """(bytes per sector, sectors per cluster, reserved sectors, FATs, root
    entries, total sectors, sectors per FAT, root cluster) of a FAT boot
    sector, or None when the bytes are none (a rule over the bytes alone, as
    Microsoft's description of the FAT file system gives it)."""
    if len(sector) < 512 or sector[510:512] != b"\x55\xaa" or sector[0] not in (0xEB, 0xE9):
        return None
    per_sector, per_cluster, reserved, fats = u16(sector, 11), sector[13], u16(sector, 14), sector[16]
    root_entries, total16, fat16 = u16(sector, 17), u16(sector, 19), u16(sector, 22)
    total = total16 or u32(sector, 32)
    fat_size = fat16 or u32(sector, 36)
    if per_sector not in (512, 1024, 2048, 4096) or per_cluster not in (1, 2, 4, 8, 16, 32, 64, 128):
        return None
    if reserved == 0 or fats == 0 or total == 0 or fat_size == 0:
        return None
    root_cluster = u32(sector, 44) if fat16 == 0 else 0
    return per_sector, per_cluster, reserved, fats, root_entries, total, fat_size, root_cluster


def fat_kind(cluster_count):
    """FAT12, FAT16 or FAT32: by the count of clusters alone, the one rule
    Windows goes by (the boot sector's type text decides nothing)."""
    if cluster_count < 4085:
        return "FAT12"
    if cluster_count < 65525:
        return "FAT16"
    return "FAT32"


EXFAT_NAME = b"EXFAT   "
EXFAT_REFUSED = ("exFAT, which is not read here: format the stick's image FAT32 to check it (mkfs.vfat -F 32), "
                 "or check the package's folder")


def stick_layout(image):
    """What the first bytes make the file, as (kind, value): ("fat", the byte
    the volume starts at: 0, or the first partition's), ("exfat", that byte),
    ("partitioned", why a stick with this partition table is not read), or
    (None, None) for no stick at all."""
    sector = image.read(0, 512, "the first sector") if image.size >= 512 else b""
    if sector[3:11] == EXFAT_NAME:
        return "exfat", 0
    if boot_sector_facts(sector) is not None:
        return "fat", 0
    if len(sector) < 512 or sector[510:512] != b"\x55\xaa":
        return None, None
    used = [e for e in (sector[446 + 16 * n:462 + 16 * n] for n in range(4)) if e[4] != 0]
    if not used:
        return None, None
    first = used[0]
    if first[4] == PROTECTIVE_GPT:
        return "partitioned", ("it has a GPT partition table, which is not read here: write the stick with an MBR "
                               "partition table or none")
    start = u32(first, 8) * 512
    boot = image.read(start, 512, "the first partition's boot sector") if start + 512 <= image.size else b""
    if boot[3:11] == EXFAT_NAME:
        return "exfat", start
    if boot_sector_facts(boot) is not None:
        return "fat", start
    return "partitioned", ("its first partition (type 0x%02x) holds no FAT volume, and Windows reads only the first "
                           "partition of a stick before Windows 10 1703" % first[4])


def volume_start(image):
    """The byte at which the FAT volume Windows reads begins: 0 for a volume
    without a partition table, else the first partition's. Raises NotAStick."""
    kind, value = stick_layout(image)
    if kind == "fat":
        return value
    if kind == "exfat":
        raise NotAStick(("it is " if value == 0 else "its first partition is ") + EXFAT_REFUSED)
    if kind == "partitioned":
        raise NotAStick(value)
    raise NotAStick("it is no FAT image: its first sector is neither a FAT boot sector nor a partition table")


# ---------------------------------------------------------------- names

def lfn_checksum(short_name):
    total = 0
    for byte in short_name:
        total = (((total & 1) << 7) + (total >> 1) + byte) & 0xFF
    return total


def short_name(entry):
    """The 8.3 name of a directory entry as Windows shows it without a long name."""
    raw = bytearray(entry[0:11])
    if raw[0] == 0x05:  # a name starting with 0xE5 is stored so
        raw[0] = 0xE5
    base = bytes(raw[0:8]).decode(OEM_CODE_PAGE).rstrip(" ")
    extension = bytes(raw[8:11]).decode(OEM_CODE_PAGE).rstrip(" ")
    if entry[12] & CASE_LOWER_BASE:
        base = base.lower()
    if entry[12] & CASE_LOWER_EXTENSION:
        extension = extension.lower()
    return base + ("." + extension if extension else "")


def long_name_part(entry):
    """The 13 UTF-16 code units a long-name entry holds."""
    return entry[1:11] + entry[14:26] + entry[28:32]


def long_name(parts):
    """The name the collected parts (in the order they stand, last part first)
    spell, up to its terminator."""
    units = b"".join(reversed(parts))
    text = units.decode("utf-16-le", "surrogatepass")
    end = text.find("\x00")
    return text if end < 0 else text[:end]


def directory_entries(data):
    """(name, attributes, first cluster, size) of each entry of a directory's
    bytes, in the order they stand; ".", "..", deleted entries and the volume
    label left out."""
    found, parts, expected, checksum = [], [], 0, None
    for at in range(0, len(data) - 31, 32):
        entry = data[at:at + 32]
        if entry[0] == 0x00:
            break
        if entry[0] == 0xE5:
            parts, expected = [], 0
            continue
        attributes = entry[11]
        if attributes & 0x3F == ATTR_LONG_NAME:
            order = entry[0]
            if order & 0x40:  # the last part, which stands first
                parts, expected, checksum = [long_name_part(entry)], (order & 0x1F) - 1, entry[13]
            elif parts and order & 0x1F == expected and entry[13] == checksum:
                parts.append(long_name_part(entry))
                expected -= 1
            else:
                parts, expected = [], 0
            continue
        name = short_name(entry)
        if parts and expected == 0 and lfn_checksum(entry[0:11]) == checksum:
            name = long_name(parts) or name
        parts, expected = [], 0
        if attributes & ATTR_VOLUME or name in (".", ".."):
            continue
        cluster = (u16(entry, 20) << 16) | u16(entry, 26)
        found.append((name, attributes, cluster, u32(entry, 28)))
    return found


# ---------------------------------------------------------------- the volume

class FatReader:
    def __init__(self, image, start, facts):
        per_sector, per_cluster, reserved, fats, root_entries, total, fat_size, root_cluster = facts
        self.image = image
        self.start = start
        self.sector = per_sector
        self.cluster = per_sector * per_cluster
        root_sectors = (root_entries * 32 + per_sector - 1) // per_sector
        self.fat_at = start + reserved * per_sector
        self.root_at = self.fat_at + fats * fat_size * per_sector
        self.root_bytes = root_sectors * per_sector
        self.data_at = self.root_at + self.root_bytes
        data_sectors = total - (reserved + fats * fat_size + root_sectors)
        if data_sectors <= 0:
            raise NotAStick("its boot sector leaves no room for data: the volume is damaged")
        self.clusters = data_sectors // per_cluster
        self.kind = fat_kind(self.clusters)
        self.root_cluster = root_cluster if self.kind == "FAT32" else 0
        fat_bytes = fat_size * per_sector
        needed = {"FAT12": (self.clusters + 2) * 3 // 2 + 1, "FAT16": (self.clusters + 2) * 2,
                  "FAT32": (self.clusters + 2) * 4}[self.kind]
        if needed > fat_bytes:
            raise NotAStick("its file allocation table (%d bytes) is too small for its %d clusters: the volume is "
                            "damaged" % (fat_bytes, self.clusters))
        self.fat = image.read(self.fat_at, min(fat_bytes, needed), "the file allocation table")
        end = start + total * per_sector
        if end > image.size:
            raise NotAStick("the image is truncated: its %s volume has %d sectors (%d bytes), the file %d bytes"
                            % (self.kind, total, total * per_sector, image.size - start))
        self.counter = 0

    def next_cluster(self, cluster):
        if self.kind == "FAT12":
            pair = u16(self.fat, cluster * 3 // 2)
            return pair >> 4 if cluster & 1 else pair & 0xFFF
        if self.kind == "FAT16":
            return u16(self.fat, cluster * 2)
        return u32(self.fat, cluster * 4) & 0x0FFFFFFF

    def is_end(self, value):
        return value >= {"FAT12": 0xFF8, "FAT16": 0xFFF8, "FAT32": 0x0FFFFFF8}[self.kind]

    def chain(self, first, what):
        """The clusters of the chain that starts at `first`, in order."""
        clusters, cluster = [], first
        while True:
            if cluster < 2 or cluster >= self.clusters + 2:
                raise NotAStick("%s runs into cluster %d, which the volume does not have: the volume is damaged"
                                % (what, cluster))
            clusters.append(cluster)
            if len(clusters) > self.clusters:
                raise NotAStick("%s has a loop in its cluster chain: the volume is damaged" % what)
            cluster = self.next_cluster(cluster)
            if self.is_end(cluster):
                return clusters

    def extents(self, clusters, size):
        """(offset in the image, length) of the bytes of a file of `size` in
        those clusters, neighbouring clusters joined."""
        runs, left = [], size
        for cluster in clusters:
            if left <= 0:
                break
            offset, length = self.data_at + (cluster - 2) * self.cluster, min(self.cluster, left)
            if runs and runs[-1][0] + runs[-1][1] == offset:
                runs[-1] = (runs[-1][0], runs[-1][1] + length)
            else:
                runs.append((offset, length))
            left -= length
        return runs

    def directory_bytes(self, first, what):
        if first == 0:  # the fixed root folder of FAT12 and FAT16
            return self.image.read(self.root_at, self.root_bytes, what)
        clusters = self.chain(first, what)
        return b"".join(self.image.read(o, n, what) for o, n in self.extents(clusters, len(clusters) * self.cluster))

    def directory(self, first, path, depth, seen):
        what = "the folder %s" % (path or "\\")
        seen = entered(seen, first, depth, "the directory tree", path or "\\", NotAStick)
        entries = []
        for name, attributes, cluster, size in directory_entries(self.directory_bytes(first, what)):
            self.counter += 1
            if self.counter > MAX_ENTRIES:
                raise NotAStick("the volume holds more than %d entries" % MAX_ENTRIES)
            child_path = path + "\\" + name
            if attributes & ATTR_DIRECTORY:
                entry = Entry(name, True)
                # Cluster 0 means the root (as ".." says it), which cannot be a folder's own.
                entry.children = self.directory(cluster, child_path, depth + 1, seen) if cluster else []
            else:
                if size == 0:
                    extents = []
                else:
                    clusters = self.chain(cluster, "the file " + child_path)
                    if len(clusters) * self.cluster < size:
                        raise NotAStick("the file %s is %d bytes long, its clusters hold %d: the volume is damaged"
                                        % (child_path, size, len(clusters) * self.cluster))
                    extents = self.extents(clusters, size)
                entry = Entry(name, False, size, extents)
            entries.append(entry)
        return entries


def read_volume(image):
    start = volume_start(image)
    facts = boot_sector_facts(image.read(start, 512, "the boot sector"))
    reader = FatReader(image, start, facts)
    boot = image.read(start, 512, "the boot sector")
    label_at = 71 if reader.kind == "FAT32" else 43
    label = boot[label_at:label_at + 11].decode(OEM_CODE_PAGE).rstrip(" ")
    root = Entry("", True)
    root.children = reader.directory(reader.root_cluster, "", 0, frozenset())
    return Volume(reader.kind, root, label)


def stick_layout_of(path):
    """stick_layout() of the file at `path`; (None, None) when it cannot be read."""
    try:
        image = Image(path)
    except OSError:
        return None, None
    try:
        return stick_layout(image)
    except NotADisc:
        return None, None
    finally:
        image.close()


def read_stick(path):
    """(volume, image) of the stick image at `path`; raises NotAStick."""
    try:
        image = Image(path)
    except OSError as e:
        raise NotAStick("cannot open it: %s" % e.strerror)
    try:
        return read_volume(image), image
    except NotAStick:
        image.close()
        raise
    except NotADisc as e:
        image.close()
        raise NotAStick(str(e))
    except (struct.error, IndexError, ValueError, UnicodeError) as e:
        image.close()
        raise NotAStick("its directory structures are damaged (%s)" % e)


# ---------------------------------------------------------------- the medium's facts

def stick_lines(volume):
    """The lines of the checker's medium findings file for this stick: its
    volume (FAT12, FAT16, FAT32), and the order its platform folders list in."""
    return [("shown-volume", "", volume.describe()), ("medium-kind", "", "stick"),
            ("listing", "", "written")] + disc_image.listed_lines(volume.root)


def listing_text(volume):
    """Every entry of the volume, one a line, as --list prints it."""
    return "".join("%s%s\n" % (disc_image.printable(path.replace("/", "\\")),
                                "\\" if entry.is_dir else " %d" % entry.size)
                   for path, entry in walk(volume.root))


def main():
    parser = argparse.ArgumentParser(prog="stick_image", description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--list", action="store_true", help="list the entries instead of mounting the view")
    parser.add_argument("image", metavar="IMAGE")
    parser.add_argument("mountpoint", metavar="MOUNTPOINT", nargs="?")
    args = parser.parse_args()
    if args.list == (args.mountpoint is not None):
        parser.error("give a MOUNTPOINT, or --list without one")
    listing, path = args.list, args.image
    try:
        volume, image = read_stick(path)
    except NotAStick as e:
        print(disc_image.printable("stick_image: %s: %s" % (path, e)), file=sys.stderr)
        return 2
    if listing:
        image.close()
        sys.stdout.write(listing_text(volume))
        return 0
    serve_view(image, volume.root, args.mountpoint, "stick-image")
    image.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
