"""A volume's files and folders as an image's bytes record them, for the
readers of each kind of volume (ISO 9660, UDF, FAT) and the view that serves
one: its entries, the image they are read from, and the little-endian fields
the records are made of."""

import os
import struct

SECTOR = 2048
MAX_ENTRIES = 200000         # past this the image is no driver package
MAX_DEPTH = 64


class NotADisc(Exception):
    """The file is no disc image that Windows reads; the text says why."""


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

    def contents(self, entry, offset, size):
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
                    self.file.seek(start + lo - at)
                    out.append(self.file.read(hi - lo))
            at += length
        return b"".join(out)


def u16(data, at):
    return struct.unpack_from("<H", data, at)[0]


def u32(data, at):
    return struct.unpack_from("<I", data, at)[0]


def u64(data, at):
    return struct.unpack_from("<Q", data, at)[0]


def entered(seen, folder, depth, tree, path, error=NotADisc):
    """`seen` (the folders above) with `folder` added, once a walk into it is
    known to end: raises `error` when it is one of those above it (a loop) or
    lies deeper than MAX_DEPTH in `tree` ("the UDF directory tree", say)."""
    if folder in seen:
        raise error("%s has a loop: %s leads back to a folder above it" % (tree, path))
    if depth > MAX_DEPTH:
        raise error("%s is more than %d folders deep" % (tree, MAX_DEPTH))
    return seen | {folder}


def walk(entry, path=""):
    """(path with "/", entry) of every entry below `entry`, in record order."""
    for child in entry.children:
        child_path = path + "/" + child.name if path else child.name
        yield child_path, child
        if child.is_dir:
            yield from walk(child, child_path)
