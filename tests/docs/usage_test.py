#!/usr/bin/env python3
"""Every usage line the docs show is the program's own: the synopsis of each
program's --help (the checker, the branding program and their kit scripts),
compared blank for blank with each code line of README.md and docs/*.md that
gives that program's synopsis (a line that starts with the program and holds
an option in brackets; its indented lines after it continue it). And every
option that takes a value is taken as "--option VALUE" and as "--option=VALUE"
by the checker, the branding program and the dialog probe
(kit/check-package.sh's are in checker.wrapper).

  usage_test.py --source DIR --checker EXE --brand EXE --probe EXE --wine-root DIR
"""

import argparse
import os
import re
import subprocess
import unittest

from tests.lib import host_tests
from tests.lib.scenario_runner import RUN_SH, run_in_wine

PREFIX = "win64-headless"  # console programs, no display
TIMEOUT_S = 120


def synopsis(help_text, program):
    """The synopsis of a help text: from its first line that starts with the
    program (after "Usage:", if any) up to the next empty line, blanks collapsed."""
    lines = help_text.replace("\r\n", "\n").split("\n")
    start = next((i for i, line in enumerate(lines)
                  if re.sub(r"^Usage:\s*", "", line.strip()).startswith(program + " ")), 0)
    end = next((i for i in range(start, len(lines)) if not lines[i].strip()), len(lines))
    text = " ".join(line.strip() for line in lines[start:end])
    return re.sub(r"\s+", " ", re.sub(r"^Usage:\s*", "", text)).strip()


def guide_synopses(source, program):
    """(page, line number, synopsis) of each code line in the docs that gives
    `program`'s synopsis."""
    pages = ["README.md"] + ["docs/" + name for name in sorted(os.listdir(os.path.join(source, "docs")))
                             if name.endswith(".md")]
    found = []
    for page in pages:
        with open(os.path.join(source, page), encoding="utf-8") as f:
            lines = f.read().split("\n")
        in_code = False
        for number, line in enumerate(lines, 1):
            if line.startswith("```"):
                in_code = not in_code
                continue
            if not in_code or not line.startswith(program + " ") or "[" not in line:
                continue
            text = [line]
            for more in lines[number:]:
                if not more.startswith(" ") or not more.strip():
                    break
                text.append(more)
            # A comment after the synopsis says where it runs.
            joined = " ".join(re.sub(r"\s+#.*$", "", t).strip() for t in text)
            found.append((page, number, re.sub(r"\s+", " ", joined).strip()))
    return found


class Usage(unittest.TestCase):
    def help_of(self, name):
        o = self.options
        if name.endswith(".sh"):
            run = subprocess.run([os.path.join(o.source, name), "--help"], stdout=subprocess.PIPE,
                                 stderr=subprocess.PIPE, timeout=TIMEOUT_S)
        else:
            program = o.checker if name == "SetupCheck.exe" else o.brand
            run = run_in_wine([RUN_SH, o.wine_root, PREFIX, "--", program, "--help"], TIMEOUT_S)
        self.assertEqual(run.returncode, 0, "%s --help: exit code %s" % (name, run.returncode))
        return run.stdout.decode("utf-8")

    def test_guide_synopses_are_the_programs(self):
        for program, name in (("kit/check-package.sh", "kit/check-package.sh"), ("SetupCheck.exe", "SetupCheck.exe"),
                              ("kit/brand.sh", "kit/brand.sh"), ("SetupBrand.exe", "SetupBrand.exe")):
            with host_tests.row(self, program) as notes:
                own = synopsis(self.help_of(name), program)
                self.assertTrue(own.startswith(program + " "), "%s --help opens with %r" % (program, own))
                shown = guide_synopses(self.options.source, program)
                self.assertTrue(shown, "no page shows the synopsis of %s" % program)
                for page, number, text in shown:
                    self.assertEqual(text, own, "%s:%d shows another synopsis of %s than its --help"
                                     % (page, number, program))
                notes.append("(%s)" % ", ".join("%s:%d" % (p, n) for p, n, _ in shown))

    def test_values_in_both_forms(self):
        """Each program takes a value after a blank and after "=" alike: the
        checker's --oldest-windows, the branding's --out, the probe's
        --timeout and --mark; a bad value gets that option's own message in
        both forms, an option without its value a usage error."""
        o = self.options
        runs = {
            "SetupCheck.exe": lambda args: run_in_wine([RUN_SH, o.wine_root, PREFIX, "--", o.checker] + args,
                                                       TIMEOUT_S),
            "SetupBrand.exe": lambda args: run_in_wine([RUN_SH, o.wine_root, PREFIX, "--", o.brand] + args,
                                                       TIMEOUT_S),
            "DialogProbe.exe": lambda args: run_in_wine([RUN_SH, o.wine_root, PREFIX, "--", o.probe] + args,
                                                        TIMEOUT_S),
        }
        # The probe looks for no launcher's dialog for 0 ms, and times 0 rounds.
        probe_usage = "usage: DialogProbe"
        cases = [
            ("SetupCheck.exe", ["--oldest-windows", "2000", "C:\\"], "--oldest-windows: 2000 names no Windows"),
            ("SetupCheck.exe", ["--oldest-windows=2000", "C:\\"], "--oldest-windows: 2000 names no Windows"),
            ("SetupCheck.exe", ["C:\\", "--oldest-windows"], "--oldest-windows needs a Windows version"),
            ("SetupBrand.exe", ["C:\\missing.exe", "--out", "C:\\x.exe"], "cannot read C:\\missing.exe"),
            ("SetupBrand.exe", ["C:\\missing.exe", "--out=C:\\x.exe"], "cannot read C:\\missing.exe"),
            ("SetupBrand.exe", ["C:\\missing.exe", "--version=1.2", "--out", "C:\\x.exe"],
             "--version takes four numbers"),
            ("SetupBrand.exe", ["C:\\missing.exe", "--out"], "--out needs a value"),
        ]
        cases = [(program, args, 2, said, "") for program, args, said in cases] + [
            ("DialogProbe.exe", ["dialog", "C:\\none.exe", "ok", "--timeout", "0"], 1, "", '{"found":false}'),
            ("DialogProbe.exe", ["dialog", "C:\\none.exe", "ok", "--timeout=0", "--select=2"], 1, "",
             '{"found":false}'),
            ("DialogProbe.exe", ["dialog", "C:\\none.exe", "ok", "--timeout"], 2, probe_usage, ""),
            ("DialogProbe.exe", ["time", "0", "--mark", "C:\\", "C:\\none.exe"], 0, "", ""),
            ("DialogProbe.exe", ["time", "0", "--mark=C:\\", "C:\\none.exe"], 0, "", ""),
            ("DialogProbe.exe", ["time", "0", "--mark"], 2, probe_usage, ""),
            # FOLDER given after "=" is the option's, and no program is left.
            ("DialogProbe.exe", ["time", "0", "--mark=C:\\"], 2, probe_usage, ""),
        ]
        for program, args, code, said, printed in cases:
            with host_tests.row(self, "%s %s" % (program, " ".join(args))):
                run = runs[program](args)
                stderr = run.stderr.decode("utf-8", "replace")
                self.assertEqual(run.returncode, code, stderr)
                self.assertIn(said, stderr)
                self.assertEqual(printed, run.stdout.decode("utf-8", "replace").strip())


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--source", required=True)
    parser.add_argument("--checker", required=True)
    parser.add_argument("--brand", required=True)
    parser.add_argument("--probe", required=True)
    parser.add_argument("--wine-root", required=True)
    host_tests.main(Usage, parser)


if __name__ == "__main__":
    main()
