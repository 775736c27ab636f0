"""How a host-side test runs: CTest gives it its options, unittest runs its cases."""

import sys
import unittest


def main(case, parser):
    """Parses the test's own options into `case.options` and hands what is left
    (-k PATTERN, -f, ...) to unittest, which lists each test it runs and exits
    non-zero on any failure."""
    case.options, rest = parser.parse_known_args()
    unittest.main(argv=sys.argv[:1] + rest, verbosity=2)
