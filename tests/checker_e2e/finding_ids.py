#!/usr/bin/env python3
"""Every finding of the table is reported by the checker and held to a case
of a test: its constant (FINDING_CASE_TWINS for `case-twins`) is named in
the checker's code besides the table of findings itself, and its id in a
test that expects it (a table's row, a unit case). A mistyped constant does
not build; an emitter switched to another finding's constant, or a finding
whose last emitter or case is gone, fails here. That the guide's findings
table is the checker's table (ids, severities, sentences) is tested against
the table as built (PackageGuide.FindingsAreTheCheckersTable).

  finding_ids.py SETUPCHECK_DIR TESTS_DIR GUIDE_MD
"""

import os
import re
import sys

RULES_CPP = "FindingRules.cpp"
# Tests that go through every row of the table alike, and this one: they name no finding of their own.
EVERY_ROW = ("SarifEveryFinding.cpp", "PackageGuideTest.cpp", "finding_ids.py")


def read(path):
    with open(path, encoding="utf-8") as f:
        return f.read()


def rules_in_guide(path):
    """(id, severity, sentence) of each row of the guide's findings table."""
    section = read(path).split("### Findings", 1)[1]
    return [(m.group(1), m.group(2), m.group(3))
            for m in re.finditer(r"^\| `([a-z0-9-]+)` \| (error|warning|note) \| (.*) \|$", section, re.M)]


def constant_of(finding):
    return "FINDING_" + finding.upper().replace("-", "_")


def sources(folder, endings, leave_out):
    for parent, _, names in os.walk(folder):
        for name in sorted(names):
            if name.endswith(endings) and name not in leave_out:
                yield os.path.join(parent, name)


def words_in(paths):
    """Every word of the files that may be a constant or an id."""
    words = set()
    for path in paths:
        words |= set(re.findall(r"[A-Za-z0-9_-]+", read(path)))
    return words


def main():
    if len(sys.argv) != 4:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    checker, tests, guide = sys.argv[1:4]
    ids = [rule[0] for rule in rules_in_guide(guide)]
    if not ids:
        print("no findings table in %s" % guide)
        return 1
    emitted = words_in(sources(checker, (".cpp", ".h"), (RULES_CPP,)))
    # A test names the id it expects, or its constant in a unit case.
    tested = words_in(sources(tests, (".cpp", ".py"), EVERY_ROW))
    failures = ["the checker never reports %s (no %s outside %s)" % (i, constant_of(i), RULES_CPP)
                for i in ids if constant_of(i) not in emitted]
    failures += ["no test expects %s" % i for i in ids if i not in tested and constant_of(i) not in tested]
    for failure in failures:
        print(failure)
    print("%d findings, each reported and tested" % len(ids) if not failures else "%d failures" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
