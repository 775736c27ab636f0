#!/usr/bin/env python3
"""The README and the pages of docs/ as a reader follows them: every relative
link reaches a file and, with an anchor, a heading of it (named as the
repository's web view names headings); every page of docs/ is linked from the
README; and the package authors' guide, which ships alone beside the checker,
links to no file outside docs/ and never sends its reader to the README.

  links_test.py [REPOSITORY]   (default: the repository this file is in)
"""
import argparse
import collections
import glob
import os
import re
import sys
import unittest

REPOSITORY = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))


def prose(path):
    """The page's text without its code blocks, whose brackets are no links."""
    with open(path, encoding="utf-8") as f:
        return re.sub(r"^```.*?^```", "", f.read(), flags=re.S | re.M)


def anchors(path):
    """The anchors of a page's headings: lower case, punctuation dropped,
    spaces as hyphens, and a repeated one numbered from 1."""
    seen = collections.Counter()
    out = set()
    for heading in re.findall(r"^#+ (.+)$", prose(path), flags=re.M):
        anchor = re.sub(r"[^\w\- ]", "", heading.strip().lower()).replace(" ", "-")
        out.add(anchor if not seen[anchor] else "%s-%d" % (anchor, seen[anchor]))
        seen[anchor] += 1
    return out


def links(path):
    """The relative link targets of a page, each as (file it names, anchor)."""
    for target in re.findall(r"\]\(([^)\s]+)\)", prose(path)):
        if re.match(r"[a-z]+:", target):
            continue
        name, _, anchor = target.partition("#")
        yield target, (os.path.normpath(os.path.join(os.path.dirname(path), name)) if name else path), anchor


class Links(unittest.TestCase):
    def pages(self):
        return [os.path.join(REPOSITORY, "README.md")] + sorted(glob.glob(os.path.join(REPOSITORY, "docs", "*.md")))

    def test_every_link_reaches_its_file_and_heading(self):
        for page in self.pages():
            for target, path, anchor in links(page):
                with self.subTest(page=os.path.relpath(page, REPOSITORY), link=target):
                    self.assertTrue(os.path.exists(path), "no such file")
                    if anchor:
                        self.assertIn(anchor, anchors(path), "no such heading")

    def test_every_page_is_linked_from_the_readme(self):
        readme = os.path.join(REPOSITORY, "README.md")
        linked = {path for _, path, _ in links(readme)}
        for page in self.pages()[1:]:
            with self.subTest(page=os.path.relpath(page, REPOSITORY)):
                self.assertIn(page, linked)

    def test_the_guide_stays_inside_docs(self):
        guide = os.path.join(REPOSITORY, "docs", "packages.md")
        docs = os.path.dirname(guide)
        for target, path, _ in links(guide):
            with self.subTest(link=target):
                self.assertEqual(os.path.dirname(path), docs, "the guide ships without the repository")
        self.assertNotIn("README.md", prose(guide))
        self.assertIsNone(re.search(r"\bREADME\b(?!\.TXT)", prose(guide), flags=re.I), "the guide names the README")


if __name__ == "__main__":
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("repository", nargs="?", default=REPOSITORY)
    options, rest = parser.parse_known_args()
    REPOSITORY = os.path.abspath(options.repository)
    unittest.main(argv=sys.argv[:1] + rest, verbosity=2)
