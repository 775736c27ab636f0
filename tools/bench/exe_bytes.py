#!/usr/bin/env python3
"""Where the bytes of a Windows executable go: its sections as stored in the file,
and its resources by type (count, data bytes, bytes per resource language).

Usage: exe_bytes.py PROGRAM.exe
"""
import struct
import sys

RESOURCE_TYPES = {1: "RT_CURSOR", 2: "RT_BITMAP", 3: "RT_ICON", 4: "RT_MENU", 5: "RT_DIALOG",
                  6: "RT_STRING", 11: "RT_MESSAGETABLE", 14: "RT_GROUP_ICON",
                  16: "RT_VERSION", 24: "RT_MANIFEST"}


def read_sections(data):
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    count = struct.unpack_from("<H", data, pe + 6)[0]
    optional_size = struct.unpack_from("<H", data, pe + 20)[0]
    table = pe + 24 + optional_size
    sections = []
    for i in range(count):
        name, vsize, vaddr, raw_size, raw_offset = struct.unpack_from("<8sIIII", data, table + 40 * i)
        sections.append((name.rstrip(b"\0").decode(), vsize, vaddr, raw_size, raw_offset))
    headers = min(s[4] for s in sections if s[3]) if sections else len(data)
    return headers, sections


def walk_resources(data, base, vaddr):
    """Yields (type, language, size) for each resource of the .rsrc section at base."""
    def entries(offset):
        named, ids = struct.unpack_from("<HH", data, base + offset + 12)
        for i in range(named + ids):
            name, target = struct.unpack_from("<II", data, base + offset + 16 + 8 * i)
            yield name, target

    for type_id, type_dir in entries(0):
        for _name, name_dir in entries(type_dir & 0x7FFFFFFF):
            for lang, leaf in entries(name_dir & 0x7FFFFFFF):
                rva, size = struct.unpack_from("<II", data, base + leaf)
                yield type_id, lang, size


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    data = open(sys.argv[1], "rb").read()
    headers, sections = read_sections(data)
    print("%s: %d bytes" % (sys.argv[1], len(data)))
    print("  %-10s %6d bytes" % ("headers", headers))
    for name, vsize, vaddr, raw_size, raw_offset in sections:
        if raw_size:
            print("  %-10s %6d bytes in the file (%d used)" % (name, raw_size, min(vsize, raw_size)))
    rsrc = [s for s in sections if s[0] == ".rsrc"]
    if not rsrc:
        return 0
    name, vsize, vaddr, raw_size, raw_offset = rsrc[0]
    totals = {}
    for type_id, lang, size in walk_resources(data, raw_offset, vaddr):
        count, total, langs = totals.get(type_id, (0, 0, set()))
        langs.add(lang)
        totals[type_id] = (count + 1, total + size, langs)
    print("  resources in .rsrc (%d bytes used):" % vsize)
    payload = 0
    for type_id, (count, total, langs) in sorted(totals.items()):
        payload += total
        print("    %-14s %3d resources in %2d languages, %6d bytes of data (%d per language)"
              % (RESOURCE_TYPES.get(type_id, str(type_id)), count, len(langs), total, total // len(langs)))
    print("    %-14s %6d bytes (directories, data entries, alignment)" % ("tables", vsize - payload))
    return 0


if __name__ == "__main__":
    sys.exit(main())
