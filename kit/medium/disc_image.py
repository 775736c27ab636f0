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

import ctypes
import errno
import os
import stat
import struct
import sys

SECTOR = 2048
UDF_READ_BY_WINDOWS = 0x0260  # Vista and later up to 2.60
JOLIET_NAME_LIMIT = 64       # characters a Joliet name keeps (ECMA-119 supplement)
JOLIET_LONG_LIMIT = 103      # what the tools write past that when told to (-joliet-long)
MAX_ENTRIES = 200000         # past this the image is no driver package
MAX_DEPTH = 64
CACHE_S = 86400            # how long the kernel keeps the view's answers


class NotADisc(Exception):
    """The file is no disc image that Windows reads; the text says why."""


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


class Entry:
    """A file or folder of a volume: its name as recorded, and for a file the
    image's byte ranges that hold its contents, in order."""

    def __init__(self, name, is_dir, size=0, extents=(), data=None):
        self.name = name
        self.is_dir = is_dir
        self.size = size
        self.extents = list(extents)  # (offset in the image or None for zeros, length)
        self.data = data              # bytes stored in the entry itself (UDF), or None
        self.children = []            # in record order
        self.more = False             # ISO 9660: the next record holds more of this file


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


# ---------------------------------------------------------------- reading bytes

class Image:
    def __init__(self, path):
        self.path = path
        self.file = open(path, "rb")
        self.size = os.fstat(self.file.fileno()).st_size

    def close(self):
        self.file.close()

    def read(self, offset, length, what):
        self.check_range(offset, length, what)
        self.file.seek(offset)
        return self.file.read(length)

    def check_range(self, offset, length, what):
        if offset < 0 or offset + length > self.size:
            raise NotADisc("%s lies at byte %d to %d, past the image's end (%d bytes): the image is truncated or "
                           "a descriptor points past its end" % (what, offset, offset + length, self.size))


def u16(data, at):
    return struct.unpack_from("<H", data, at)[0]


def u32(data, at):
    return struct.unpack_from("<I", data, at)[0]


def u64(data, at):
    return struct.unpack_from("<Q", data, at)[0]


# ---------------------------------------------------------------- ISO 9660, Joliet, Rock Ridge

def iso_name(identifier):
    """An ISO 9660 file identifier as Windows shows it."""
    name = identifier.decode("latin-1")
    if ";" in name:
        name = name[:name.index(";")]
    if name.endswith("."):
        name = name[:-1]
    return name


def joliet_name(identifier):
    name = identifier.decode("utf-16-be", "replace")
    if ";" in name:
        name = name[:name.index(";")]
    if name.endswith("."):
        name = name[:-1]
    return name


def rock_ridge_name(image, system_use, skip):
    """The NM name in a record's system use area (following CE continuations),
    or None when it has none."""
    parts, area, hops, found = [], system_use[skip:], 0, False
    while area is not None:
        at, next_area = 0, None
        while at + 4 <= len(area):
            signature, length = area[at:at + 2], area[at + 2]
            if length < 4 or at + length > len(area):
                break
            body = area[at + 4:at + length]
            if signature == b"NM" and body:
                flags = body[0]
                if not flags & 0x06:  # not "." or ".."
                    parts.append(body[1:])
                    found = True
            elif signature == b"CE" and len(body) >= 24:
                block, offset, size = u32(body, 0), u32(body, 8), u32(body, 16)
                hops += 1
                if hops > 16:
                    raise NotADisc("the Rock Ridge continuation areas of a record form a loop")
                next_area = image.read(block * SECTOR + offset, size, "a Rock Ridge continuation area")
            elif signature == b"ST":
                break
            at += length
        area = next_area
    return b"".join(parts).decode("utf-8", "surrogateescape") if found else None


def read_iso_directory(image, record, names, what, path, depth, seen, counter, skip=0, rock_ridge=False):
    """The entries of the directory whose record is `record`, in record order."""
    location, length = u32(record, 2), u32(record, 10)
    if location in seen:
        raise NotADisc("the %s directory tree has a loop: %s leads back to a folder above it" % (what, path or "/"))
    if depth > MAX_DEPTH:
        raise NotADisc("the %s directory tree is more than %d folders deep" % (what, MAX_DEPTH))
    seen = seen | {location}
    data = image.read(location * SECTOR, length, "the %s folder %s" % (what, path or "/"))
    entries, at = [], 0
    while at < len(data):
        size = data[at]
        if size == 0:  # the rest of this sector is unused
            at = (at // SECTOR + 1) * SECTOR
            continue
        if size < 34 or at + size > len(data):
            raise NotADisc("a directory record of the %s folder %s is damaged" % (what, path or "/"))
        rec = data[at:at + size]
        at += size
        name_length = rec[32]
        identifier = rec[33:33 + name_length]
        if identifier in (b"\x00", b"\x01"):
            continue
        system_use = rec[33 + name_length + (1 - name_length % 2):]
        name = names(identifier)
        if rock_ridge:
            name = rock_ridge_name(image, system_use, skip) or name
        flags = rec[25]
        counter[0] += 1
        if counter[0] > MAX_ENTRIES:
            raise NotADisc("the %s volume holds more than %d entries" % (what, MAX_ENTRIES))
        extent = (u32(rec, 2) * SECTOR, u32(rec, 10))
        if flags & 0x02:
            entry = Entry(name, True)
            entry.children = read_iso_directory(image, rec, names, what, path + "/" + name, depth + 1, seen,
                                                counter, skip, rock_ridge)
        elif entries and not entries[-1].is_dir and entries[-1].name == name and entries[-1].more:
            entry = entries.pop()  # the next extent of a file recorded in several
            entry.extents.append(extent)
            entry.size += extent[1]
        else:
            entry = Entry(name, False, extent[1], [extent])
        entry.more = bool(flags & 0x80)
        for offset, count in entry.extents[-1:] if not entry.is_dir else []:
            image.check_range(offset, count, "the file %s/%s" % (path, name))
        entries.append(entry)
    return entries


def read_iso_volume(image, descriptor, names, what, rock_ridge=False):
    root_record = descriptor[156:190]
    skip = 0
    if rock_ridge:
        # The root's "." record says whether Rock Ridge is there (SP) and how
        # many bytes each system use area skips.
        data = image.read(u32(root_record, 2) * SECTOR, 256, "the %s root folder" % what)
        dot = data[:data[0]]
        system_use = dot[34:]
        if system_use[:2] != b"SP" or system_use[4:6] != b"\xbe\xef":
            return None
        skip = system_use[6]
    root = Entry("", True)
    root.children = read_iso_directory(image, root_record, names, what, "", 0, frozenset(), [0], skip, rock_ridge)
    return root


def is_joliet(descriptor):
    return descriptor[88:91] in (b"%/@", b"%/C", b"%/E")


# ---------------------------------------------------------------- UDF

def udf_tag(data, at=0):
    """The tag identifier of a descriptor whose tag checksum holds, else None."""
    if len(data) < at + 16:
        return None
    tag = data[at:at + 16]
    if (sum(tag[:4]) + sum(tag[5:16])) & 0xFF != tag[4]:
        return None
    return u16(tag, 0)


def udf_name(identifier):
    if not identifier:
        return ""
    if identifier[0] == 8 or identifier[0] == 254:
        return identifier[1:].decode("latin-1")
    if identifier[0] == 16 or identifier[0] == 255:
        return identifier[1:].decode("utf-16-be", "replace")
    raise NotADisc("a UDF file name has the unknown compression %d" % identifier[0])


class UdfReader:
    def __init__(self, image, partition_start, block_size):
        self.image = image
        self.start = partition_start
        self.block = block_size
        self.counter = 0

    def block_offset(self, lbn):
        return (self.start + lbn) * self.block

    def file_entry(self, lbn, what):
        """(is_dir, size, extents, data) of the file entry at `lbn`."""
        entry = self.image.read(self.block_offset(lbn), self.block, what)
        tag = udf_tag(entry)
        if tag == 261:
            ea_at, ad_length_at, ads_at = 168, 172, 176
        elif tag == 266:
            ea_at, ad_length_at, ads_at = 208, 212, 216
        else:
            raise NotADisc("%s has no UDF file entry (tag %s)" % (what, tag))
        file_type, ad_type = entry[16 + 11], u16(entry, 16 + 18) & 0x07
        size = u64(entry, 56)
        ea_length, ad_length = u32(entry, ea_at), u32(entry, ad_length_at)
        ads = entry[ads_at + ea_length:ads_at + ea_length + ad_length]
        if ads_at + ea_length + ad_length > len(entry):
            raise NotADisc("%s: its UDF file entry is damaged" % what)
        if ad_type == 3:
            return file_type == 4, size, [], bytes(ads[:size])
        extents, step = [], 8 if ad_type == 0 else 16
        if ad_type not in (0, 1):
            raise NotADisc("%s uses UDF allocation descriptors of type %d" % (what, ad_type))
        for at in range(0, len(ads) - step + 1, step):
            length_field, lbn_field = u32(ads, at), u32(ads, at + 4)
            length, kind = length_field & 0x3FFFFFFF, length_field >> 30
            if length == 0:
                break
            if kind == 3:
                raise NotADisc("%s continues its allocation descriptors elsewhere, which is not read" % what)
            offset = self.block_offset(lbn_field) if kind == 0 else None
            if offset is not None:
                self.image.check_range(offset, length, what)
            extents.append((offset, length))
        return file_type == 4, size, extents, None

    def contents(self, extents, data, size, what):
        if data is not None:
            return data
        parts = [self.image.read(o, n, what) if o is not None else bytes(n) for o, n in extents]
        return b"".join(parts)[:size]

    def directory(self, lbn, path, depth, seen):
        what = "the UDF folder %s" % (path or "/")
        if lbn in seen:
            raise NotADisc("the UDF directory tree has a loop: %s leads back to a folder above it" % (path or "/"))
        if depth > MAX_DEPTH:
            raise NotADisc("the UDF directory tree is more than %d folders deep" % MAX_DEPTH)
        seen = seen | {lbn}
        is_dir, size, extents, data = self.file_entry(lbn, what)
        if not is_dir:
            raise NotADisc("%s is not a folder" % what)
        content = self.contents(extents, data, size, what)
        entries, at = [], 0
        while at + 38 <= len(content):
            if udf_tag(content, at) != 257:
                raise NotADisc("%s holds a damaged file identifier" % what)
            characteristics, id_length = content[at + 18], content[at + 19]
            icb_lbn, iu_length = u32(content, at + 24), u16(content, at + 36)
            identifier = content[at + 38 + iu_length:at + 38 + iu_length + id_length]
            at += (38 + iu_length + id_length + 3) & ~3
            if characteristics & 0x0C:  # the parent, or a deleted entry
                continue
            self.counter += 1
            if self.counter > MAX_ENTRIES:
                raise NotADisc("the UDF volume holds more than %d entries" % MAX_ENTRIES)
            name = udf_name(identifier)
            if characteristics & 0x02:
                entry = Entry(name, True)
                entry.children = self.directory(icb_lbn, path + "/" + name, depth + 1, seen)
            else:
                child_is_dir, child_size, child_extents, child_data = self.file_entry(
                    icb_lbn, "the UDF file %s/%s" % (path, name))
                entry = Entry(name, False, child_size, child_extents, child_data)
            entries.append(entry)
        return entries


def udf_anchor(image):
    """The first sound UDF anchor of those a reader looks for (sector 256, the
    last sector, 256 before the last), or None when there is none."""
    if image.size < 257 * SECTOR:
        return None
    last = image.size // SECTOR - 1
    for sector in (256, last, last - 256):
        if sector < 256:
            continue
        anchor = image.read(sector * SECTOR, SECTOR, "the UDF anchor")
        if udf_tag(anchor) == 2:
            return anchor
    return None


def read_udf(image):
    """The UDF volume (root, revision), or None when the image has none."""
    anchor = udf_anchor(image)
    if anchor is None:
        return None
    length, location = u32(anchor, 16), u32(anchor, 20)
    partitions, logical = {}, None
    for n in range(min(length // SECTOR, 64)):
        descriptor = image.read((location + n) * SECTOR, SECTOR, "a UDF volume descriptor")
        tag = udf_tag(descriptor)
        if tag == 5:
            partitions[u16(descriptor, 22)] = u32(descriptor, 188)
        elif tag == 6:
            logical = descriptor
        elif tag == 8 or tag is None:
            break
    if logical is None or not partitions:
        raise NotADisc("the UDF volume has no logical volume or partition descriptor")
    block_size = u32(logical, 212)
    if block_size != SECTOR:
        raise NotADisc("the UDF volume has blocks of %d bytes" % block_size)
    revision = u16(logical, 216 + 24)
    fsd_lbn, fsd_partition = u32(logical, 248 + 4), u16(logical, 248 + 8)
    # The first partition map names the partition that reference 0 means.
    partition_number = u16(logical, 440 + 4) if logical[440] == 1 else min(partitions)
    if partition_number not in partitions:
        raise NotADisc("the UDF logical volume names a partition the image does not hold")
    reader = UdfReader(image, partitions[partition_number], block_size)
    fsd = image.read(reader.block_offset(fsd_lbn), SECTOR, "the UDF file set descriptor")
    if udf_tag(fsd) != 256:
        raise NotADisc("the UDF file set descriptor is missing or damaged")
    root = Entry("", True)
    root.children = reader.directory(u32(fsd, 400 + 4), "", 0, frozenset())
    return Volume("udf", root, revision)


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
        disc.udf = read_udf(image)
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
        disc.udf = read_udf(image)
    if primary is None and disc.udf is None:
        raise NotADisc("it is not a disc image: it has neither an ISO 9660 nor a UDF volume descriptor")
    return disc


def contents(image, entry, offset, size):
    """`size` bytes of `entry` from `offset` on."""
    if entry.data is not None:
        return entry.data[offset:offset + size]
    out, at = [], 0
    end = min(entry.size, offset + size)
    for start, length in entry.extents:
        lo, hi = max(offset, at), min(end, at + length)
        if lo < hi:
            if start is None:
                out.append(bytes(hi - lo))
            else:
                image.file.seek(start + lo - at)
                out.append(image.file.read(hi - lo))
        at += length
    return b"".join(out)


def walk(entry, path=""):
    """(path with "/", entry) of every entry below `entry`, in record order."""
    for child in entry.children:
        child_path = path + "/" + child.name if path else child.name
        yield child_path, child
        if child.is_dir:
            yield from walk(child, child_path)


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


# ---------------------------------------------------------------- the view

def view_paths(volume):
    """{path as FUSE names it, in UTF-8 (b"/", b"/WIN32/English"): entry} of
    every entry a lookup reaches: names as recorded, the first of two
    recorded alike, none below a file. A name holding "/" is reached by no
    path; it is still listed."""
    paths = {b"/": volume.root}

    def add(folder, path):
        for child in folder.children:
            if not child.name or "/" in child.name or child.name in (".", ".."):
                continue
            child_path = path + b"/" + child.name.encode("utf-8")
            if child_path in paths:
                continue
            paths[child_path] = child
            if child.is_dir:
                add(child, child_path)

    add(volume.root, b"")
    return paths


def make_view(fusepy, image, volume):
    """(operations, FUSE class) of the read-only view of `volume`. The class
    answers the calls made for every file (lookups, listings, access checks)
    from a table of paths, without fusepy's conversions on each call: Wine
    makes several of them per file, and a disc holds tens of thousands."""
    FuseOSError = fusepy.FuseOSError
    mtime = os.stat(image.path).st_mtime
    paths = view_paths(volume)
    stats, listings = {}, {}  # filled on first use: path -> struct stat's bytes, folder path -> names

    def attributes(entry):
        mode = (stat.S_IFDIR | 0o555) if entry.is_dir else (stat.S_IFREG | 0o444)
        return {"st_mode": mode, "st_nlink": 2 if entry.is_dir else 1, "st_size": entry.size,
                "st_uid": 0, "st_gid": 0, "st_atime": mtime, "st_mtime": mtime, "st_ctime": mtime}

    def find(path):
        entry = paths.get(path.encode("utf-8"))
        if entry is None:
            raise FuseOSError(errno.ENOENT)
        return entry

    class View(fusepy.Operations):
        # Not answered at all, so libfuse answers ENOSYS, after which the kernel asks no more: Wine asks
        # every file's extended attributes (as many calls as files), and folders need no handle.
        getxattr = listxattr = opendir = releasedir = flush = None

        def getattr(self, path, fh=None):
            return attributes(find(path))

        def readdir(self, path, fh):
            entry = find(path)
            if not entry.is_dir:
                raise FuseOSError(errno.ENOTDIR)
            return [".", ".."] + [c.name for c in entry.children]

        def open(self, path, flags):
            if flags & (os.O_WRONLY | os.O_RDWR | os.O_TRUNC | os.O_APPEND):
                raise FuseOSError(errno.EROFS)
            find(path)
            return 0

        def read(self, path, size, offset, fh):
            return contents(image, find(path), offset, size)

        def access(self, path, mode):
            find(path)
            if mode & os.W_OK:
                raise FuseOSError(errno.EROFS)

        def statfs(self, path):
            return {"f_bsize": SECTOR, "f_frsize": SECTOR, "f_blocks": image.size // SECTOR, "f_bfree": 0,
                    "f_bavail": 0, "f_files": 0, "f_ffree": 0, "f_favail": 0, "f_namemax": 255}

    class Fuse(fusepy.FUSE):
        # libfuse's own calls, answered as View answers them: 0 or a negative errno.
        def getattr(self, path, buf):
            st = stats.get(path)
            if st is None:
                entry = paths.get(path)
                if entry is None:
                    return -errno.ENOENT
                attrs = fusepy.c_stat()
                fusepy.set_st_attrs(attrs, attributes(entry))
                st = stats[path] = bytes(attrs)
            ctypes.memmove(buf, st, len(st))
            return 0

        def fgetattr(self, path, buf, fip):
            return self.getattr(path, buf)

        def access(self, path, amode):
            if path not in paths:
                return -errno.ENOENT
            return -errno.EROFS if amode & os.W_OK else 0

        def readdir(self, path, buf, filler, offset, fip):
            names = listings.get(path)
            if names is None:
                entry = paths.get(path)
                if entry is None:
                    return -errno.ENOENT
                if not entry.is_dir:
                    return -errno.ENOTDIR
                names = listings[path] = [b".", b".."] + [c.name.encode("utf-8") for c in entry.children]
            for name in names:
                if filler(buf, name, None, 0) != 0:
                    break
            return 0

    return View(), Fuse


def serve_view(image, volume, mountpoint, name):
    """Mounts the view of `volume` at `mountpoint` (file system type `name`)
    and serves it in the foreground until it is unmounted or signalled."""
    import fusepy
    operations, Fuse = make_view(fusepy, image, volume)
    # Nothing on the view ever changes: the kernel may keep what it learnt, found or not, for the whole run.
    Fuse(operations, mountpoint, foreground=True, nothreads=True, ro=True, fsname=name, subtype=name,
         kernel_cache=True, entry_timeout=CACHE_S, attr_timeout=CACHE_S, negative_timeout=CACHE_S)


def main():
    if len(sys.argv) != 3 or sys.argv[1] in ("-h", "--help"):
        print(__doc__.strip(), file=sys.stderr)
        return 2
    try:
        disc, image = read_disc(sys.argv[1], shown_only=True)
    except NotADisc as e:
        print(printable("disc_image: %s: %s" % (sys.argv[1], e)), file=sys.stderr)
        return 2
    serve_view(image, disc.windows_volume(), sys.argv[2], "disc-image")
    image.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
