#!/usr/bin/env python3
"""The launcher restricts the DLL search to the system folder before it does
anything else: a relay trace of a run must show SetDefaultDllDirectories with
LOAD_LIBRARY_SEARCH_SYSTEM32 called from the launcher's own image, before the
common controls are initialised, the dialog is opened, or any DLL is loaded by
bare name in the launcher's process.

The run has no display (PREFIX is one of the -headless prefixes, which never
get one), so the dialog cannot be created: the launcher must then exit with
code 0 as well.

Usage: dll_search_test.py RUN_SH WINE_ROOT PREFIX SETUP_EXE [unittest options]
"""
import argparse
import os
import re
import shutil
import subprocess
import tempfile
import unittest

from tests.lib import host_tests

LOAD_LIBRARY_SEARCH_SYSTEM32 = "00000800"


# Lines look like "0120:0124:Call KERNEL32.Name(args) ret=00401234":
# process id, thread id, then the call and the caller's return address.
CALL = re.compile(r"^([0-9a-f]{4}):[0-9a-f]{4}:Call ([\w.]+)\((.*)\) ret=([0-9a-f]{8})$")


class DllSearch(unittest.TestCase):
    """One traced run of the launcher, read for its first calls."""

    options = None  # the command line's, set before the tests run

    @classmethod
    def setUpClass(cls):
        options = cls.options
        with tempfile.TemporaryDirectory(prefix="dll-search-") as package:
            launcher = os.path.join(package, "Setup.exe")
            shutil.copy(options.setup_exe, launcher)
            cls.result = subprocess.run(
                [options.run_sh, options.wine_root, options.prefix, "WINEDEBUG=+pid,+relay", "--", launcher],
                stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, timeout=120)
        trace = cls.result.stderr.decode("utf-8", "replace").splitlines()
        cls.calls = [m.groups() for m in map(CALL.match, trace) if m]
        cls.restrict = [c for c in cls.calls if c[1] == "KERNEL32.SetDefaultDllDirectories"
                        and c[3].startswith("004")]

    def test_exits_with_0_without_a_display(self):
        self.assertEqual(0, self.result.returncode, "the launcher's exit code")

    def restriction(self):
        """The launcher's one call and the calls of its process."""
        self.assertEqual(1, len(self.restrict), "calls of SetDefaultDllDirectories from the launcher")
        pid = self.restrict[0][0]
        return self.restrict[0], [c for c in self.calls if c[0] == pid]

    def test_restricts_to_the_system_folder(self):
        (_, _, argument, _), _ = self.restriction()
        self.assertEqual(LOAD_LIBRARY_SEARCH_SYSTEM32, argument, "SetDefaultDllDirectories' argument")

    def test_restricts_before_the_dialog(self):
        restrict, own = self.restriction()
        position = own.index(restrict)
        for name in ("comctl32.InitCommonControls", "user32.DialogBoxParamW"):
            with host_tests.row(self, name):
                at = [i for i, c in enumerate(own) if c[1] == name]
                self.assertTrue(at, "%s was not called" % name)
                self.assertGreater(at[0], position, "%s was called before SetDefaultDllDirectories" % name)

    def test_loads_no_dll_by_bare_name_before(self):
        # Only a load by bare name searches; a full path names its file.
        restrict, own = self.restriction()
        early = [c for c in own[:own.index(restrict)] if re.match(r"KERNEL32\.LoadLibrary", c[1])
                 and "\\\\" not in c[2]]
        self.assertEqual([], ["%s(%s)" % (c[1], c[2]) for c in early], "loads before SetDefaultDllDirectories")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    for name in ("run_sh", "wine_root", "prefix", "setup_exe"):
        parser.add_argument(name)
    host_tests.main(DllSearch, parser)


if __name__ == "__main__":
    main()
