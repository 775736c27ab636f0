#!/usr/bin/env python3
"""The findings table of the package authors' guide against the checker's code:
every id the checker can report is in the table with its severity, and the
table names no other.

  finding_ids.py FINDINGS_CPP GUIDE_MD
"""

import re
import sys


def ids_in_code(path):
    with open(path, encoding="utf-8") as f:
        text = f.read()
    return {(m.group(1), m.group(2).lower())
            for m in re.finditer(r'AddFinding\(\s*[^,]+,\s*"([a-z0-9-]+)",\s*FINDING_([A-Z]+)', text)}


def ids_in_guide(path):
    with open(path, encoding="utf-8") as f:
        text = f.read()
    section = text.split("### Findings", 1)[1]
    return {(m.group(1), m.group(2)) for m in re.finditer(r"^\| `([a-z0-9-]+)` \| (error|warning|note) \|", section, re.M)}


def main():
    code, guide = ids_in_code(sys.argv[1]), ids_in_guide(sys.argv[2])
    if not code:
        print("no findings found in %s" % sys.argv[1])
        return 1
    failures = ["the guide lacks %s (%s)" % f for f in sorted(code - guide)]
    failures += ["the checker has no %s (%s)" % f for f in sorted(guide - code)]
    for f in failures:
        print(f)
    print("%d findings, guide and checker agree" % len(code) if not failures else "%d differences" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
