"""The built checker, run in one of the tests' Wine prefixes on a package, and its JSON report."""

import json

from kit.medium.wine_paths import windows_path
from tests.lib.scenario_runner import RUN_SH, run_in_wine

# A check takes a second or two; the bound is for a machine under load.
CHECK_TIMEOUT_S = 120


def run_checker(wine_root, prefix, checker, root, options=(), settings=(), **run_options):
    """The finished run (stdout and stderr as bytes) of `checker OPTIONS ROOT` in
    PREFIX of WINE_ROOT; SETTINGS are NAME=VALUE pairs of the checker's
    environment (LC_ALL=en_US.UTF-8, say)."""
    command = [RUN_SH, wine_root, prefix] + list(settings) + ["--", checker] + list(options) + [windows_path(root)]
    return run_in_wine(command, CHECK_TIMEOUT_S, **run_options)


def json_report(run):
    """The JSON object a finished run wrote on stdout; an AssertionError that
    names the exit code and the end of stderr when it wrote none."""
    try:
        return json.loads(run.stdout.decode("utf-8"))
    except ValueError:
        stderr = run.stderr.decode("utf-8", "replace") if run.stderr else ""
        raise AssertionError("the checker wrote no JSON report (exit code %s): %r; stderr: %s"
                             % (run.returncode, run.stdout[-300:], stderr[-500:])) from None
