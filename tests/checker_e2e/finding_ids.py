#!/usr/bin/env python3
"""Every finding the guide lists is one the checker can report: its id is
named somewhere in the checker's code or in the medium readers that write the
checker's medium findings file, besides the table of findings itself. That the
guide's findings table is the checker's table (ids, severities, sentences) is
tested against the table as built (PackageGuide.FindingsAreTheCheckersTable).

  finding_ids.py SETUPCHECK_DIR MEDIUM_TOOLS_DIR GUIDE_MD
"""

import glob
import os
import re
import sys

RULES_CPP = "FindingRules.cpp"


def read(path):
    with open(path, encoding="utf-8") as f:
        return f.read()


def rules_in_guide(path):
    """(id, severity, sentence) of each row of the guide's findings table."""
    section = read(path).split("### Findings", 1)[1]
    return [(m.group(1), m.group(2), m.group(3))
            for m in re.finditer(r"^\| `([a-z0-9-]+)` \| (error|warning|note) \| (.*) \|$", section, re.M)]


def named_ids(sources):
    """Every quoted lower-case word with dashes in the files."""
    names = set()
    for path in sources:
        names |= set(re.findall(r'"([a-z0-9-]+)"', read(path)))
    return names


def main():
    checker, medium, guide = sys.argv[1:4]
    sources = [p for p in sorted(glob.glob(os.path.join(checker, "*.cpp"))) if os.path.basename(p) != RULES_CPP]
    sources += sorted(glob.glob(os.path.join(medium, "*.py")))
    ids = [rule[0] for rule in rules_in_guide(guide)]
    if not ids:
        print("no findings table in %s" % guide)
        return 1
    never = [i for i in ids if i not in named_ids(sources)]
    for i in never:
        print("the checker never reports %s" % i)
    print("%d findings, each reported somewhere" % len(ids) if not never else "%d never reported" % len(never))
    return 1 if never else 0


if __name__ == "__main__":
    sys.exit(main())
