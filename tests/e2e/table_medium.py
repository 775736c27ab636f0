"""The launcher on a medium that counts what it opens: every folder has a
description file, and only the last listed folder's is read, once, for the
caption."""

from tests.lib.scenario_runner import LAST_LISTED_TITLE, language_folder as lang, medium, package, scenario

ENGLISH, FRENCH, GERMAN, JAPANESE = 156, 158, 159, 163
GERMAN_SYSTEM = {"LANG": "de_DE.UTF-8", "LC_MESSAGES": "en_US.UTF-8"}


def titled(platform, *folders):
    return package(*[lang(platform, f, "Title %s %s" % (platform, f)) for f in folders])


SCENARIOS = [
    scenario("medium.one_description_file_read", "medium",
             titled("WIN32", "English", "German", "French", "Japanese", "Common"),
             medium=medium(), env=GERMAN_SYSTEM, opens={"DRVINFO.INI": 1},
             caption=LAST_LISTED_TITLE,
             items=[("English", ENGLISH), ("English", ENGLISH), ("French", FRENCH), ("German", GERMAN),
                    ("Japanese", JAPANESE)],
             selected=GERMAN, started="Win32\\German"),
    # Listed below WIN64, read below WIN32: still one file.
    scenario("medium.one_description_file_read_on_64_bit", "medium",
             package(titled("WIN32", "English", "German", "French"), titled("WIN64", "English", "German", "French")),
             prefix="win64", medium=medium(), opens={"DRVINFO.INI": 1},
             caption=LAST_LISTED_TITLE, listing="WIN64",
             items=[("English", ENGLISH), ("French", FRENCH), ("German", GERMAN)],
             selected=ENGLISH, started="Win64\\English"),
]
