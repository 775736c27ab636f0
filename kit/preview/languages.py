"""The launcher's resource languages as the kit reads them, from the kit's
languages.tsv (in a checkout a link to Autorun/res/languages.tsv, in a release
bundle a copy of it)."""
import os

_KIT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
RESOURCE_TABLE = os.path.join(_KIT, "languages.tsv")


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
