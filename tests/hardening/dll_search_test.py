#!/usr/bin/env python3
"""The launcher restricts the DLL search to the system folder before it does
anything else: a relay trace of a run must show SetDefaultDllDirectories with
LOAD_LIBRARY_SEARCH_SYSTEM32 called from the launcher's own image, before the
common controls are initialised, the dialog is opened, or any DLL is loaded by
bare name in the launcher's process.

The run has no display (PREFIX is one of the -headless prefixes, which never
get one), so the dialog cannot be created: the launcher must then exit with
code 0 as well.

Usage: dll_search_test.py RUN_SH WINE_ROOT PREFIX SETUP_EXE
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

LOAD_LIBRARY_SEARCH_SYSTEM32 = "00000800"


def main():
    run_sh, wine_root, prefix, setup_exe = sys.argv[1:5]
    with tempfile.TemporaryDirectory(prefix="dll-search-") as package:
        launcher = os.path.join(package, "Setup.exe")
        shutil.copy(setup_exe, launcher)
        result = subprocess.run(
            [run_sh, wine_root, prefix, "WINEDEBUG=+pid,+relay", "--", launcher],
            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, timeout=120)
    trace = result.stderr.decode("utf-8", "replace").splitlines()
    failures = []
    if result.returncode != 0:
        failures.append("exit code %d, expected 0" % result.returncode)

    # Lines look like "0120:0124:Call KERNEL32.Name(args) ret=00401234":
    # process id, thread id, then the call and the caller's return address.
    call = re.compile(r"^([0-9a-f]{4}):[0-9a-f]{4}:Call ([\w.]+)\((.*)\) ret=([0-9a-f]{8})$")
    calls = [m.groups() for m in map(call.match, trace) if m]
    restrict = [c for c in calls if c[1] == "KERNEL32.SetDefaultDllDirectories"
                and c[3].startswith("004")]
    if len(restrict) != 1:
        failures.append("SetDefaultDllDirectories called %d times from the launcher, expected once"
                        % len(restrict))
    else:
        pid, _, argument, _ = restrict[0]
        if argument != LOAD_LIBRARY_SEARCH_SYSTEM32:
            failures.append("SetDefaultDllDirectories(%s), expected %s"
                            % (argument, LOAD_LIBRARY_SEARCH_SYSTEM32))
        own = [c for c in calls if c[0] == pid]
        position = own.index(restrict[0])
        for name in ("comctl32.InitCommonControls", "user32.DialogBoxParamW"):
            at = [i for i, c in enumerate(own) if c[1] == name]
            if not at:
                failures.append("%s was not called" % name)
            elif at[0] < position:
                failures.append("%s was called before SetDefaultDllDirectories" % name)
        # Only a load by bare name searches; a full path names its file.
        early = [c for c in own[:position] if re.match(r"KERNEL32\.LoadLibrary", c[1])
                 and "\\\\" not in c[2]]
        for c in early:
            failures.append("%s(%s) before SetDefaultDllDirectories" % (c[1], c[2]))

    for f in failures:
        print("FAIL:", f)
    print("%d passed, %d failed" % (0 if failures else 1, 1 if failures else 0))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
