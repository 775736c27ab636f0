#!/usr/bin/env python3
"""The preview's judgement of a tile, on facts: what the probe read off a
dialog against a package checker's report, and how the list items are read
from the probe's report."""
import os
import tempfile
import unittest

from kit.preview.preview import (launcher_name, package_platforms, plan_tiles, preselected_name, tile_differences,  # noqa: E402
                     tile_windows_notes)

ENGLISH, GERMAN, JAPANESE = 156, 159, 163


def report(system_class=1, language=ENGLISH, items=(ENGLISH, GERMAN, JAPANESE), caption="Model X Setup", here=None):
    """A checker report of two platforms; the platform of system_class holds
    items. caption: the caption on Windows; here: the one on the system the
    checker ran on, where that differs."""
    names = {ENGLISH: "English", GERMAN: "German", JAPANESE: "Japanese"}
    platform = {"items": [{"code": c, "name": names[c]} for c in items], "caption": caption,
                "captions": {"this_system": caption if here is None else here},
                "preselection": [{"system": s, "selects": (s if s in items else ENGLISH) if items else None}
                                 for s in range(151, 178)]}
    empty = {"items": [], "caption": None, "captions": {"this_system": None}, "preselection": [{"system": s, "selects": None} for s in range(151, 178)]}
    platforms = [platform, empty] if system_class == 1 else [empty, platform]
    return {"exit_code": 0, "stderr": "",
            "report": {"system": {"class": system_class, "language": language}, "platforms": platforms}}


def watched(items, selection, caption="Model X Setup"):
    """What the probe reads off a dialog: items (code, text) in list order."""
    return {"found": True, "items": [{"text": text, "data": code} for code, text in items], "selection": selection,
            "caption": caption}


# Shown in the dialog's order: sorted by display name in the interface language.
GERMAN_LIST = [(ENGLISH, "Englisch"), (JAPANESE, "Japanisch"), (GERMAN, "Deutsch")]


class TileDifferences(unittest.TestCase):
    def test_cases(self):
        cases = [
            ("as predicted, in the list's own order", 1, report(), watched(GERMAN_LIST, 0), []),
            ("German system preselects German", 1, report(language=GERMAN), watched(GERMAN_LIST, 2), []),
            ("an item the checker does not predict", 1, report(items=(ENGLISH, GERMAN)), watched(GERMAN_LIST, 0),
             ["checker predicts items [156, 159], the launcher showed [156, 159, 163]"]),
            ("an item twice is not the item once", 1, report(items=(ENGLISH, ENGLISH, GERMAN)),
             watched(GERMAN_LIST, 0), ["checker predicts items [156, 156, 159], the launcher showed [156, 159, 163]"]),
            ("a caption read in another code page", 1, report(caption="Drücker"),
             watched(GERMAN_LIST, 0, caption="DrÃ¼cker"),
             ["checker predicts caption 'Drücker', the launcher showed 'DrÃ¼cker'"]),
            ("another preselection", 1, report(language=GERMAN), watched(GERMAN_LIST, 0),
             ["checker predicts preselection [159] on a system of language 159, the launcher selected 156"]),
            ("no selection where one is predicted", 1, report(), watched(GERMAN_LIST, -1),
             ["checker predicts preselection [156] on a system of language 156, the launcher selected None"]),
            ("an empty list keeps the template's caption", 2, report(system_class=2, items=(), caption=None),
             watched([], -1, caption="Dialog"), []),
            ("the tile's platform is not the checker's", 2, report(system_class=1), watched(GERMAN_LIST, 0),
             ["checker ran on a system of class 1, the tile is of class 2"]),
            ("no dialog", 1, report(), {"found": False, "error": "nowindow"}, ["no dialog appeared (nowindow)"]),
            ("the probe ended without a report", 1, report(), {}, ["no dialog appeared (the probe ended)"]),
            ("the checker failed", 1, {"exit_code": 2, "report": None, "stderr": "cannot read the package root\n"},
             watched(GERMAN_LIST, 0), ["checker: exit code 2, no JSON report (cannot read the package root)"]),
        ]
        for name, platform_class, checked, facts, want in cases:
            with self.subTest(name):
                self.assertEqual(tile_differences(platform_class, checked, facts), want)


class WindowsShowsOtherwise(unittest.TestCase):
    """The picture is what the system the checker ran on shows (Wine); where
    the checker's caption for Windows is another, the tile says so."""

    def test_cases(self):
        cases = [
            ("the same caption on Windows", report(), []),
            ("a title Windows does not find", report(caption="", here="Model X Setup"),
             ['on Windows the caption is "", not "Model X Setup"']),
            ("a disc's record order", report(caption="Model (Spanish)", here="Model (S_Chinese)"),
             ['on Windows the caption is "Model (Spanish)", not "Model (S_Chinese)"']),
            ("no report", {"exit_code": 2, "report": None, "stderr": ""}, []),
        ]
        for name, checked, want in cases:
            with self.subTest(name):
                self.assertEqual(tile_windows_notes(checked), want)

    def test_the_picture_is_held_to_this_system(self):
        checked = report(caption="", here="Model X Setup")
        self.assertEqual(tile_differences(1, checked, watched(GERMAN_LIST, 0)), [])
        self.assertEqual(tile_differences(1, checked, watched(GERMAN_LIST, 0, caption="")),
                         ["checker predicts caption 'Model X Setup', the launcher showed ''"])


class ProbeReport(unittest.TestCase):
    def test_preselected_item_named_in_english(self):
        self.assertEqual(preselected_name(report(), watched(GERMAN_LIST, 2)), "German")
        self.assertEqual(preselected_name(report(), watched(GERMAN_LIST, -1)), "(none)")
        # Without a report the label falls back to the text the dialog shows.
        self.assertEqual(preselected_name({"report": None}, watched(GERMAN_LIST, 1)), "Japanisch")


class Plan(unittest.TestCase):
    def test_one_tile_per_language_and_one_dropped_per_platform(self):
        languages = [(1031, "de_DE.UTF-8", "wide", "", ""), (1041, "ja_JP.UTF-8", "narrow", "", "")]
        tiles = plan_tiles([("WIN32", 1, "win32"), ("WIN64", 2, "win64")], languages)
        self.assertEqual([(t[0], t[4], t[5]) for t in tiles], [
            ("WIN32", "de_DE.UTF-8", False), ("WIN32", "ja_JP.UTF-8", False), ("WIN32", "en_US.UTF-8", True),
            ("WIN64", "de_DE.UTF-8", False), ("WIN64", "ja_JP.UTF-8", False), ("WIN64", "en_US.UTF-8", True)])
        self.assertEqual({t[2] for t in tiles if t[0] == "WIN64"}, {"win64"})

    def test_launcher_found_in_any_case_and_only_as_a_file(self):
        with tempfile.TemporaryDirectory() as root:
            self.assertIsNone(launcher_name(root))
            os.mkdir(os.path.join(root, "setup.exe"))
            self.assertIsNone(launcher_name(root))
            # A disc's ISO 9660 names are upper case.
            open(os.path.join(root, "SETUP.EXE"), "w").close()
            self.assertEqual(launcher_name(root), "SETUP.EXE")

    def test_platform_folders_in_any_case_and_only_folders(self):
        with tempfile.TemporaryDirectory() as root:
            os.mkdir(os.path.join(root, "win32"))
            open(os.path.join(root, "WIN64"), "w").close()
            self.assertEqual(package_platforms(root), [("WIN32", 1, "win32")])
            os.remove(os.path.join(root, "WIN64"))
            os.mkdir(os.path.join(root, "Win64"))
            self.assertEqual(package_platforms(root), [("WIN32", 1, "win32"), ("WIN64", 2, "win64")])


if __name__ == "__main__":
    unittest.main()
