#!/usr/bin/env python3
"""Lays out a driver package for the launcher: ROOT/Setup.exe and ROOT/WIN32/<folder>/
with a DRVINFO.INI and an empty Install.exe in each language folder.

Usage: make_package.py ROOT COUNT SETUP_EXE

COUNT folders: the first are the catalogue's language folders (English first), the
rest, past 27, are folders with other names, which the launcher lists as English.
"""
import os
import re
import shutil
import sys

# The launcher's catalogue source, which holds its folder names once.
CATALOGUE_SOURCE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                                "Autorun", "catalogue", "LanguageCatalogue.cpp")


def catalogue_folder_names(path=CATALOGUE_SOURCE):
    """The catalogue's folder names in code order (index 0 is code 151)."""
    with open(path, encoding="utf-8") as source:
        text = source.read()
    block = re.search(r"kFolderNames\[\]\s*=\s*\{(.*?)\};", text, re.S)
    if not block:
        raise ValueError("no folder name table in %s" % path)
    return re.findall(r'L"([^"]*)"', block.group(1))

# English first, then the catalogue's other folders in code order.
FOLDER_NAMES = ["English"] + [n for n in catalogue_folder_names() if n != "English"]


def folder_names(count):
    names = FOLDER_NAMES[:count]
    names += ["Driver%04d" % i for i in range(count - len(names))]
    return names


def make_package(root, count, setup_exe):
    platform = os.path.join(root, "WIN32")
    if os.path.isdir(root):
        shutil.rmtree(root)
    os.makedirs(platform)
    shutil.copy(setup_exe, os.path.join(root, "Setup.exe"))
    for name in folder_names(count):
        folder = os.path.join(platform, name)
        os.mkdir(folder)
        with open(os.path.join(folder, "DRVINFO.INI"), "w", newline="\r\n") as ini:
            ini.write("[MODELINFO]\nMODELTITLE=Model X100 Driver Setup\n")
        open(os.path.join(folder, "Install.exe"), "wb").close()


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    make_package(sys.argv[1], int(sys.argv[2]), sys.argv[3])
