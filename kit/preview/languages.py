"""The launcher's language tables as the tools read them: the resource
languages from the kit's languages.tsv (in a checkout a link to
Autorun/res/languages.tsv, in a release bundle a copy of it) and the
catalogue's folder names from the launcher's own catalogue source (in a
checkout only)."""
import os
import re

_KIT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
_ROOT = os.path.join(_KIT, "..")
RESOURCE_TABLE = os.path.join(_KIT, "languages.tsv")
CATALOGUE_SOURCE = os.path.join(_ROOT, "Autorun", "catalogue", "LanguageCatalogue.cpp")


def resource_languages(path=RESOURCE_TABLE):
    """(LANGID, locale, layout, prompt, cancel) for each resource language, in
    the table's order."""
    languages = []
    with open(path, encoding="utf-8") as table:
        for line in table:
            if not line.strip() or line.startswith("#"):
                continue
            langid, locale, layout, prompt, cancel = line.rstrip("\n").split("\t")
            languages.append((int(langid), locale, layout, prompt, cancel))
    return languages


def catalogue_folder_names(path=CATALOGUE_SOURCE):
    """The catalogue's folder names in code order (index 0 is code 151)."""
    with open(path, encoding="utf-8") as source:
        text = source.read()
    block = re.search(r"kFolderNames\[\]\s*=\s*\{(.*?)\};", text, re.S)
    if not block:
        raise ValueError("no folder name table in %s" % path)
    return re.findall(r'L"([^"]*)"', block.group(1))
