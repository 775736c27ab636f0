#!/usr/bin/env python3
"""The findings table of the package authors' guide against the checker's table
of findings (FindingRules.cpp, where its SARIF rules come from) and its code:
the guide and the table hold the same ids, each once, with the same severity
and the same sentence; every finding the code reports is in the table with
the severity it reports it at; every id of the table is reported somewhere.

  finding_ids.py SETUPCHECK_DIR GUIDE_MD
"""

import glob
import os
import re
import sys

RULES_CPP = "FindingRules.cpp"


def read(path):
    with open(path, encoding="utf-8") as f:
        return f.read()


def c_literals(text):
    """The value of adjacent C string literals."""
    return "".join(re.sub(r"\\(.)", r"\1", m) for m in re.findall(r'"((?:[^"\\]|\\.)*)"', text))


def rules_in_table(path):
    """(id, severity, help) in the table's order."""
    body = read(path).split("kFindingRules[] = {", 1)[1].split("\n};", 1)[0]
    return [(m.group(1), m.group(2).lower(), c_literals(m.group(3)))
            for m in re.finditer(r'\{"([a-z0-9-]+)",\s*FINDING_([A-Z]+),\s*((?:"(?:[^"\\]|\\.)*"\s*)+)\}', body)]


def findings_in_code(directory):
    """(id, severity, file) of every AddFinding call, and every string literal, outside the table."""
    reported, literals = set(), set()
    for path in sorted(glob.glob(os.path.join(directory, "*.cpp"))):
        if os.path.basename(path) == RULES_CPP:
            continue
        text = read(path)
        reported |= {(m.group(1), m.group(2).lower(), os.path.basename(path))
                     for m in re.finditer(r'AddFinding\(\s*[^,]+,\s*"([a-z0-9-]+)",\s*FINDING_([A-Z]+)', text)}
        literals |= set(re.findall(r'"([a-z0-9-]+)"', text))
    return reported, literals


def rules_in_guide(path):
    section = read(path).split("### Findings", 1)[1]
    return [(m.group(1), m.group(2), m.group(3))
            for m in re.finditer(r"^\| `([a-z0-9-]+)` \| (error|warning|note) \| (.*) \|$", section, re.M)]


def duplicates(rules):
    ids = [r[0] for r in rules]
    return sorted({i for i in ids if ids.count(i) > 1})


def compare(table, guide, reported, literals):
    failures = ["the table holds %s more than once" % i for i in duplicates(table)]
    failures += ["the guide lists %s more than once" % i for i in duplicates(guide)]
    in_table, in_guide = {r[0]: r for r in table}, {r[0]: r for r in guide}
    failures += ["the guide lacks %s (%s)" % (i, in_table[i][1]) for i in sorted(set(in_table) - set(in_guide))]
    failures += ["the table lacks %s, which the guide lists" % i for i in sorted(set(in_guide) - set(in_table))]
    for i in sorted(set(in_table) & set(in_guide)):
        if in_table[i][1] != in_guide[i][1]:
            failures.append("%s is %s in the table and %s in the guide" % (i, in_table[i][1], in_guide[i][1]))
        if in_table[i][2] != in_guide[i][2]:
            failures.append("%s reads differently:\n  table: %s\n  guide: %s" % (i, in_table[i][2], in_guide[i][2]))
    for finding_id, severity, source in sorted(reported):
        if finding_id not in in_table:
            failures.append("%s reports %s, which the table lacks" % (source, finding_id))
        elif in_table[finding_id][1] != severity:
            failures.append("%s reports %s as %s, the table says %s" % (source, finding_id, severity,
                                                                         in_table[finding_id][1]))
    failures += ["the checker never reports %s" % i for i in sorted(set(in_table) - literals)]
    return failures


def main():
    directory, guide_path = sys.argv[1], sys.argv[2]
    table = rules_in_table(os.path.join(directory, RULES_CPP))
    reported, literals = findings_in_code(directory)
    if not table or not reported:
        print("no findings found in %s" % directory)
        return 1
    failures = compare(table, rules_in_guide(guide_path), reported, literals)
    for f in failures:
        print(f)
    print("%d findings, guide, table and checker agree" % len(table) if not failures
          else "%d differences" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
