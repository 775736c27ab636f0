"""How a host-side test runs: CTest gives it its options, unittest runs its cases."""

import contextlib
import sys
import unittest


def main(case, parser):
    """Parses the test's own options into `case.options` and hands what is left
    (-k PATTERN, -f, ...) to unittest, which lists each test it runs and exits
    non-zero on any failure."""
    case.options, rest = parser.parse_known_args()
    unittest.main(argv=sys.argv[:1] + rest, verbosity=2)


@contextlib.contextmanager
def row(test, name):
    """One row of a table as a subtest of `test`: a failing row is named and the
    others still run. unittest lists only the rows that fail; this lists each
    one that passes too, with what the body appends to the list it is given."""
    if not getattr(test, "rows_listed", False):
        test.rows_listed = True
        print(file=sys.stderr)  # below unittest's heading of the test
    notes = []
    with test.subTest(name):
        yield notes
        print("  ok   %s" % " ".join([name] + notes), file=sys.stderr)
