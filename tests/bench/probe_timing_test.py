#!/usr/bin/env python3
"""The benchmark's reading of the probe's timed starts, against the real probe
under Wine: the launcher's starts give one sample for each counted round (the
first round warms up), and a program that shows no window or does not start
counts as a failed start, never as a sample.

  probe_timing_test.py --probe EXE --setup EXE --standin EXE --wine-root DIR --work DIR

The box's prefix is a copy of the test tree's win32 prefix, kept in
WINE_ROOT/bench/.
"""
import argparse
import json
import os
import subprocess
import sys
import unittest

from tools.bench.bench import run_probe
from tools.bench.make_package import make_package

WINEBOX = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "kit", "preview", "winebox.sh")
COUNTED_ROUNDS = 2
ARGS = None


class TimedStarts(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        package = os.path.join(ARGS.work, "package")
        make_package(package, 1, ARGS.setup)
        # The stand-in exits at once without its record file; the last program is not there.
        programs = [os.path.join(package, "Setup.exe"), ARGS.standin, os.path.join(ARGS.work, "missing.exe")]
        box = os.path.join(ARGS.wine_root, "bench", "win32")
        subprocess.run([WINEBOX, "start", box, "--copy-of", os.path.join(ARGS.wine_root, "win32")], check=True)
        try:
            cls.samples, failures = run_probe(ARGS.probe, box, programs, COUNTED_ROUNDS)
        finally:
            subprocess.run([WINEBOX, "stop", box])
        cls.failed = {}
        for line in failures:
            start = json.loads(line)
            cls.failed.setdefault(start["index"], []).append(start["status"])

    def test_the_launcher_gives_a_sample_each_counted_round(self):
        self.assertEqual(len(self.samples[0]), COUNTED_ROUNDS)
        for milliseconds, peak in self.samples[0]:
            # No Wine process shows a window within a millisecond: a smaller
            # figure is one of another unit.
            self.assertGreater(milliseconds, 1)
            self.assertLess(milliseconds, 30000)
            self.assertGreater(peak, 2**20)
        self.assertNotIn(0, self.failed)

    def test_no_window_and_no_start_are_failures_not_samples(self):
        self.assertEqual((self.samples[1], self.samples[2]), ([], []))
        every_round = COUNTED_ROUNDS + 1
        self.assertEqual(self.failed, {1: ["nowindow"] * every_round, 2: ["nostart"] * every_round})


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    for name in ("--probe", "--setup", "--standin", "--wine-root", "--work"):
        parser.add_argument(name, required=True)
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)
