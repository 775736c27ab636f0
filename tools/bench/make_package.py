"""make_package() lays out a driver package for the launcher: ROOT/Setup.exe and
ROOT/WIN32/<folder>/ with a DRVINFO.INI and an empty Install.exe in each language folder.

COUNT folders: the first are the catalogue's language folders (English first), the
rest, past 27, are folders with other names, which the launcher lists as English.

make_large_package() lays out a package of many small files instead, for the
kit's benchmark.
"""
import os
import re
import shutil
import zipfile

# The launcher's catalogue source, which holds its folder names once.
CATALOGUE_SOURCE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                                "Autorun", "catalogue", "LanguageCatalogue.cpp")


def zip_tree(tree, path):
    """A zip of `tree` as zip -r makes one: folders and files, deflated."""
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as archive:
        for folder, folders, names in os.walk(tree):
            folders.sort()
            for name in sorted(folders) + sorted(names):
                full = os.path.join(folder, name)
                archive.write(full, os.path.relpath(full, tree))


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


LARGE_LANGUAGES = 25      # language folders on each of the two platforms
FILES_PER_FOLDER = 25     # the driver files' subfolders hold this many each


def make_large_package(root, files, setup_exe, installer):
    """ROOT/Setup.exe and WIN32 and WIN64, each with 25 language folders that
    hold a DRVINFO.INI, `installer` as Install.exe, and together `files`
    small driver files in subfolders of 25 (50,000 files: 52,153 entries)."""
    if os.path.isdir(root):
        shutil.rmtree(root)
    per_language = files // (2 * LARGE_LANGUAGES)
    for platform in ("WIN32", "WIN64"):
        for name in FOLDER_NAMES[:LARGE_LANGUAGES]:
            folder = os.path.join(root, platform, name)
            os.makedirs(folder)
            shutil.copy(installer, os.path.join(folder, "Install.exe"))
            with open(os.path.join(folder, "DRVINFO.INI"), "w", newline="\r\n") as ini:
                ini.write("[MODELINFO]\nMODELTITLE=Model X100 Driver Setup\n")
            for i in range(per_language):
                drivers = os.path.join(folder, "Drivers%03d" % (i // FILES_PER_FOLDER))
                if i % FILES_PER_FOLDER == 0:
                    os.mkdir(drivers)
                with open(os.path.join(drivers, "file%05d.inf" % i), "w", newline="\r\n") as f:
                    f.write("; driver file %d of %s\n" % (i, name))
    shutil.copy(setup_exe, os.path.join(root, "Setup.exe"))

