#!/usr/bin/python3
"""The order in which a mounted medium lists a package's platform folders, as
Linux reads it, for the checker's medium findings file.

  /usr/bin/python3 -m kit.medium.folder_listing PACKAGE_ROOT

prints the `listing` line and a `listed` line for each folder in WIN32 and
WIN64 in the order the file system hands them (readdir's order, which on a FAT
drive mounted by fusefat or the kernel is the order written). Wine 8 hands a
Windows program every folder sorted by name, so the checker under Wine learns
the medium's own order from these lines. On a file system whose listing is no
medium's order for Windows (ext4, tmpfs, NTFS through ntfs-3g, which Windows
lists by name anyway), it prints nothing and says on stderr that the order
written is not known there. Exit code 0, or 2 when the root cannot be listed.
"""

import argparse
import os
import sys

from kit.medium.disc_image import format_lines


# File systems (as /proc/self/mounts names them) whose listing is the order
# Windows lists that medium in: FAT and exFAT as written, UDF as written,
# ISO 9660 by its records' names.
MEDIUM_ORDER = {"vfat": "written", "msdos": "written", "fuse.fusefat": "written", "exfat": "written",
                "fuse.exfat": "written", "udf": "written", "iso9660": "by-name"}


def file_system_of(path):
    """The type of the file system `path` lies on, by the mount table's
    longest mount point above it."""
    path = os.path.realpath(path)
    best, kind = "", None
    with open("/proc/self/mounts", encoding="utf-8", errors="replace") as f:
        for line in f:
            fields = line.split()
            if len(fields) < 3:
                continue
            point = fields[1].replace("\\040", " ")
            if (path == point or path.startswith(point.rstrip("/") + "/")) and len(point) >= len(best):
                best, kind = point, fields[2]
    return kind


def listing_lines(root, order="written"):
    """The lines for the package at `root`, in the file system's own order."""
    lines = [("listing", "", order)]
    for folder in os.listdir(root):
        path = os.path.join(root, folder)
        if folder.upper() in ("WIN32", "WIN64") and os.path.isdir(path):
            lines += [("listed", folder, name) for name in os.listdir(path) if os.path.isdir(os.path.join(path, name))]
    return lines


def main():
    parser = argparse.ArgumentParser(prog="folder_listing", description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("root", metavar="PACKAGE_ROOT")
    root = parser.parse_args().root
    kind = file_system_of(root)
    if kind not in MEDIUM_ORDER:
        print("check-package: --as-written: %s is on %s, which lists in no order a Windows medium has; the order "
              "written is not known here (check the stick itself, mounted, or its image)" % (root, kind),
              file=sys.stderr)
        return 0
    try:
        lines = listing_lines(root, MEDIUM_ORDER[kind])
    except OSError as e:
        print("folder_listing: %s: %s" % (root, e.strerror), file=sys.stderr)
        return 2
    sys.stdout.write(format_lines(lines))
    return 0


if __name__ == "__main__":
    sys.exit(main())
