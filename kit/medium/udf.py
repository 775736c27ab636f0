"""The UDF volume of a disc image: its root Entry with the entries of each
folder in the order written, and its revision; raises NotADisc."""

from kit.medium.volume import MAX_ENTRIES, SECTOR, Entry, NotADisc, entered, u16, u32, u64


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
        seen = entered(seen, lbn, depth, "the UDF directory tree", path or "/")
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
    """The UDF volume's (root, revision), or None when the image has none."""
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
    fsd_lbn = u32(logical, 248 + 4)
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
    return root, revision
