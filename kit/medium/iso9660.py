"""The ISO 9660 volumes of a disc image: the primary one with its ISO 9660
names or its Rock Ridge ones, and Joliet's. Each reader gives the root Entry
of a volume with its entries in the order of their records, or raises
NotADisc."""

from kit.medium.volume import MAX_ENTRIES, SECTOR, Entry, NotADisc, entered, u32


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
    seen = entered(seen, location, depth, "the %s directory tree" % what, path or "/")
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
