#!/usr/bin/env python3
"""The checker's SARIF log against the format's schema and its maintainers'
validator, and against the guide and the checker's own JSON report.

Logs checked: the demo package's (clean), a package with mistakes in folders
whose names need encoding, and one with a result of every finding id (written
by sarif_every_finding.exe). Each must pass the SARIF 2.1.0 schema (Debian's
python3-jsonschema, Draft 4) and `Sarif.Multitool validate` with no error.
The rules must be the guide's findings table: each id once, its severity as
the default level, its sentence as the help. The results of a real package
must be its JSON report's findings, each located at a file or folder that is
there, and the exit code must be the one --json gives.

  sarif_test.py --checker EXE --standin EXE --every-finding EXE --guide MD
                --npm DIR --wine-root DIR --work DIR [--check-package SCRIPT]

With --check-package, the demo package's log is also made by that script
(tools/check-package.sh, which builds and uses the build tree build/).
"""

import argparse
import json
import os
import re
import shutil
import subprocess
import sys
import urllib.parse

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from checker_runner import case, lay_out  # noqa: E402
from finding_ids import rules_in_guide  # noqa: E402
from scenario_runner import RUN_SH, host_env, language_folder as lang, package, windows_path  # noqa: E402

# The validators, pinned; installed into the build tree, never into the repository.
NPM_PACKAGES = {"@microsoft/jest-sarif": "1.0.0-beta.0", "@microsoft/sarif-multitool": "5.7.0"}
SCHEMA = "node_modules/@microsoft/jest-sarif/lib/schemas/sarif-2.1.0-rtm.5.json"
MULTITOOL = "node_modules/@microsoft/sarif-multitool-linux/Sarif.Multitool"
# Debian's jsonschema, which the Python first on PATH may not be.
DEBIAN_PYTHON = "/usr/bin/python3"

# What a relative path's URI may hold: unreserved characters, slashes, escapes.
ENCODED_PATH = re.compile(r"(?:[A-Za-z0-9._~/-]|%[0-9A-F]{2})*")

DEMO_LANGUAGES = ("English", "German", "French", "Japanese", "S_Chinese")
DEMO = package({"autorun.inf": "[autorun]\r\nopen=Setup.exe\r\nicon=Setup.exe\r\nlabel=Sample Printer 2000\r\n"},
               *[lang(p, language, "Sample Printer 2000 Driver Setup")
                 for p in ("WIN32", "WIN64") for language in DEMO_LANGUAGES])
MISTAKES = package(lang("WIN32", "English", "M", installer=False), lang("WIN32", "Deutsch ß", "M"),
                   lang("WIN32", "a b#1%", "M"), lang("WIN32", "Chinese", None))


def installed_version(npm, name):
    try:
        with open(os.path.join(npm, "node_modules", name, "package.json"), encoding="utf-8") as f:
            return json.load(f)["version"]
    except (OSError, ValueError, KeyError):
        return None


def install_validators(npm):
    """The pinned npm packages in `npm`, installed once; the validator's binary made executable."""
    wanted = ["%s@%s" % kv for kv in sorted(NPM_PACKAGES.items()) if installed_version(npm, kv[0]) != kv[1]]
    if wanted:
        os.makedirs(npm, exist_ok=True)
        subprocess.run(["npm", "install", "--prefix", npm, "--no-save", "--no-audit", "--no-fund",
                        "--loglevel=error"] + wanted, check=True, stdout=sys.stderr)
    multitool = os.path.join(npm, MULTITOOL)
    os.chmod(multitool, os.stat(multitool).st_mode | 0o100)
    return os.path.join(npm, SCHEMA), multitool


def schema_errors(schema, log_path):
    """The schema's complaints about the log, from Debian's python3-jsonschema."""
    run = subprocess.run([DEBIAN_PYTHON, os.path.abspath(__file__), "--schema-only", schema, log_path],
                         stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    if run.returncode not in (0, 1):
        return ["the schema check did not run: %s" % run.stdout]
    return [line for line in run.stdout.splitlines() if line]


def schema_only(schema_path, log_path):
    import jsonschema
    with open(schema_path, encoding="utf-8") as f:
        schema = json.load(f)
    with open(log_path, encoding="utf-8") as f:
        log = json.load(f)
    errors = list(jsonschema.Draft4Validator(schema).iter_errors(log))
    for e in errors:
        print("schema: %s at %s" % (e.message, "/".join(str(p) for p in e.absolute_path)))
    return 1 if errors else 0


def multitool_errors(multitool, schema, log_path, work):
    """The error-level results of the validator (its own output is a SARIF log)."""
    out = os.path.join(work, os.path.basename(log_path) + ".validation.sarif")
    run = subprocess.run([multitool, "validate", log_path, "-j", schema, "--output", out, "--log", "ForceOverwrite"],
                         stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                         env=dict(os.environ, DOTNET_SYSTEM_GLOBALIZATION_INVARIANT="1"))
    if not os.path.exists(out):
        return ["the validator wrote no output (exit %d): %s" % (run.returncode, run.stdout[-2000:])]
    with open(out, encoding="utf-8-sig") as f:
        validation = json.load(f)
    failures = []
    for r in validation["runs"]:
        for note in r.get("invocations", [{}])[0].get("toolExecutionNotifications", []):
            if note.get("level") == "error":
                failures.append("validator: %s" % note["message"]["text"])
        for result in r.get("results", []):
            if result.get("level", "warning") == "error":
                message = result["message"]
                failures.append("validator %s: %s" % (result.get("ruleId"), message.get("text") or "%s %s" % (
                    message.get("id"), ", ".join(message.get("arguments", [])))))
    return failures


def rule_failures(log, guide):
    """The rules against the guide's table."""
    rules = log["runs"][0]["tool"]["driver"]["rules"]
    ids = [r["id"] for r in rules]
    failures = ["rule %s appears %d times" % (i, ids.count(i)) for i in sorted(set(ids)) if ids.count(i) > 1]
    in_guide = {i: (severity, text) for i, severity, text in guide}
    failures += ["no rule for %s" % i for i in sorted(set(in_guide) - set(ids))]
    for r in rules:
        if r["id"] not in in_guide:
            failures.append("rule %s is not in the guide" % r["id"])
            continue
        severity, text = in_guide[r["id"]]
        if r["defaultConfiguration"]["level"] != severity:
            failures.append("rule %s is %s, the guide says %s" % (r["id"], r["defaultConfiguration"]["level"],
                                                                  severity))
        if r["help"]["markdown"] != text or r["fullDescription"]["text"] != text.replace("`", ""):
            failures.append("rule %s's help is not the guide's: %r" % (r["id"], r["help"]))
        if not r["shortDescription"]["text"].endswith("."):
            failures.append("rule %s's short description is no sentence" % r["id"])
    return failures


def result_failures(log):
    """Each result against its rule; each location relative to PACKAGEROOT, declared in the run."""
    run = log["runs"][0]
    rules = run["tool"]["driver"]["rules"]
    base = run["originalUriBaseIds"]["PACKAGEROOT"]["uri"]
    failures = [] if base.startswith("file:///") and base.endswith("/") else ["PACKAGEROOT is %r" % base]
    for result in run["results"]:
        index = result.get("ruleIndex", -1)
        rule = rules[index] if 0 <= index < len(rules) else {"id": "(ruleIndex %d)" % index}
        if rule["id"] != result["ruleId"] or result["level"] != rule.get("defaultConfiguration", {}).get("level"):
            failures.append("result %s (%s) does not match rule %s" % (result["ruleId"], result["level"], rule["id"]))
        for location in result["locations"]:
            artifact = location["physicalLocation"]["artifactLocation"]
            uri = artifact["uri"]
            if artifact["uriBaseId"] != "PACKAGEROOT" or ":" in uri or "\\" in uri or uri.startswith("/"):
                failures.append("result %s has location %r" % (result["ruleId"], artifact))
            if not ENCODED_PATH.fullmatch(uri):
                failures.append("result %s's URI %r is not percent-encoded" % (result["ruleId"], uri))
    return failures


def run_checker(args, mode, root):
    command = [RUN_SH, args.wine_root, "win32", "LC_ALL=en_US.UTF-8", "--", args.checker, mode, windows_path(root)]
    run = subprocess.run(command, env=host_env(), stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=120)
    return run.returncode, run.stdout.decode("utf-8")


def unix_path_of(base, uri):
    """The Unix path a URI below PACKAGEROOT names, through Wine's Z: drive."""
    path = urllib.parse.unquote(urllib.parse.urljoin(base, uri)[len("file:///"):])
    if not path.upper().startswith("Z:/"):
        return None
    return path[2:]


def check_package(args, name, tree, exit_code, schema, multitool):
    root = os.path.join(args.work, name, "pkg")
    shutil.rmtree(os.path.dirname(root), ignore_errors=True)
    lay_out(args, case(name, tree), root)
    status, text = run_checker(args, "--sarif", root)
    json_status, json_text = run_checker(args, "--json", root)
    failures = []
    if status != exit_code or json_status != exit_code:
        failures.append("exit code %d with --sarif and %d with --json, want %d" % (status, json_status, exit_code))
    log_path = os.path.join(args.work, name, "log.sarif")
    with open(log_path, "w", encoding="utf-8") as f:
        f.write(text)
    try:
        log, report = json.loads(text), json.loads(json_text)
    except ValueError as error:
        return failures + ["no JSON on stdout (%s): %r" % (error, text[:300])]
    failures += check_log(args, log, log_path, schema, multitool)

    # The results are the report's findings, each about a file or folder that is there.
    base = log["runs"][0]["originalUriBaseIds"]["PACKAGEROOT"]["uri"]
    if unix_path_of(base, "") != root + "/":
        failures.append("PACKAGEROOT %s is not the package root %s" % (base, root))
    got = [(r["ruleId"], r["level"], r["message"]["text"]) for r in log["runs"][0]["results"]]
    want = [(f["id"], f["severity"], f["message"]) for f in report["findings"]]
    if got != want:
        failures.append("results %s, the JSON report's findings %s" % (got, want))
    for result, finding in zip(log["runs"][0]["results"], report["findings"]):
        uri = result["locations"][0]["physicalLocation"]["artifactLocation"]["uri"]
        path = unix_path_of(base, uri)
        # What is missing is located where it belongs, in a folder that is there.
        if path is None or not os.path.isdir(os.path.dirname(path.rstrip("/"))):
            failures.append("%s's location %r names nothing there (%s)" % (result["ruleId"], uri, path))
        elif os.path.relpath(path, root).replace("/", "\\") != (finding["folder"] or "."):
            failures.append("%s's location %r is not the report's folder %r" % (result["ruleId"], uri,
                                                                                 finding["folder"]))
    return failures


def check_log(args, log, log_path, schema, multitool):
    failures = schema_errors(schema, log_path)
    failures += multitool_errors(multitool, schema, log_path, os.path.dirname(log_path))
    failures += rule_failures(log, rules_in_guide(args.guide))
    failures += result_failures(log)
    return failures


def check_every_finding(args, schema, multitool):
    run = subprocess.run([RUN_SH, args.wine_root, "win32", "--", args.every_finding], env=host_env(),
                         stdout=subprocess.PIPE, timeout=120)
    os.makedirs(os.path.join(args.work, "every"), exist_ok=True)
    log_path = os.path.join(args.work, "every", "log.sarif")
    with open(log_path, "wb") as f:
        f.write(run.stdout)
    log = json.loads(run.stdout.decode("utf-8"))
    failures = check_log(args, log, log_path, schema, multitool)
    reported = {r["ruleId"] for r in log["runs"][0]["results"]}
    failures += ["no result of %s" % i for i, _, _ in rules_in_guide(args.guide) if i not in reported]
    return failures


def check_script(args, schema, multitool):
    """tools/check-package.sh PACKAGE --sarif on the demo package, as an author runs it."""
    root = os.path.join(args.work, "demo", "pkg")
    run = subprocess.run([args.check_package, root, "--sarif"], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                         timeout=600)
    failures = [] if run.returncode == 0 else ["exit code %d: %s" % (run.returncode, run.stderr.decode()[-2000:])]
    os.makedirs(os.path.join(args.work, "script"), exist_ok=True)
    log_path = os.path.join(args.work, "script", "log.sarif")
    with open(log_path, "wb") as f:
        f.write(run.stdout)
    try:
        log = json.loads(run.stdout.decode("utf-8"))
    except ValueError as error:
        return failures + ["no JSON on stdout (%s): %r" % (error, run.stdout[:300])]
    return failures + check_log(args, log, log_path, schema, multitool)


def main():
    if len(sys.argv) == 4 and sys.argv[1] == "--schema-only":
        return schema_only(sys.argv[2], sys.argv[3])
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    for option in ("--checker", "--standin", "--every-finding", "--guide", "--npm", "--wine-root", "--work"):
        parser.add_argument(option, required=True)
    parser.add_argument("--check-package", help="also check the demo package through this script")
    args = parser.parse_args()
    schema, multitool = install_validators(args.npm)

    checks = [("demo", lambda: check_package(args, "demo", DEMO, 0, schema, multitool)),
              ("mistakes", lambda: check_package(args, "mistakes", MISTAKES, 1, schema, multitool)),
              ("every finding", lambda: check_every_finding(args, schema, multitool))]
    if args.check_package:
        checks.append(("check-package.sh --sarif", lambda: check_script(args, schema, multitool)))
    failed = 0
    for name, check in checks:
        failures = check()
        print(("FAIL %s" if failures else "ok   %s") % name)
        for f in failures:
            print("     " + f)
        failed += bool(failures)
    print("%d of %d logs failed" % (failed, len(checks)) if failed else "all %d logs passed" % len(checks))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
