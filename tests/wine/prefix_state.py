#!/usr/bin/env python3
"""What a Wine prefix is doing right now, read from /proc: whether its
wineserver runs, whether it was started with a display, and which tests have
processes in the prefix. Every test's processes carry WINE_TEST_NAME (set by
tests/CMakeLists.txt), and a wineserver inherits the environment of the process
that started it, so its WINE_TEST_NAME names the test that started it.
Run on its own, it prints the description of PREFIX_DIR.
"""

import argparse
import os


def process_environments():
    """(pid, command name, environment) of every process that can be read."""
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/environ" % entry, "rb") as f:
                raw = f.read()
            with open("/proc/%s/comm" % entry, encoding="utf-8", errors="replace") as f:
                comm = f.read().strip()
        except OSError:
            continue
        env = {}
        for pair in raw.split(b"\0"):
            key, sep, value = pair.partition(b"=")
            if sep:
                env[key.decode("utf-8", "replace")] = value.decode("utf-8", "replace")
        yield int(entry), comm, env


def describe_state(prefix, processes):
    """One sentence on the prefix from (pid, command, environment) triples."""
    prefix = os.path.realpath(prefix)
    inside = [(pid, comm, env) for pid, comm, env in processes
              if env.get("WINEPREFIX") and os.path.realpath(env["WINEPREFIX"]) == prefix]
    servers = [(pid, env) for pid, comm, env in inside if comm.startswith("wineserver")]
    if not servers:
        server = "its wineserver was not running"
    else:
        pid, env = servers[0]
        display = env.get("DISPLAY")
        server = "its wineserver (pid %d) was started by %s %s" % (
            pid, env.get("WINE_TEST_NAME", "a process outside the tests"),
            "with DISPLAY=%s" % display if display else "without a display")
    tests = sorted({env.get("WINE_TEST_NAME", "(outside the tests)")
                    for pid, comm, env in inside if not comm.startswith("wineserver")})
    held = ("processes in it from: " + ", ".join(tests)) if tests else "no other process was in it"
    return "prefix %s: %s; %s" % (prefix, server, held)


def describe_prefix(prefix):
    return describe_state(prefix, list(process_environments()))


if __name__ == "__main__":
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("prefix", metavar="PREFIX_DIR")
    print(describe_prefix(parser.parse_args().prefix))
