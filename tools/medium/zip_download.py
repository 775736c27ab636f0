"""A downloaded zip as Windows' own unpacker (Extract All) treats it.

unpack() writes the entries into a fresh folder and returns where the package
root is inside it, with the lines of the checker's medium findings file: each
entry that climbs out of the folder (it is never written), names that differ
only in case, names stored without the UTF-8 flag, and the root the unpacker
puts the package at by default.
"""

import os
import re
import shutil
import zipfile

# Extract All proposes a folder named after the zip beside it, in the
# user's Downloads folder; a Windows user name has up to 20 characters.
USER_NAME = "a_user_name_20_chars"
DOWNLOADS = "C:\\Users\\%s\\Downloads" % USER_NAME
UTF8_FLAG = 0x800
COPY_CHUNK = 1 << 20


class NotAZip(Exception):
    """The file cannot be unpacked as a zip; the text says why."""


def windows_fold(name):
    """A name as Windows compares names: its UTF-16 code units upper-cased one
    by one (a letter whose upper case is longer stays)."""
    return "".join(c.upper() if len(c.upper()) == 1 else c for c in name)


def climbs(name):
    """Why an entry name (with "/" for both separators) leaves the folder it is
    unpacked into, or None."""
    if name.startswith("/"):
        return "an absolute path"
    if re.match(r"^[A-Za-z]:", name):
        return "a drive letter"
    if ".." in name.split("/"):
        return "a \"..\" part"
    return None


def case_twin_lines(paths, folders):
    """A finding for every group of entry paths (folders included) that differ
    only in case; `paths` in the zip's order, `folders` those that are folders."""
    every, seen = [], set()
    for path in paths:
        parts = path.split("/")
        for n in range(1, len(parts) + 1):
            prefix = "/".join(parts[:n])
            if prefix not in seen:
                seen.add(prefix)
                every.append(prefix)
    groups = {}
    for path in every:
        parent, _, name = path.rpartition("/")
        groups.setdefault((windows_fold(parent), windows_fold(name)), []).append(path)
    lines = []
    for key in sorted(groups):
        # Twins below twin folders are the folders' problem, named once.
        names = []
        for p in groups[key]:
            if p.rpartition("/")[2] not in names:
                names.append(p.rpartition("/")[2])
        if len(names) < 2:
            continue
        quoted = " and ".join('"%s"' % n for n in names)
        first = groups[key][0]
        where = first.rpartition("/")[0].replace("/", "\\") or "the zip's top"
        is_folder = first in folders or any(p.startswith(first + "/") for p in paths)
        if is_folder:
            what = ("Windows' unpacker merges them into one folder, \"%s\" (the name the zip gives first), with the "
                    "files of all of them, and asks which to keep where two hold a file of one name; name them "
                    "alike, or remove all but one" % names[0])
        else:
            what = ("Windows' unpacker keeps only one of them (it asks whether to replace the first), so what users "
                    "get depends on the answer; rename or remove all but one")
        lines.append(("zip-case-twins", first.replace("/", "\\"),
                      "The zip holds %s in %s, which differ only in letter case: %s." % (quoted, where, what)))
    return lines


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


def unpack(zip_path, folder):
    """Unpacks `zip_path` into the empty folder `folder`; returns (package root,
    findings lines). Raises NotAZip."""
    try:
        archive = zipfile.ZipFile(zip_path)
    except (OSError, zipfile.BadZipFile, zipfile.LargeZipFile) as e:
        raise NotAZip(why_unreadable(zip_path, e))
    lines, written, folders = [], [], set()
    # Windows' file systems are case-blind: a folder the zip names in another
    # case is the one already made (its folded path -> the path made).
    made = {}
    with archive:
        for info in archive.infolist():
            name = info.filename.replace("\\", "/")
            why = climbs(name)
            if why:
                lines.append(("zip-entry-climbs", "",
                              "The zip entry \"%s\" names a place outside the folder it is unpacked into (%s): it "
                              "was not unpacked, and an unpacker that writes it puts a file outside the package; "
                              "remove it from the zip." % (info.filename, why)))
                continue
            parts = [p for p in name.split("/") if p not in ("", ".")]
            if not parts:
                continue
            relative = "/".join(parts)
            if not info.flag_bits & UTF8_FLAG and any(ord(c) >= 0x80 for c in info.filename):
                lines.append(("zip-name-not-utf8", relative.replace("/", "\\"),
                              "The zip stores the name \"%s\" without the UTF-8 flag: Windows' unpacker reads it in "
                              "the system's OEM code page, so it reads as here (code page 437, an English Windows) "
                              "only where that code page is 437; store the names as UTF-8 (the flag is set by "
                              "Python's zipfile, 7-Zip and `zip` on a UTF-8 system)." % relative))
            for n in range(1, len(parts) + 1):
                key = windows_fold("/".join(parts[:n]))
                made.setdefault(key, "/".join(parts[:n]))
                parts[:n] = made[key].split("/")
            target = os.path.join(folder, *parts)
            if os.path.commonpath([os.path.realpath(target), os.path.realpath(folder)]) != os.path.realpath(folder):
                raise NotAZip("the entry %s would be written outside %s" % (info.filename, folder))
            try:
                if info.is_dir() or name.endswith("/"):
                    folders.add(relative)
                    os.makedirs(target, exist_ok=True)
                else:
                    os.makedirs(os.path.dirname(target), exist_ok=True)
                    with archive.open(info) as source, open(target, "wb") as out:
                        shutil.copyfileobj(source, out, COPY_CHUNK)
            except (OSError, RuntimeError, zipfile.BadZipFile, NotImplementedError) as e:
                raise NotAZip("cannot unpack its entry %s: %s" % (info.filename, e))
            written.append(relative)
    lines += case_twin_lines(written, folders)

    # A zip of one folder that holds the package unpacks to that folder.
    root, inside = folder, []
    top = os.listdir(folder)
    platform = [n for n in top if n.upper() in ("WIN32", "WIN64", "SETUP.EXE")]
    if not platform and len(top) == 1 and os.path.isdir(os.path.join(folder, top[0])):
        root, inside = os.path.join(folder, top[0]), [top[0]]
    stem = os.path.basename(zip_path)
    stem = stem[:-4] if stem.lower().endswith(".zip") else stem
    unpack_root = "\\".join([DOWNLOADS, stem] + inside)
    lines.append(("unpack-root", unpack_root,
                  "where Windows' unpacker puts it by default (Extract All in the Downloads folder of a user "
                  "whose name has 20 characters)"))
    return root, lines
