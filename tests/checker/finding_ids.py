#!/usr/bin/env python3
"""The findings table of the package authors' guide against the checker's code:
every id the checker can report is in the table with its severity, and the
table names no other. The ids are those of AddFinding calls and of the
{"id", FINDING_...} entries of a table of known ids (the medium's findings).

  finding_ids.py SOURCE_CPP... GUIDE_MD
"""

import re
import sys


def ids_in_code(path):
    with open(path, encoding="utf-8") as f:
        text = f.read()
    calls = r'AddFinding\(\s*[^,]+,\s*"([a-z0-9-]+)",\s*FINDING_([A-Z]+)'
    table = r'\{\s*"([a-z0-9-]+)",\s*FINDING_([A-Z]+)\s*\}'
    return {(m.group(1), m.group(2).lower()) for pattern in (calls, table) for m in re.finditer(pattern, text)}


def ids_in_guide(path):
    with open(path, encoding="utf-8") as f:
        text = f.read()
    section = text.split("### Findings", 1)[1]
    return {(m.group(1), m.group(2)) for m in re.finditer(r"^\| `([a-z0-9-]+)` \| (error|warning|note) \|", section, re.M)}


def main():
    code, guide = set(), ids_in_guide(sys.argv[-1])
    for path in sys.argv[1:-1]:
        found = ids_in_code(path)
        if not found:
            print("no findings found in %s" % path)
            return 1
        code |= found
    failures = ["the guide lacks %s (%s)" % f for f in sorted(code - guide)]
    failures += ["the checker has no %s (%s)" % f for f in sorted(guide - code)]
    for f in failures:
        print(f)
    print("%d findings, guide and checker agree" % len(code) if not failures else "%d differences" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
