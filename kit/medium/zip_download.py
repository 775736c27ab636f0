#!/usr/bin/python3
"""A downloaded zip as Windows' own unpacker (Extract All) treats it, and a
read-only FUSE view of what that unpacker writes.

  /usr/bin/python3 zip_download.py ZIP MOUNTPOINT DECODED

mounts the view (in the foreground, until unmounted or signalled); DECODED
is the folder read_zip() decoded the zip's Deflate64 entries into.

read_zip() gives the tree Extract All writes, the zip's top (a package one
folder down is found there by the checker, as on every medium), with the
lines of the checker's medium findings file, facts the checker judges the
zip by: the entries written (the checker finds those that differ only in
case), those left out and why (each entry that climbs out of the folder,
those Windows' unpacker refuses or asks a password for), names stored
without the UTF-8 flag, and the folder the unpacker puts the zip's top at by
default. Names that are one name in a Windows folder (ntfs_names.py) are one
entry of the tree, named and filled as the zip gives them first. Every
entry's bytes are checked there, so that the view never meets a damaged one.

Windows' unpacker reads stored, deflate and Deflate64 entries. Python's
zipfile reads no Deflate64, so those entries are decoded by Debian's 7-Zip
(`7zz`) from a zip of their compressed bytes under plain names of its own
("0", "1", ...), into a folder the view serves them from.
"""

import argparse
import contextlib
import functools
import gc
import mmap
import os
import re
import shutil
import struct
import subprocess
import sys
import zipfile
import zlib

from kit.medium.fuse_view import serve_view
from kit.medium.ntfs_names import same_name_key
from kit.medium.volume import Entry

# Extract All proposes a folder named after the zip beside it, in the
# user's Downloads folder; a Windows user name has up to 20 characters.
USER_NAME = "a_user_name_20_chars"
DOWNLOADS = "C:\\Users\\%s\\Downloads" % USER_NAME
UTF8_FLAG = 0x800
ENCRYPTED_FLAG = 0x1
PATCHED_FLAG = 0x20
STRONG_ENCRYPTION_FLAG = 0x40
COPY_CHUNK = 1 << 20
# An entry up to this size is decoded in one piece from the zip's bytes;
# a larger one is streamed through zipfile, in chunks.
WHOLE_ENTRY_LIMIT = 16 << 20
KEPT_ENTRIES = 64  # the view keeps this many entries decoded, for the reads that follow the first
UNIX_SYSTEM, UNIX_LINK = 3, 0o120000  # zip -y stores a link so: Unix mode S_IFLNK, its target as the entry's bytes

# The compression methods Windows' unpacker reads.
STORED, DEFLATED, DEFLATE64 = 0, 8, 9
READ_BY_WINDOWS = (STORED, DEFLATED, DEFLATE64)
SEVEN_ZIP = "7zz"


class NotAZip(Exception):
    """The file cannot be unpacked as a zip; the text says why."""


def climbs(name):
    """Why an entry name (with "/" for both separators) leaves the folder it is
    unpacked into (`absolute`, `drive` for a drive letter, `dots` for a ".."
    part), or None."""
    if name.startswith("/"):
        return "absolute"
    if re.match(r"^[A-Za-z]:", name):
        return "drive"
    if ".." in name.split("/"):
        return "dots"
    return None


def link_target(archive, info):
    """The target of an entry stored as a symbolic link, or None for any other
    entry. Windows' unpacker makes no link of it: it writes a small file of
    that name holding the target, as this unpacker does."""
    if info.create_system != UNIX_SYSTEM or (info.external_attr >> 16) & 0o170000 != UNIX_LINK:
        return None
    with archive.open(info) as source:
        return source.read(4096).decode("utf-8", "replace")


def entry_lines(paths, folders):
    """The facts of the entries written, in the zip's order, from which the
    checker finds names that differ only in case."""
    return [("zip-entry", p.replace("/", "\\"), "folder" if p in folders else "file") for p in paths]


def refused_why(info):
    """Why Windows' unpacker refuses an entry (`strong-encryption`, `method N`),
    or None when it reads it (perhaps after asking for a password)."""
    if info.flag_bits & STRONG_ENCRYPTION_FLAG:
        return "strong-encryption"
    if info.compress_type in READ_BY_WINDOWS:
        return None
    return "method %d" % info.compress_type


def raw_entry(archive_path, info):
    """The compressed bytes of an entry as stored in the zip."""
    with open(archive_path, "rb") as f:
        f.seek(info.header_offset)
        header = f.read(30)
        if len(header) < 30 or header[:4] != b"PK\x03\x04":
            raise NotAZip("its entry %s has no local header where the directory points" % info.filename)
        name_length, extra_length = struct.unpack_from("<HH", header, 26)
        f.seek(info.header_offset + 30 + name_length + extra_length)
        data = f.read(info.compress_size)
    if len(data) != info.compress_size:
        raise NotAZip("its entry %s is cut short" % info.filename)
    return data


def zip_of_raw_entries(path, entries):
    """Writes a zip whose entries "0", "1", ... hold the compressed bytes of
    `entries` (ZipInfo, bytes) with their method, CRC and sizes."""
    local, central = b"", b""
    for index, (info, data) in enumerate(entries):
        name = str(index).encode("ascii")
        if info.compress_size >= 0xFFFFFFFF or info.file_size >= 0xFFFFFFFF:
            raise NotAZip("its entry %s is too large to unpack here" % info.filename)
        sizes = (info.CRC, info.compress_size, info.file_size, len(name))
        central += struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, 20, 20, 0, info.compress_type, 0, 0x21,
                               *sizes, 0, 0, 0, 0, 0, len(local)) + name
        local += struct.pack("<IHHHHHIIIHH", 0x04034B50, 20, 0, info.compress_type, 0, 0x21, *sizes, 0) + name + data
    with open(path, "wb") as f:
        f.write(local + central + struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, len(entries), len(entries),
                                              len(central), len(local), 0))


def unpack_with_7zip(archive_path, entries, decoded):
    """Decodes the ZipInfo `entries` with 7-Zip into the folder `decoded`,
    each as its place in `entries` ("0", "1", ...)."""
    if not entries:
        return
    if shutil.which(SEVEN_ZIP) is None:
        raise NotAZip("it has Deflate64 entries, which need 7-Zip (%s, Debian's 7zip package) to unpack"
                      % SEVEN_ZIP)
    os.makedirs(decoded, exist_ok=True)
    plain = os.path.join(decoded, "entries.zip")
    try:
        zip_of_raw_entries(plain, [(info, raw_entry(archive_path, info)) for info in entries])
        out = decoded
        run = subprocess.run([SEVEN_ZIP, "x", "-y", "-bd", "-o" + out, plain], stdout=subprocess.PIPE,
                             stderr=subprocess.STDOUT)
        if run.returncode != 0:
            said = [l.strip() for l in run.stdout.decode("utf-8", "replace").splitlines() if l.startswith("ERROR")]
            # 7-Zip names the entry by the plain name it had there.
            which = re.search(r" : (\d+)$", said[0]) if said else None
            if which and int(which.group(1)) < len(entries):
                raise NotAZip("cannot unpack its entry %s: 7-Zip: %s"
                              % (entries[int(which.group(1))].filename, said[0][:which.start()]))
            raise NotAZip("7-Zip cannot unpack its Deflate64 entries: %s" % (said[0] if said else "exit code %d"
                                                                              % run.returncode))
    finally:
        os.remove(plain)


def looks_like_zip(path):
    """Whether the file begins as a zip does (a local header, or the end
    record of an empty zip), whatever its name."""
    try:
        with open(path, "rb") as f:
            return f.read(4) in (b"PK\x03\x04", b"PK\x05\x06")
    except OSError:
        return False


def why_unreadable(zip_path, error):
    """The sentence for a zip that zipfile cannot open."""
    with open(zip_path, "rb") as f:
        f.seek(0, os.SEEK_END)
        size = f.tell()
        # The end record (22 bytes and a comment of up to 65535) closes every zip.
        f.seek(max(0, size - 22 - 65535))
        tail = f.read()
    end = tail.rfind(b"PK\x05\x06")
    whole = 0 <= end and end + 22 <= len(tail) and end + 22 + int.from_bytes(tail[end + 20:end + 22], "little") <= len(tail)
    if looks_like_zip(zip_path) and not whole:
        return ("it is truncated (%d bytes): it begins as a zip, but the end record that lists its entries is "
                "missing; download or copy it again" % size)
    return "it is not a zip that can be read: %s" % error


def whole_entry(data, info):
    """The bytes of a stored or deflated entry of up to WHOLE_ENTRY_LIMIT,
    decoded from `data` (the zip's bytes) and checked as zipfile checks them
    (local header, name, sizes, CRC), or None when anything is amiss or the
    entry is larger: zipfile then reads it and says what is wrong. Much
    cheaper per entry than zipfile's reader, for zips of many small files."""
    if (info.file_size > WHOLE_ENTRY_LIMIT or info.compress_type not in (STORED, DEFLATED)
            or info.flag_bits & (ENCRYPTED_FLAG | PATCHED_FLAG | STRONG_ENCRYPTION_FLAG)):
        return None
    at = info.header_offset
    if data[at:at + 4] != b"PK\x03\x04" or at + 30 > len(data):
        return None
    flags = struct.unpack_from("<H", data, at + 6)[0]
    name_length, extra_length = struct.unpack_from("<HH", data, at + 26)
    raw_name = data[at + 30:at + 30 + name_length]
    try:
        local_name = raw_name.decode("utf-8" if flags & UTF8_FLAG else "cp437")
    except UnicodeDecodeError:
        return None
    start = at + 30 + name_length + extra_length
    if local_name != info.orig_filename or start + info.compress_size > len(data):
        return None
    stored = data[start:start + info.compress_size]
    try:
        content = stored if info.compress_type == STORED else zlib.decompress(stored, -15)
    except zlib.error:
        return None
    if len(content) != info.file_size or zlib.crc32(content) != info.CRC:
        return None
    return content


def zip_bytes(file):
    """The bytes of the open zip `file`, mapped (read-only), as a context."""
    if os.fstat(file.fileno()).st_size == 0:
        return contextlib.nullcontext(b"")
    return mmap.mmap(file.fileno(), 0, access=mmap.ACCESS_READ)


def check_entry(archive, data, info):
    """Reads the stored or deflated entry `info` through, as the unpacker
    writes it: zipfile raises what is wrong with it."""
    if whole_entry(data, info) is None:
        with archive.open(info) as source:
            while source.read(COPY_CHUNK):
                pass


def check_entries(archive, data, infos):
    """check_entry for each of `infos`, in their order: NotAZip names the
    first that is amiss."""
    for info in infos:
        try:
            check_entry(archive, data, info)
        except (OSError, RuntimeError, zipfile.BadZipFile, NotImplementedError) as e:
            raise NotAZip("cannot unpack its entry %s: %s" % (info.filename, e))


def check_zip_entries(zip_path, infos):
    """The check of the entries read_zip left `unchecked`, which a caller
    runs while the checker reads the view: the bytes are most of a zip's
    reading. Raises NotAZip."""
    try:
        archive = zipfile.ZipFile(zip_path)
    except (OSError, zipfile.BadZipFile, zipfile.LargeZipFile) as e:
        raise NotAZip(why_unreadable(zip_path, e))
    with archive, open(zip_path, "rb") as raw, zip_bytes(raw) as data:
        check_entries(archive, data, infos)


class ZipEntry(Entry):
    """A file of the zip's tree: its entry, or the file 7-Zip decoded it into."""

    def __init__(self, name, info, decoded=None):
        super().__init__(name, False, info.file_size)
        self.info = info
        self.decoded = decoded


class ZipBytes:
    """The zip's entries decoded for the view, as an image's bytes are read
    for a disc's: the last few entries read are kept, since a file is read
    in several calls; one larger than WHOLE_ENTRY_LIMIT is streamed."""

    def __init__(self, path):
        self.path = path
        self.file = open(path, "rb")
        self.size = os.fstat(self.file.fileno()).st_size
        self.archive = zipfile.ZipFile(self.file)
        self.data = zip_bytes(self.file)
        self.kept = {}      # entry -> its bytes, oldest first
        self.streams = {}   # entry -> (zipfile's reader, its place)

    def close(self):
        for stream, _ in self.streams.values():
            stream.close()
        self.archive.close()
        if isinstance(self.data, mmap.mmap):
            self.data.close()
        self.file.close()

    def contents(self, entry, offset, size):
        """`size` bytes of `entry` from `offset` on."""
        if entry.decoded is not None:
            with open(entry.decoded, "rb") as f:
                f.seek(offset)
                return f.read(size)
        if entry.size > WHOLE_ENTRY_LIMIT:
            return self.streamed(entry, offset, size)
        content = self.kept.pop(entry, None)
        if content is None:
            content = whole_entry(self.data, entry.info)
            if content is None:
                content = self.archive.read(entry.info)
            if len(self.kept) >= KEPT_ENTRIES:
                del self.kept[next(iter(self.kept))]
        self.kept[entry] = content
        return content[offset:offset + size]

    def streamed(self, entry, offset, size):
        stream, at = self.streams.pop(entry, (None, 0))
        if stream is None or offset < at:
            if stream is not None:
                stream.close()
            stream, at = self.archive.open(entry.info), 0
        while at < offset:
            at += len(stream.read(min(COPY_CHUNK, offset - at)))
        content = stream.read(size)
        if len(self.streams) >= KEPT_ENTRIES:
            self.streams.pop(next(iter(self.streams)))[0].close()
        self.streams[entry] = (stream, at + len(content))
        return content


def without_collection(function):
    """`function` run with Python's cycle collector paused: the tens of
    thousands of entries it makes are no garbage, and each collection walked
    all those made so far (the cost grew with the square of the entries)."""
    @functools.wraps(function)
    def run(*args, **options):
        was = gc.isenabled()
        gc.disable()
        try:
            return function(*args, **options)
        finally:
            if was:
                gc.enable()
    return run


@without_collection
def read_zip(zip_path, decoded, check=True, unchecked=None):
    """The tree of folders and files Windows' unpacker writes of `zip_path`,
    as the root Entry, and the findings lines; with `check`, every entry's
    bytes are checked and the Deflate64 ones decoded into the folder
    `decoded` (the view, which finds them there, reads the zip without
    `check`). With a list `unchecked`, the entries whose bytes are still to
    be checked (check_zip_entries) are appended to it instead. Raises
    NotAZip."""
    try:
        archive = zipfile.ZipFile(zip_path)
    except (OSError, zipfile.BadZipFile, zipfile.LargeZipFile) as e:
        raise NotAZip(why_unreadable(zip_path, e))
    lines, written, folders, deflate64 = [], [], set(), []
    # Windows' file systems are case-blind: an entry whose path is one path
    # there with one the zip named before is that one (path's key -> entry).
    root = Entry("", True)
    made = {"": root}

    def place(parts, info, directory, decoded_file):
        """Makes the entry at `parts` with the folders above it, unless the zip
        named it before."""
        folder, key = root, ""
        for n in range(1, len(parts) + 1):
            key = key + "/" + same_name_key(parts[n - 1]) if key else same_name_key(parts[0])
            entry = made.get(key)
            if entry is None:
                if n < len(parts) or directory:
                    entry = Entry(parts[n - 1], True)
                else:
                    entry = ZipEntry(parts[-1], info, decoded_file)
                folder.children.append(entry)
                made[key] = entry
            elif entry.is_dir != (n < len(parts) or directory):
                raise NotAZip("cannot unpack its entry %s: %s is a %s" % (info.filename, "/".join(parts[:n]),
                                                                        "folder" if entry.is_dir else "file"))
            folder = entry
        return folder

    with archive, open(zip_path, "rb") as raw, zip_bytes(raw) as data:
        for info in archive.infolist():
            name = info.filename.replace("\\", "/")
            why = climbs(name)
            if why:
                # Its name as stored: it is no path below the top.
                lines.append(("zip-left-out", info.filename, why))
                continue
            parts = [p for p in name.split("/") if p not in ("", ".")]
            if not parts:
                continue
            relative = "/".join(parts)
            if not info.flag_bits & UTF8_FLAG:
                lines.append(("zip-code-page-name", relative.replace("/", "\\"), ""))
            directory = info.is_dir() or name.endswith("/")
            left_out = None if directory else refused_why(info) or ("password" if info.flag_bits & ENCRYPTED_FLAG
                                                                        else None)
            if left_out:
                lines.append(("zip-left-out", relative.replace("/", "\\"), left_out))
                continue
            decoded_file = None
            if not directory and info.compress_type == DEFLATE64:
                decoded_file = os.path.join(decoded, str(len(deflate64)))
                deflate64.append(info)
            place(parts, info, directory, decoded_file)
            if directory:
                folders.add(relative)
            elif check:
                try:
                    target_of_link = link_target(archive, info)
                    if target_of_link is not None:
                        lines.append(("zip-link", relative.replace("/", "\\"), target_of_link))
                except (OSError, RuntimeError, zipfile.BadZipFile, NotImplementedError) as e:
                    # An entry before this one that is amiss is the one Extract All stops at.
                    check_entries(archive, data, unchecked or [])
                    raise NotAZip("cannot unpack its entry %s: %s" % (info.filename, e))
                if info.compress_type != DEFLATE64:
                    if unchecked is None:
                        check_entries(archive, data, [info])
                    else:
                        unchecked.append(info)
            written.append(relative)
    if check:
        unpack_with_7zip(zip_path, deflate64, decoded)
    lines += entry_lines(written, folders)

    # The zip's top, as Extract All unpacks it: a package one folder down is the checker's to find.
    stem = os.path.basename(zip_path)
    stem = stem[:-4] if stem.lower().endswith(".zip") else stem
    lines.append(("unpack-root", "\\".join([DOWNLOADS, stem]),
                  "where Windows' unpacker puts it by default (Extract All in the Downloads folder of a user "
                  "whose name has 20 characters)"))
    lines.append(("medium-kind", "", "zip"))
    return root, lines


def main():
    parser = argparse.ArgumentParser(prog="zip_download", description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("zip", metavar="ZIP")
    parser.add_argument("mountpoint", metavar="MOUNTPOINT")
    parser.add_argument("decoded", metavar="DECODED")
    args = parser.parse_args()
    try:
        root, _ = read_zip(args.zip, args.decoded, check=False)
        opened = ZipBytes(args.zip)
    except (NotAZip, OSError) as e:
        print("zip_download: %s: %s" % (args.zip, e), file=sys.stderr)
        return 2
    serve_view(opened, root, args.mountpoint, "zip-download")
    opened.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
