#!/usr/bin/env python3
"""The guide ships alone in the release bundle: every field of the checker's
JSON report must be named in its table of them, and each of its links must
lead to a heading of its own or to a web address, not to a file of the
repository that the bundle does not hold.

  guide_json_test.py --checker EXE --standin EXE --wine-root DIR --work DIR --guide packages.md
"""

import argparse
import os
import re
import shutil
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
from tests.lib.scenario_runner import language_folder as lang, lay_out_tree, package
from tests.lib import host_tests
from tests.lib.checker_in_wine import json_report, run_checker

# A finding, both platforms and an item of each: every object of the report has its fields.
TREE = package(lang("WIN32", "English", "Model"), lang("WIN32", "german", "Model"), lang("WIN64", "English", "Model"))


def field_names(value, found):
    """Every key of every object in `value`."""
    if isinstance(value, dict):
        for key, inner in value.items():
            found.add(key)
            field_names(inner, found)
    elif isinstance(value, list):
        for inner in value:
            field_names(inner, found)
    return found


def section(guide, heading):
    """The text below `heading` up to the next heading of its level or above."""
    level = heading.split(" ")[0]
    start = guide.index(heading + "\n") + len(heading)
    following = re.search(r"^#{1,%d} " % len(level), guide[start:], re.M)
    return guide[start:start + following.start()] if following else guide[start:]


def slug(heading):
    """The anchor a Markdown renderer gives a heading."""
    text = re.sub(r"[^\w\- ]", "", heading.strip().lower())
    return text.replace(" ", "-")


def link_failures(guide):
    anchors = {slug(h) for h in re.findall(r"^#+ (.*)$", guide, re.M)}
    failures = []
    for target in re.findall(r"\]\(([^)]*)\)", guide):
        if re.match(r"https?://", target):
            continue
        if not target.startswith("#"):
            failures.append("the link %s leads outside the guide" % target)
        elif target[1:] not in anchors:
            failures.append("the link %s names no heading of the guide" % target)
    return failures


class GuideAlone(unittest.TestCase):
    """The guide against a real report, and its links."""

    options = None  # the command line's, set before the tests run

    @classmethod
    def setUpClass(cls):
        args = cls.options
        shutil.rmtree(args.work, ignore_errors=True)
        root = os.path.join(args.work, "package")
        lay_out_tree(root, TREE, args.standin)
        shutil.copyfile(os.path.join(os.path.dirname(args.checker), "Setup.exe"), os.path.join(root, "Setup.exe"))
        cls.report = json_report(run_checker(args.wine_root, "win64", args.checker, root, ["--json"]))
        with open(args.guide, encoding="utf-8") as f:
            cls.guide = f.read()

    def test_links_stay_within_the_guide(self):
        self.assertEqual([], link_failures(self.guide))

    def test_every_field_of_the_report_is_in_the_table(self):
        self.assertIn("### The JSON report\n", self.guide, "the guide has no section \"The JSON report\"")
        table = section(self.guide, "### The JSON report")
        named = set(re.findall(r"[a-z_0-9]+", " ".join(re.findall(r"`([^`]*)`", table))))
        self.assertEqual([], sorted(field_names(self.report, set()) - named),
                         "the report's fields that the guide's table does not name")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    for option in ("--checker", "--standin", "--wine-root", "--work", "--guide"):
        parser.add_argument(option, required=True)
    host_tests.main(GuideAlone, parser)


if __name__ == "__main__":
    main()
