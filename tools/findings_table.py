#!/usr/bin/env python3
"""Writes the findings table of the package authors' guide from the checker's
table of findings, row for row (id, severity and sentence): errors, warnings,
then notes, each in the table's order.

  python3 -m tools.findings_table [--write]

prints the table's rows, or with --write puts them into docs/packages.md in
place of the rows there. The suite compares the guide's table with the table
as the checker is built with it (check.*), so a guide not written again after
a change of the table fails there.
"""

import argparse
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
RULES_CPP = os.path.join(HERE, "..", "SetupCheck", "findings", "FindingRules.cpp")
GUIDE = os.path.join(HERE, "..", "docs", "packages.md")
HEADER = "| Id | Severity | What it means |\n|---|---|---|\n"
# A row: {"id", FINDING_<SEVERITY>, <medium>, {<superseded>}, "sentence" "in" "pieces"},
ROW = re.compile(r'^    \{"([a-z0-9-]+)", FINDING_([A-Z]+), ON_[A-Z_]+, \{[A-Z0-9_, ]*\},((?:\s*"(?:[^"\\]|\\.)*")+)\},',
                 re.M)
PIECE = re.compile(r'"((?:[^"\\]|\\.)*)"')


SEVERITIES = ("ERROR", "WARNING", "NOTE")


def rows(source):
    """The guide's table rows of the C++ table's text, by severity."""
    out = []
    for m in ROW.finditer(source):
        sentence = "".join(re.sub(r"\\(.)", r"\1", piece) for piece in PIECE.findall(m.group(3)))
        out.append((SEVERITIES.index(m.group(2)), "| `%s` | %s | %s |\n" % (m.group(1), m.group(2).lower(), sentence)))
    return [row for _, row in sorted(out, key=lambda r: r[0])]


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--write", action="store_true", help="put the rows into docs/packages.md")
    write = parser.parse_args().write
    with open(RULES_CPP, encoding="utf-8") as f:
        source = f.read()
    table = rows(source)
    if len(table) != source.count('\n    {"'):
        print("findings_table: %s holds rows written otherwise than {\"id\", FINDING_..., ON_..., {...}, \"...\"},"
              % RULES_CPP, file=sys.stderr)
        return 1
    if not write:
        sys.stdout.write("".join(table))
        return 0
    with open(GUIDE, encoding="utf-8") as f:
        guide = f.read()
    start = guide.index(HEADER, guide.index("### Findings\n")) + len(HEADER)
    end = guide.index("\n\n", start) + 1
    with open(GUIDE, "w", encoding="utf-8") as f:
        f.write(guide[:start] + "".join(table) + guide[end:])
    print("findings_table: %d rows written into %s" % (len(table), os.path.relpath(GUIDE)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
