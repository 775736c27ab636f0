#!/usr/bin/env python3
"""Every usage line the docs show is the program's own: the synopsis of each
program's --help (the checker, the branding program, the kit's scripts and the
release and gallery scripts), compared blank for blank with each code line of
README.md and docs/*.md that gives that program's synopsis (a line that starts
with the program and holds an option in brackets; its indented lines after it
continue it). And every option that takes a value is taken as "--option VALUE"
and as "--option=VALUE" by the checker, the branding program, the dialog probe
and the scripts (kit/check-package.sh's reach the checker in checker.wrapper).

  usage_test.py --source DIR --checker EXE --brand EXE --probe EXE --wine-root DIR
"""

import argparse
import os
import re
import subprocess
import tempfile
import unittest

from tests.lib import host_tests
from tests.lib.scenario_runner import RUN_SH, run_in_wine

PREFIX = "win64-headless"  # console programs, no display
TIMEOUT_S = 120
# The scripts whose synopsis the pages show, by their path in the tree.
SCRIPTS = ("kit/check-package.sh", "kit/brand.sh", "kit/make-package.sh", "kit/preview.sh", "kit/sign.sh",
           "tools/release.sh", "tools/gallery/run.sh")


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
        for program in SCRIPTS + ("SetupCheck.exe", "SetupBrand.exe"):
            with host_tests.row(self, program) as notes:
                own = synopsis(self.help_of(program), program)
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

    def test_scripts_read_options_alike(self):
        """Each script reads a value after a blank and after "=" alike: the
        message that follows is about what comes after the value, never an
        unknown option; an option that ends the line without its value is named,
        and an option the script does not know is refused before it does anything."""
        work = tempfile.TemporaryDirectory(prefix="usage-test-")
        self.addCleanup(work.cleanup)
        missing = os.path.join(work.name, "missing")
        # The script, its arguments, the exit code and the first line of stderr.
        cases = [
            ("kit/brand.sh", [missing, "--out", "x.exe"], 2, "brand: %s is not a file" % missing),
            ("kit/brand.sh", [missing, "--out=x.exe", "--icon=i.ico"], 2, "brand: %s is not a file" % missing),
            ("kit/brand.sh", [missing, "--icon"], 2, "brand: --icon needs a value"),
            ("kit/check-package.sh", [missing, "--oldest-windows"], 2, "--oldest-windows needs a Windows version"),
            ("kit/check-package.sh", [missing, "--json=yes"], 2, "check-package: unknown option --json=yes"),
            ("kit/preview.sh", [missing, "--out", "o", "--languages", "en_US"], 2, "preview: %s is neither" % missing),
            ("kit/preview.sh", [missing, "--out=o", "--languages=en_US"], 2, "preview: %s is neither" % missing),
            ("kit/preview.sh", [missing, "--languages"], 2, "preview: --languages needs a value"),
            ("kit/sign.sh", ["-o", "o.exe", missing, "c.p12", "p"], 1, "sign: no such file: %s" % missing),
            ("kit/sign.sh", ["-o=o.exe", missing, "c.p12", "p"], 1, "sign: no such file: %s" % missing),
            ("kit/sign.sh", [missing, "-o"], 2, "sign: -o needs a file"),
            ("kit/preview/winebox.sh", ["start", missing, "--boxes"], 2, "winebox: --boxes needs a value"),
            ("tools/release.sh", ["--build", missing, "--cert", "c.p12"], 2, "a certificate needs --password-file"),
            ("tools/release.sh", ["--build=" + missing, "--cert=c.p12"], 2, "a certificate needs --password-file"),
            ("tools/release.sh", ["--timestamp-url"], 2, "release: --timestamp-url needs a value"),
            ("kit/bootstrap.sh", ["--check", "--bogus"], 2, "bootstrap: unknown option --bogus"),
            ("tools/bootstrap.sh", ["--check", "--extras", "--bogus"], 2, "bootstrap: unknown option --bogus"),
        ]
        for script, args, code, said in cases:
            with host_tests.row(self, "%s %s" % (script, " ".join(args))):
                run = subprocess.run([os.path.join(self.options.source, script)] + args, stdout=subprocess.PIPE,
                                     stderr=subprocess.PIPE, timeout=TIMEOUT_S)
                stderr = run.stderr.decode("utf-8", "replace")
                self.assertEqual(run.returncode, code, stderr)
                self.assertIn(said, stderr.splitlines()[0] if stderr else "")
                self.assertFalse(run.stdout, "a refused run printed %r" % run.stdout[:200])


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
