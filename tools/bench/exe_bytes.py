#!/usr/bin/python3
"""Where the bytes of a Windows executable go: its sections as stored in the file,
and its resources by type (count, data bytes, bytes per resource language).

It reads the image with Debian's python3-pefile, which /usr/bin/python3 sees.
"""
import argparse
import sys

import pefile

RESOURCE_TYPES = {1: "RT_CURSOR", 2: "RT_BITMAP", 3: "RT_ICON", 4: "RT_MENU", 5: "RT_DIALOG",
                  6: "RT_STRING", 11: "RT_MESSAGETABLE", 14: "RT_GROUP_ICON",
                  16: "RT_VERSION", 24: "RT_MANIFEST"}


def read_sections(image, size):
    """(bytes before the first section's data, [(name, used, stored), ...])."""
    sections = [(s.Name.rstrip(b"\0").decode(), s.Misc_VirtualSize, s.SizeOfRawData, s.PointerToRawData)
                for s in image.sections]
    headers = min(s[3] for s in sections if s[2]) if sections else size
    return headers, [s[:3] for s in sections]


def walk_resources(image):
    """Yields (type, language, size) for each resource of the image."""
    for kind in getattr(image, "DIRECTORY_ENTRY_RESOURCE", None) and image.DIRECTORY_ENTRY_RESOURCE.entries or []:
        for name in kind.directory.entries:
            for language in name.directory.entries:
                # A language entry's id is the full LANGID, as the resource table holds it.
                yield kind.id, language.id, language.data.struct.Size


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("program", metavar="PROGRAM.exe")
    path = parser.parse_args().program
    with open(path, "rb") as f:
        data = f.read()
    image = pefile.PE(data=data)
    headers, sections = read_sections(image, len(data))
    print("%s: %d bytes" % (path, len(data)))
    print("  %-10s %6d bytes" % ("headers", headers))
    for name, vsize, raw_size in sections:
        if raw_size:
            print("  %-10s %6d bytes in the file (%d used)" % (name, raw_size, min(vsize, raw_size)))
    rsrc = [s for s in sections if s[0] == ".rsrc"]
    if not rsrc:
        return 0
    vsize = rsrc[0][1]
    totals = {}
    for type_id, lang, size in walk_resources(image):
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
