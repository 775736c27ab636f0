"""A downloaded zip as Windows' own unpacker (Extract All) treats it.

unpack() writes the entries into a fresh folder and returns it, the zip's top
(a package one folder down is found there by the checker, as on every
medium), with the lines of the checker's medium findings file, facts the
checker judges the zip by: the entries it wrote (the checker finds those
that differ only in case), those it left out and why (each entry that climbs
out of the folder, those Windows' unpacker refuses or asks a password for),
names stored without the UTF-8 flag, and the folder the unpacker puts the
zip's top at by default.

Windows' unpacker reads stored, deflate and Deflate64 entries. Python's
zipfile reads no Deflate64, so those entries are decoded by Debian's 7-Zip
(`7zz`) from a zip of their compressed bytes under plain names of its own
("0", "1", ...), and each is written where its own name, checked as every
other entry's, puts it.
"""

import contextlib
import mmap
import os
import re
import shutil
import struct
import subprocess
import tempfile
import zipfile
import zlib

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
UNIX_SYSTEM, UNIX_LINK = 3, 0o120000  # zip -y stores a link so: Unix mode S_IFLNK, its target as the entry's bytes

# The compression methods Windows' unpacker reads.
STORED, DEFLATED, DEFLATE64 = 0, 8, 9
READ_BY_WINDOWS = (STORED, DEFLATED, DEFLATE64)
SEVEN_ZIP = "7zz"


class NotAZip(Exception):
    """The file cannot be unpacked as a zip; the text says why."""


def same_name_for_sure(name):
    """A name with its ASCII letters upper-cased: names equal so are one name
    in a Windows folder, whatever else they hold. Whether names that differ in
    other letters are one (the system's upper-case table decides) is the
    checker's to say, from the entries this hands it."""
    if name.isascii():
        return name.upper()
    return "".join(c.upper() if c < "\x80" else c for c in name)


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


def unpack_with_7zip(archive_path, entries):
    """Decodes the (ZipInfo, target path) entries with 7-Zip and moves each to its target."""
    if not entries:
        return
    if shutil.which(SEVEN_ZIP) is None:
        raise NotAZip("it has Deflate64 entries, which need 7-Zip (%s, Debian's 7zip package) to unpack"
                      % SEVEN_ZIP)
    with tempfile.TemporaryDirectory(prefix="deflate64-") as work:
        plain = os.path.join(work, "entries.zip")
        zip_of_raw_entries(plain, [(info, raw_entry(archive_path, info)) for info, _ in entries])
        out = os.path.join(work, "out")
        run = subprocess.run([SEVEN_ZIP, "x", "-y", "-bd", "-o" + out, plain], stdout=subprocess.PIPE,
                             stderr=subprocess.STDOUT)
        if run.returncode != 0:
            said = [l.strip() for l in run.stdout.decode("utf-8", "replace").splitlines() if l.startswith("ERROR")]
            # 7-Zip names the entry by the plain name it had there.
            which = re.search(r" : (\d+)$", said[0]) if said else None
            if which and int(which.group(1)) < len(entries):
                raise NotAZip("cannot unpack its entry %s: 7-Zip: %s"
                              % (entries[int(which.group(1))][0].filename, said[0][:which.start()]))
            raise NotAZip("7-Zip cannot unpack its Deflate64 entries: %s" % (said[0] if said else "exit code %d"
                                                                              % run.returncode))
        for index, (info, target) in enumerate(entries):
            os.makedirs(os.path.dirname(target), exist_ok=True)
            shutil.move(os.path.join(out, str(index)), target)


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


def write_entry(archive, data, info, target):
    """Writes the stored or deflated entry `info` to `target`."""
    content = whole_entry(data, info)
    if content is None:
        with archive.open(info) as source, open(target, "wb") as out:
            shutil.copyfileobj(source, out, COPY_CHUNK)
        return
    descriptor = os.open(target, os.O_WRONLY | os.O_CREAT | os.O_TRUNC | os.O_CLOEXEC, 0o666)
    try:
        view = memoryview(content)
        while view:
            view = view[os.write(descriptor, view):]
    finally:
        os.close(descriptor)


def unpack(zip_path, folder):
    """Unpacks `zip_path` into the empty folder `folder`; returns (`folder`,
    findings lines). Raises NotAZip."""
    try:
        archive = zipfile.ZipFile(zip_path)
    except (OSError, zipfile.BadZipFile, zipfile.LargeZipFile) as e:
        raise NotAZip(why_unreadable(zip_path, e))
    lines, written, folders, deflate64 = [], [], set(), []
    # Windows' file systems are case-blind: a folder the zip names in another
    # case is the one already made (its path with ASCII upper-cased -> the
    # path made); names that differ in other letters are written apart.
    made = {}
    base = os.path.normpath(folder)
    existing = {base}  # the folders made so far

    def make_folder(path):
        if path not in existing:
            os.makedirs(path, exist_ok=True)
            existing.add(path)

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
            keys = same_name_for_sure(relative).split("/")
            parent = "/".join(keys[:-1])
            if parent in made:
                # Its folders are known (made with every folder above them): only its own name is new.
                parts[:-1] = made[parent].split("/")
                made.setdefault("/".join(keys), "/".join(parts))
                parts = made["/".join(keys)].split("/")
            else:
                for n in range(1, len(parts) + 1):
                    key = "/".join(keys[:n])
                    made.setdefault(key, "/".join(parts[:n]))
                    parts[:n] = made[key].split("/")
            target = os.path.join(base, *parts)
            # No part is "..", empty or holds a separator, and nothing here writes a link: the check is of the text.
            if not os.path.normpath(target).startswith(base + os.sep):
                raise NotAZip("the entry %s would be written outside %s" % (info.filename, folder))
            directory = info.is_dir() or name.endswith("/")
            left_out = None if directory else refused_why(info) or ("password" if info.flag_bits & ENCRYPTED_FLAG
                                                                        else None)
            if left_out:
                lines.append(("zip-left-out", relative.replace("/", "\\"), left_out))
                continue
            try:
                if directory:
                    folders.add(relative)
                    make_folder(target)
                elif info.compress_type == DEFLATE64:
                    deflate64.append((info, target))
                else:
                    target_of_link = link_target(archive, info)
                    if target_of_link is not None:
                        lines.append(("zip-link", relative.replace("/", "\\"), target_of_link))
                    make_folder(os.path.dirname(target))
                    write_entry(archive, data, info, target)
            except (OSError, RuntimeError, zipfile.BadZipFile, NotImplementedError) as e:
                raise NotAZip("cannot unpack its entry %s: %s" % (info.filename, e))
            written.append(relative)
    unpack_with_7zip(zip_path, deflate64)
    lines += entry_lines(written, folders)

    # The zip's top, as Extract All unpacks it: a package one folder down is the checker's to find.
    stem = os.path.basename(zip_path)
    stem = stem[:-4] if stem.lower().endswith(".zip") else stem
    lines.append(("unpack-root", "\\".join([DOWNLOADS, stem]),
                  "where Windows' unpacker puts it by default (Extract All in the Downloads folder of a user "
                  "whose name has 20 characters)"))
    lines.append(("medium-kind", "", "zip"))
    return folder, lines
