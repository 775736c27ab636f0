#!/usr/bin/env python3
"""Runs the launcher's end-to-end scenarios under Wine.

A scenario is plain data (see scenario() below): a package tree, a Wine prefix
and environment, the launcher's file name and place, how the dialog is answered,
and what must be seen. For each one the runner lays out the package, starts the
real Setup.exe under Wine, lets the probe read and answer the dialog, waits for
the launcher to exit, and compares what the probe read and what the stand-in
installer recorded with the expectations.

Tables are the modules named table_*.py in tests/e2e/; each defines
SCENARIOS, a list of scenario() results. Every scenario belongs to a group, and
each group is one CTest test.

  scenario_runner.py --list-groups
  scenario_runner.py --group GROUP --setup EXE --probe EXE --standin EXE \
      --starter EXE --wine-root DIR --work DIR [--only NAME] [--verbose] [unittest options]
"""

import argparse
import glob
import hashlib
import importlib.util
import json
import os
import shutil
import signal
import subprocess
import tempfile
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
RUN_SH = os.path.join(HERE, "..", "wine", "run.sh")
from kit.medium.wine_paths import windows_path
from kit.preview.prediction import predicted_platform, prediction_differences
from tests.lib import mirror  # the slow and failing medium
from tests.lib import host_tests, pe
from tests.lib.dialog_layouts import WS_EX_LAYOUTRTL, dialog_layouts
from tests.wine import prefix_state

# Markers in a package tree (values of the tree dict).
INSTALLER = "<stand-in installer>"  # a copy of the stand-in Install.exe
DIRECTORY = "<empty directory>"
# Copies of the stand-in whose headers are whole, cut short of the end of its
# sections' raw data (a truncated copy or download) by a byte and by a sector
# (512 bytes), and one cut exactly there (the symbol table after them dropped).
INSTALLER_CUT_A_BYTE_SHORT = "<stand-in installer, a byte short of its sections' end>"
INSTALLER_CUT_A_SECTOR_SHORT = "<stand-in installer, a sector short of its sections' end>"
INSTALLER_AT_SECTIONS_END = "<stand-in installer, cut at its sections' end>"
CUT_INSTALLERS = {INSTALLER_CUT_A_BYTE_SHORT: 1, INSTALLER_CUT_A_SECTOR_SHORT: 512, INSTALLER_AT_SECTIONS_END: 0}
INSTALLER_FIRST_BYTES = "<stand-in installer, its first %d bytes>"


def installer_cut_to(size):
    """Marker for a copy of the stand-in's first `size` bytes: one cut inside its
    headers, say (past the subsystem field at 222, short of the section table's
    end: 1,056 bytes in the gcc build, 1,048 in clang's)."""
    return INSTALLER_FIRST_BYTES % size


def cut_size(content):
    """The size of an installer_cut_to() marker, or None for any other value."""
    if isinstance(content, str) and content.startswith(INSTALLER_FIRST_BYTES.split("%")[0]):
        return int(content[len(INSTALLER_FIRST_BYTES.split("%")[0]):].split(" ")[0])
    return None

# Marker for an expected caption: the model title of the folder that the
# platform folder's listing gives last, read from below WIN32.
LAST_LISTED_TITLE = "<title of the last folder listed>"

ENGLISH_LABELS = ("Select Language:", "OK", "Cancel")

# The dialog template's geometry in dialog units, as the build makes the templates.
LAYOUTS = dialog_layouts()

# From its start, the launcher must have shown its dialog, been answered and
# exited within this bound: a safety net against hangs, not a speed test.
EXIT_BOUND_S = 60
PROBE_TIMEOUT_MS = EXIT_BOUND_S * 1000
# How long an installer may take to record its start (or its end, once
# released) after the launcher exited.
RECORD_TIMEOUT_S = 60

# Runs a command without the capabilities that let root ignore file modes.
WITHOUT_DAC_OVERRIDE = ["setpriv", "--inh-caps=-dac_override,-dac_read_search",
                        "--bounding-set=-dac_override,-dac_read_search"]


# ---------------------------------------------------------------- the data

def description_file(title):
    """A DRVINFO.INI whose [MODELINFO] MODELTITLE is `title`."""
    return "[MODELINFO]\r\nMODELTITLE=%s\r\n" % title


def description_file_without_title():
    """A DRVINFO.INI that has the section but not the key."""
    return "[MODELINFO]\r\nMODELNAME=Not the title\r\n[OTHER]\r\nMODELTITLE=Wrong section\r\n"


def language_folder(platform, folder, title="Model", installer=True, description=True):
    """Tree entries of one language folder: its installer and description file.

    `title` None writes a description file without the key; `description` False
    writes none; `installer` may be False (none), True (the stand-in) or a text
    (a file that is no program).
    """
    entries = {"%s/%s" % (platform, folder): DIRECTORY}
    if installer is True:
        entries["%s/%s/Install.exe" % (platform, folder)] = INSTALLER
    elif installer:
        entries["%s/%s/Install.exe" % (platform, folder)] = installer
    if description:
        text = description_file(title) if title is not None else description_file_without_title()
        entries["%s/%s/DRVINFO.INI" % (platform, folder)] = text
    return entries


def package(*parts):
    """Merges tree dicts into one package tree."""
    tree = {}
    for part in parts:
        tree.update(part)
    return tree


def medium(delay_ms=0, fail_listings=None, fail_reads=None):
    """A medium the package is read from: a mirror of the laid-out tree that
    waits delay_ms on every open and listing. fail_listings: folder (relative
    path) -> how many entries its listing hands out before it fails with EIO;
    fail_reads: files whose reads fail with EIO."""
    return {"delay_ms": delay_ms, "fail_listings": dict(fail_listings or {}), "fail_reads": list(fail_reads or [])}


def scenario(name, group, tree, prefix="win32", env=None, package_dir="pkg", launcher="Setup.exe",
             drive=None, answer="ok", select=None, modes=None, dos_attributes=None,
             parent_tree=None, module_path_length=None, description_path_length=None, without_dac_override=False,
             from_unix=False, medium=None, **expect):
    """One scenario as plain data.

    tree: relative path (with "/") -> text, bytes, INSTALLER or DIRECTORY.
    modes: relative path -> Unix mode, set once the tree is laid out.
    dos_attributes: relative path -> DOS attribute bits that Wine keeps in the
      user.DOSATTRIB extended attribute (0x2 hidden, 0x4 system).
    parent_tree: a tree laid out in every folder above the package root, up to
      the scenario's work folder (package_dir may name nested folders).
    module_path_length: the package root becomes package_dir followed by nested
      folders that make the launcher's Windows path exactly this long.
    description_path_length: (folder, length): the package root becomes
      package_dir followed by nested folders that make the Windows path of
      WIN32\<folder>\DRVINFO.INI exactly this long (the launcher's own path
      stays shorter, and the checker is held to the launcher as anywhere).
    without_dac_override: run every Wine program of the scenario without the
      capabilities that let root ignore file modes; the prefix's wineserver is
      stopped first so that it too starts restricted, so the prefix must be one
      that no other test uses at the same time.
    from_unix: start the launcher by its Unix path, as a file manager would,
      rather than by its Windows path (Wine refuses a Windows path of 260
      characters or more). Otherwise the starter starts it, holding an
      inheritable handle that no installer may receive.
    env: variables for the launcher (and the probe); a UTF-8 English locale when
      no locale variable is given.
    package_dir: the package root's folder name below the scenario's work folder.
    drive: a Wine drive letter mapped to the package root for this run; the
      launcher is then started as X:\\<launcher>.
    answer: ok, cancel, enter, enter-on-cancel, escape or close; select: a
      LanguageCode to pick before answering.
    medium: a medium() the launcher reads the package from (a FUSE mirror of
      the tree); each failure it injects must be met while the launcher runs.
      Another kind of medium is a dict with "start" (scenario, tree, mount
      point, work folder -> state: it makes the medium and mounts it there),
      "stop" (state, mount point: always called), "checker_options",
      "host_lists_by_name" (the checker is told the medium's own order, which
      Wine's listing does not keep: the dialog's caption is held against the
      checker's NTFS caption), and
      "check" (scenario, facts -> failures, with the checker's report on the
      tree as well as on the mount); see tests/media/.
    expect: caption (text or LAST_LISTED_TITLE), listing (platform folder for
      LAST_LISTED_TITLE), items [(text, code), ...] in list order, items_in_any_order
      (True when the order is the resource language's collation), selected (code of
      the selected item, None for no selection), labels (prompt, OK, Cancel), layout
      (a layout of Autorun/res/layouts.tsv: wide, narrow, mirrored), started (the installer path after the package root
      as the launcher forms it, such as "Win32\\German", or None), outlives (True to
      check that the installer runs on after the launcher exited: it stays until
      the runner has seen the launcher's exit), sees_version
      ((platform id, major, minor) that GetVersionExW gives a program of the
      launcher's file name: proof that a version setting took effect), listed
      ([(name, attribute bits), ...] that the listing of the platform folder
      named by `listing` must show: proof that the fixture is what it claims),
      unlistable (True: that listing must fail), opens ({file name: count} of
      the files of that name, in any folder, that the medium saw opened until
      the launcher exited), windows ({"caption": text, "starts": bool} that
      the checker must predict for Windows where Wine, which the launcher runs
      on here, answers otherwise: the scenario's own expectations are Wine's).

    Every scenario also checks that the launcher exits with code 0 within
    EXIT_BOUND_S and that the package tree is unchanged afterwards.
    """
    known = {"caption", "listing", "items", "items_in_any_order", "selected", "labels", "layout", "started",
             "outlives", "selection_after_select", "sees_version", "listed", "unlistable", "opens", "windows"}
    unknown = set(expect) - known
    if unknown:
        raise ValueError("%s: unknown expectations %s" % (name, sorted(unknown)))
    for key in ("caption", "items", "selected", "started"):
        if key not in expect:
            raise ValueError("%s: expectation %r is required" % (name, key))
    if ("opens" in expect) != (medium is not None and "start" not in medium):
        raise ValueError("%s: opens are counted on a medium, and only there" % name)
    if medium is not None and (drive or from_unix or module_path_length or description_path_length or
                               without_dac_override):
        raise ValueError("%s: a medium is mirrored below the work folder and read with root's rights" % name)
    return {"name": name, "group": group, "tree": tree, "prefix": prefix, "env": dict(env or {}),
            "package_dir": package_dir, "launcher": launcher, "drive": drive, "answer": answer,
            "select": select, "modes": dict(modes or {}),
            "dos_attributes": dict(dos_attributes or {}), "parent_tree": parent_tree,
            "module_path_length": module_path_length, "description_path_length": description_path_length,
            "without_dac_override": without_dac_override, "from_unix": from_unix, "medium": medium,
            "expect": expect}


def load_scenarios():
    scenarios = []
    for path in sorted(glob.glob(os.path.join(HERE, "..", "e2e", "table_*.py"))):
        found = importlib.util.spec_from_file_location(os.path.basename(path)[:-3], path)
        module = importlib.util.module_from_spec(found)
        found.loader.exec_module(module)
        scenarios.extend(module.SCENARIOS)
    names = [s["name"] for s in scenarios]
    duplicates = sorted({n for n in names if names.count(n) > 1})
    if duplicates:
        raise ValueError("duplicate scenario names: %s" % duplicates)
    return scenarios


# ---------------------------------------------------------------- the fixture

def lay_out_tree(root, tree, standin):
    os.makedirs(root, exist_ok=True)
    for relative, content in sorted(tree.items()):
        path = os.path.join(root, *relative.split("/"))
        if content == DIRECTORY:
            os.makedirs(path, exist_ok=True)
            continue
        os.makedirs(os.path.dirname(path), exist_ok=True)
        if content == INSTALLER:
            shutil.copyfile(standin, path)
        elif content in CUT_INSTALLERS:
            with open(standin, "rb") as f:
                program = f.read()
            with open(path, "wb") as f:
                f.write(program[:pe.header(program)["sections_end"] - CUT_INSTALLERS[content]])
        elif cut_size(content) is not None:
            with open(standin, "rb") as f:
                program = f.read(cut_size(content))
            with open(path, "wb") as f:
                f.write(program)
        elif isinstance(content, bytes):
            with open(path, "wb") as f:
                f.write(content)
        else:
            with open(path, "w", encoding="utf-8", newline="") as f:
                f.write(content)


def apply_modes(root, modes):
    # Deepest first, so that a folder closed to its owner is closed last.
    for relative in sorted(modes, key=lambda r: r.count("/"), reverse=True):
        os.chmod(os.path.join(root, *relative.split("/")), modes[relative])


def set_dos_attributes(root, attributes):
    for relative, bits in attributes.items():
        os.setxattr(os.path.join(root, *relative.split("/")), "user.DOSATTRIB", b"0x%x" % bits)


def padded_package_dir(work, package_dir, below_root, length):
    """package_dir with nested folders below it that make the Windows path of
    `below_root` (a path below the package root, such as "Setup.exe") exactly
    `length` characters long."""
    fixed = len(windows_path(os.path.join(work, package_dir))) + len("\\" + below_root)
    if length - fixed < 2:
        raise ValueError("the work folder is too deep for a path of %d characters to %s" % (length, below_root))
    return "/".join([package_dir] + padding_folders(length - fixed))


def padding_folders(missing):
    """Names of nested folders that, each with its separator, add exactly
    `missing` (at least 2) characters to a path."""
    parts = []
    while missing > 0:
        # Each folder adds itself and a separator, and leaves no remainder of
        # 1, which no folder could fill.
        size = missing - 1 if missing <= 101 else min(100, missing - 3)
        parts.append("d" * size)
        missing -= size + 1
    return parts


def parent_folders(work, package_dir):
    """The folders between the work folder and the package root, outermost first."""
    parts = package_dir.split("/")
    return [os.path.join(work, *parts[:n]) for n in range(1, len(parts))]


def snapshot_tree(top):
    """Every entry below `top`: its mode (kind included), size, mtime and a hash
    of its contents."""
    entries = {}
    for folder, dirs, files in os.walk(top):
        for name in dirs + files:
            path = os.path.join(folder, name)
            st = os.lstat(path)
            digest = None
            if os.path.isfile(path) and not os.path.islink(path):
                with open(path, "rb") as f:
                    digest = hashlib.sha256(f.read()).hexdigest()
            entries[os.path.relpath(path, top)] = (oct(st.st_mode), st.st_size, st.st_mtime_ns, digest)
    return entries


def compare_snapshots(before, after):
    failures = []
    for relative in sorted(set(before) | set(after)):
        if relative not in after:
            failures.append("package changed: %s is gone" % relative)
        elif relative not in before:
            failures.append("package changed: %s appeared" % relative)
        elif before[relative] != after[relative]:
            failures.append("package changed: %s was %s, is %s" % (relative, before[relative], after[relative]))
    return failures[:10] + (["... %d more changes" % (len(failures) - 10)] if len(failures) > 10 else [])


def title_in_description(text):
    """What GetPrivateProfileString gives for [MODELINFO] MODELTITLE of `text`."""
    if text is None or not isinstance(text, str):
        return ""
    section = None
    for line in text.splitlines():
        line = line.strip()
        if line.startswith("[") and line.endswith("]"):
            section = line[1:-1].strip().lower()
        elif section == "modelinfo" and "=" in line:
            key, value = line.split("=", 1)
            if key.strip().lower() == "modeltitle":
                value = value.strip()
                if len(value) >= 2 and value[0] == value[-1] == '"':
                    value = value[1:-1]
                return value
    return ""


def scenario_env(s):
    env = dict(s["env"])
    if not any(k in env for k in ("LC_ALL", "LANG", "LC_MESSAGES")):
        env["LC_ALL"] = "en_US.UTF-8"
    return env


def host_env():
    """The caller's environment without its locale, which each scenario sets."""
    return {k: v for k, v in os.environ.items() if not (k.startswith("LC_") or k in ("LANG", "LANGUAGE"))}


def wine_command(args, s, variables, program, program_args):
    pairs = ["%s=%s" % (k, v) for k, v in sorted(variables.items())]
    # Only root holds the override; for anyone else file modes hold anyway.
    restriction = WITHOUT_DAC_OVERRIDE if s["without_dac_override"] and os.geteuid() == 0 else []
    return restriction + [RUN_SH, args.wine_root, s["prefix"]] + pairs + ["--", program] + list(program_args)


def stop_wineserver(wine_root, prefix):
    """Stops the wineserver of the prefix, so that the next program there
    starts a new one (with that program's environment and capabilities)."""
    env = dict(host_env(), WINEPREFIX=os.path.join(wine_root, prefix))
    subprocess.run(["wineserver", "-k"], env=env, stderr=subprocess.DEVNULL, timeout=60)
    subprocess.run(["wineserver", "-w"], env=env, stderr=subprocess.DEVNULL, timeout=60)


def drive_link(args, s):
    return os.path.join(args.wine_root, s["prefix"], "dosdevices", s["drive"].lower() + ":")


# ---------------------------------------------------------------- the run

def run_probe_listing(args, s, pattern):
    command = wine_command(args, s, scenario_env(s), args.probe, ["list", pattern])
    out = subprocess.run(command, env=host_env(), stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                         timeout=60, check=True).stdout
    return json.loads(out.decode("utf-8"))["entries"]


def run_probe_version(args, s, work):
    """What GetVersionExW tells a program of the launcher's file name."""
    folder = os.path.join(work, "version")
    os.makedirs(folder, exist_ok=True)
    program = os.path.join(folder, s["launcher"])
    shutil.copyfile(args.probe, program)
    command = wine_command(args, s, scenario_env(s), program, ["version"])
    out = subprocess.run(command, env=host_env(), stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                         timeout=60, check=True).stdout
    report = json.loads(out.decode("utf-8"))
    return [report["platform"], report["major"], report["minor"]]


def read_records(path):
    if not os.path.exists(path):
        return []
    with open(path, encoding="utf-8") as f:
        return [json.loads(line) for line in f if line.strip()]


def wait_for_record(path, event, timeout_s):
    """The records once one of kind `event` is there, or what there is at the timeout."""
    deadline = time.monotonic() + timeout_s
    while True:
        records = read_records(path)
        if any(r["event"] == event for r in records) or time.monotonic() >= deadline:
            return records
        time.sleep(0.05)


def run_in_wine(command, timeout, env=None, **options):
    """Runs a command that starts a Wine program and returns it with its output.
    Its standard error goes to a file, not a pipe: a wineserver the program
    starts inherits that handle and holds it until it exits, seconds later, and
    a pipe would make every run wait for that."""
    with tempfile.TemporaryFile() as errors:
        run = subprocess.run(command, env=host_env() if env is None else env, stdout=subprocess.PIPE,
                             stderr=errors, timeout=timeout, **options)
        errors.seek(0)
        run.stderr = errors.read()
    return run


def run_checker(args, s, root, options=()):
    """The package checker's report on the scenario's package, in the same
    prefix, environment and rights as the launcher ran."""
    command = wine_command(args, s, scenario_env(s), args.checker, ["--json"] + list(options) + [root])
    run = run_in_wine(command, timeout=120)
    try:
        report = json.loads(run.stdout.decode("utf-8"))
    except ValueError:
        report = None
    return {"exit_code": run.returncode, "report": report,
            "stderr": run.stderr.decode("utf-8", "replace")[-500:]}


def stop_process_group(process):
    try:
        os.killpg(process.pid, signal.SIGKILL)
    except ProcessLookupError:
        pass
    process.wait()


def run_scenario(args, s):
    """Runs one scenario; returns (failures, facts) with facts for the report."""
    work = os.path.join(args.work, s["name"])
    mirror.unmount_stale(os.path.join(work, "medium"))
    shutil.rmtree(work, ignore_errors=True)
    package_dir = s["package_dir"]
    if s["module_path_length"]:
        package_dir = padded_package_dir(work, package_dir, s["launcher"], s["module_path_length"])
    elif s["description_path_length"]:
        folder, length = s["description_path_length"]
        package_dir = padded_package_dir(work, package_dir, "WIN32\\%s\\DRVINFO.INI" % folder, length)
    package_root = os.path.join(work, *package_dir.split("/"))
    cwd = os.path.join(work, "cwd")
    record = os.path.join(work, "record.jsonl")
    os.makedirs(cwd)
    if s["parent_tree"]:
        for folder in parent_folders(work, package_dir):
            lay_out_tree(folder, s["parent_tree"], args.standin)
    lay_out_tree(package_root, s["tree"], args.standin)
    shutil.copyfile(args.setup, os.path.join(package_root, s["launcher"]))
    set_dos_attributes(package_root, s["dos_attributes"])
    apply_modes(package_root, s["modes"])
    # Everything the launcher could reach: the package and the folders above it.
    package_top = os.path.join(work, package_dir.split("/")[0])
    before = snapshot_tree(package_top)
    if s["without_dac_override"]:
        stop_wineserver(args.wine_root, s["prefix"])

    link = None
    mirrored = None
    mounted = None
    if s["medium"] and "start" in s["medium"]:
        mount = os.path.join(work, "medium")
        mounted = s["medium"]["start"](s, package_root, mount, work)
        facts_of_medium = {"medium_state": mounted}
        root = windows_path(mount)
    elif s["medium"]:
        mount, medium_log = os.path.join(work, "medium"), os.path.join(work, "medium.log")
        mirrored = mirror.start_mirror(
            package_root, mount, medium_log, s["medium"]["delay_ms"],
            {"/" + path: count for path, count in s["medium"]["fail_listings"].items()},
            ["/" + path for path in s["medium"]["fail_reads"]])
        root = windows_path(mount)
    elif s["drive"]:
        link = drive_link(args, s)
        if os.path.lexists(link):
            os.remove(link)
        os.symlink(os.path.abspath(package_root), link)
        root = s["drive"].upper() + ":"
    else:
        root = windows_path(package_root)
    launcher = root + "\\" + s["launcher"]
    start_as = os.path.join(package_root, s["launcher"]) if s["from_unix"] else launcher

    env = scenario_env(s)
    token = "token-%s-%d" % (s["name"], os.getpid())
    launcher_env = dict(env, E2E_RECORD=windows_path(record), E2E_TOKEN=token)
    # An installer that is to outlive the launcher stays until this file
    # appears, once the launcher's exit has been seen.
    release = os.path.join(work, "release-installer")
    if s["expect"].get("outlives"):
        launcher_env["E2E_STAY_UNTIL"] = windows_path(release)

    facts = {"root": root}
    if mounted:
        facts.update(facts_of_medium)
    try:
        with open(os.path.join(work, "launcher.log"), "wb") as log:
            started = time.monotonic()
            # A Windows parent that holds an inheritable handle starts the
            # launcher, so that the installer shows whether it was handed on.
            start = [start_as, []] if s["from_unix"] else [args.starter, [launcher]]
            process = subprocess.Popen(wine_command(args, s, launcher_env, *start),
                                       env=host_env(), cwd=cwd, stdout=log, stderr=log, start_new_session=True)
        try:
            probe_args = ["dialog", launcher, s["answer"], "--timeout", str(PROBE_TIMEOUT_MS)]
            if s["select"] is not None:
                probe_args += ["--select", str(s["select"])]
            # Files, not pipes: when the probe is the prefix's first process, the
            # wineserver it starts keeps its output open until the server ends.
            with open(os.path.join(work, "probe.out"), "w+b") as out, \
                    open(os.path.join(work, "probe.err"), "w+b") as err:
                subprocess.run(wine_command(args, s, env, args.probe, probe_args), env=host_env(),
                               stdout=out, stderr=err, timeout=3 * EXIT_BOUND_S)
                out.seek(0)
                err.seek(0)
                probe_out, probe_err = out.read(), err.read()
            facts["probe_stderr"] = probe_err.decode("utf-8", "replace")
            try:
                facts["probe"] = json.loads(probe_out.decode("utf-8"))
            except ValueError:
                facts["probe"] = {"found": False, "raw": probe_out.decode("utf-8", "replace")}
            if not facts["probe"].get("found"):
                # Read now, while the launcher still runs: who else is in the prefix.
                facts["prefix_state"] = prefix_state.describe_prefix(os.path.join(args.wine_root, s["prefix"]))
            try:
                facts["exit_code"] = process.wait(timeout=max(1.0, started + EXIT_BOUND_S - time.monotonic()))
                facts["seconds_to_exit"] = round(time.monotonic() - started, 1)
            except subprocess.TimeoutExpired:
                facts["exit_code"] = "did not exit within %d s" % EXIT_BOUND_S
            # Taken before the installer is released: it has not recorded its end.
            facts["records_at_exit"] = read_records(record)
            if mirrored:
                facts["medium_operations"] = mirror.read_operations(medium_log)
        finally:
            open(release, "w").close()
            if process.poll() is None:
                stop_process_group(process)

        expect = s["expect"]
        if expect["started"] is not None:
            facts["records"] = wait_for_record(record, "end" if expect.get("outlives") else "start",
                                               RECORD_TIMEOUT_S)
        else:
            facts["records"] = read_records(record)
        if expect["caption"] == LAST_LISTED_TITLE and facts["probe"].get("found"):
            platform = expect.get("listing", "WIN32")
            entries = run_probe_listing(args, s, root + "\\" + platform + "\\*")
            folders = [e["name"] for e in entries if e["directory"] and e["name"] not in (".", "..")]
            facts["listing"] = folders
            facts["expected_caption"] = (
                title_in_description(s["tree"].get("WIN32/%s/DRVINFO.INI" % folders[-1])) if folders else "Dialog")
        else:
            facts["expected_caption"] = expect["caption"]
        if "listed" in expect or expect.get("unlistable"):
            pattern = root + "\\" + expect.get("listing", "WIN32") + "\\*"
            facts["listed"] = run_probe_listing(args, s, pattern)
        if "sees_version" in expect:
            facts["sees_version"] = run_probe_version(args, s, work)
        if args.checker:
            options = s["medium"].get("checker_options", []) if mounted else []
            facts["checker"] = run_checker(args, s, root, options)
            if mounted:
                facts["checker_on_tree"] = run_checker(args, s, windows_path(package_root))
        facts["package_changes"] = compare_snapshots(before, snapshot_tree(package_top))
    finally:
        if link and os.path.lexists(link):
            os.remove(link)
        if mirrored:
            mirror.stop_mirror(mirrored, mount)
        if mounted:
            s["medium"]["stop"](mounted, mount)

    failures = check_scenario(s, facts, token, root, windows_path(cwd))
    return failures, facts


# ---------------------------------------------------------------- the checks

def mul_div(a, b, c):
    """MulDiv for the non-negative values of dialog geometry: rounded a*b/c."""
    return (a * b + c // 2) // c


def half_toward_zero(value):
    return value // 2 if value >= 0 else -((-value) // 2)


def template_controls(layout):
    """id -> (x, y, width, height); the list's height is None, not checked (it
    includes the dropped-down part)."""
    controls = dict(LAYOUTS[layout]["controls"])
    controls[1001] = controls[1001][:3] + (None,)
    return controls


def dialog_base_units(ok_rect):
    """The horizontal and vertical base units that give the OK button its size."""
    width, height = ok_rect[2] - ok_rect[0], ok_rect[3] - ok_rect[1]
    xs = [b for b in range(1, 100) if mul_div(61, b, 4) == width]
    ys = [b for b in range(1, 100) if mul_div(14, b, 8) == height]
    return (xs[0] if xs else None), (ys[0] if ys else None)


def check_layout(layout, probe):
    """Failures of the dialog's and the controls' places against the template."""
    failures = []
    shape = LAYOUTS[layout]
    mirrored = bool(probe["exstyle"] & WS_EX_LAYOUTRTL)
    if mirrored != shape["mirrored"]:
        failures.append("WS_EX_LAYOUTRTL is %s, the %s layout wants it %s"
                        % ("set" if mirrored else "clear", layout, "set" if shape["mirrored"] else "clear"))
    controls = {c["id"]: c for c in probe["controls"]}
    missing = sorted(set(template_controls(layout)) - set(controls))
    if missing:
        return failures + ["controls missing: %s" % missing]
    bux, buy = dialog_base_units(controls[1]["rect"])
    if bux is None or buy is None:
        return failures + ["OK button of %s fits no base units" % controls[1]["rect"]]
    cl, ct, cr, cb = probe["client_rect"]
    width, height = shape["size"]
    if cr - cl != mul_div(width, bux, 4):
        failures.append("client width %d px, the %s layout gives %d (%d dialog units)"
                        % (cr - cl, layout, mul_div(width, bux, 4), width))
    if cb - ct != mul_div(height, buy, 8):
        failures.append("client height %d px, want %d" % (cb - ct, mul_div(height, buy, 8)))
    for control_id, (x, y, w, h) in sorted(template_controls(layout).items()):
        px, pw, py = mul_div(x, bux, 4), mul_div(w, bux, 4), mul_div(y, buy, 8)
        left = cr - px - pw if shape["mirrored"] else cl + px
        want = [left, ct + py, left + pw, ct + py + mul_div(h, buy, 8) if h is not None else None]
        got = list(controls[control_id]["rect"])
        if h is None:
            got[3] = None
        if got != want:
            failures.append("control %d at %s, the %s layout puts it at %s" % (control_id, got, layout, want))
    # Said plainly as well: which side the prompt and the buttons stand on.
    prompt, combo = controls[1002]["rect"], controls[1001]["rect"]
    ok, cancel = controls[1]["rect"], controls[2]["rect"]
    if shape["mirrored"]:
        if not (prompt[0] >= combo[2] and ok[0] >= cancel[2]):
            failures.append("mirrored layout: the prompt must stand right of the list and OK right of Cancel")
    elif not (prompt[2] <= combo[0] and ok[2] <= cancel[0]):
        failures.append("layout: the prompt must stand left of the list and OK left of Cancel")
    return failures


def check_centred(probe):
    left, top, right, bottom = probe["window_rect"]
    sw, sh = probe["screen"]
    want = (half_toward_zero(sw - (right - left)), half_toward_zero(sh - (bottom - top)))
    if (left, top) != want:
        return ["dialog at %s on a %dx%d screen, centred it is at %s" % ((left, top), sw, sh, want)]
    return []


def check_dialog(s, facts):
    expect, probe = s["expect"], facts["probe"]
    failures = []
    if probe["caption"] != facts["expected_caption"]:
        failures.append("caption %r, want %r%s" % (probe["caption"], facts["expected_caption"],
                                                   " (listing %s)" % facts["listing"] if "listing" in facts else ""))
    items = [(i["text"], i["data"]) for i in probe["items"]]
    want_items = [tuple(i) for i in expect["items"]]
    if expect.get("items_in_any_order"):
        if sorted(items) != sorted(want_items):
            failures.append("items %s, want %s in any order" % (items, want_items))
    elif items != want_items:
        failures.append("items %s, want %s" % (items, want_items))
    index = probe["selection"]
    selected = items[index][1] if 0 <= index < len(items) else None
    if selected != expect["selected"] or (expect["selected"] is None and index != -1):
        failures.append("selection %d (code %s), want code %s" % (index, selected, expect["selected"]))
    elif expect["selected"] is not None and [c for _, c in items].index(selected) != index:
        failures.append("selection %d, but the first item with code %s is %d"
                        % (index, selected, [c for _, c in items].index(selected)))
    labels = (probe["prompt"], probe["ok"], probe["cancel"])
    if labels != tuple(expect.get("labels", ENGLISH_LABELS)):
        failures.append("labels %s, want %s" % (labels, tuple(expect.get("labels", ENGLISH_LABELS))))
    if "selection_after_select" in expect and probe.get("selection_after_select") != expect["selection_after_select"]:
        failures.append("selection after the pick %s, want %s"
                        % (probe.get("selection_after_select"), expect["selection_after_select"]))
    # The launcher asks for no focus and sets none: read once the dialog is shown, no control has it yet, or
    # the dialog manager has given it to the first tab stop, OK, on the dialog's activation. (Whether
    # WM_INITDIALOG asked for it cannot be told from outside: list_tests holds the procedure to that.)
    if probe.get("focus") not in (0, 1):
        failures.append("control %s has the focus once the dialog is shown; the launcher sets none, and the "
                        "dialog manager gives it to OK (1) at most" % probe.get("focus"))
    failures += check_centred(probe)
    failures += check_layout(expect.get("layout", "wide"), probe)
    return failures


def started_children(probe):
    """The launcher's child processes, without the programs of the system that
    Wine starts for a prefix's first process (its desktop, explorer.exe)."""
    return [c for c in probe.get("children") or [] if not c["path"].lower().startswith("c:\\windows\\")]


def check_launch(s, facts, token, root, cwd):
    expect, probe = s["expect"], facts["probe"]
    failures = []
    starts = [r for r in facts["records"] if r["event"] == "start"]
    children = started_children(probe)
    if expect["started"] is None:
        if starts or children:
            failures.append("nothing may start, but: records %s, child processes %s" % (starts, children))
        return failures
    if len(starts) != 1:
        return ["one installer must start, records: %s" % facts["records"]]
    start = starts[0]
    program = root + "\\" + expect["started"] + "\\Install.exe"
    # The module path is the file's own (Windows names it with the case on disk).
    if start["module"].lower() != program.lower():
        failures.append("started %r, want %r" % (start["module"], program))
    if start["command_line"] != '"%s"' % program:
        failures.append("command line %r, want %r" % (start["command_line"], '"%s"' % program))
    if start["cwd"].rstrip("\\").lower() != cwd.lower():
        failures.append("installer's current directory %r, want the launcher's %r" % (start["cwd"], cwd))
    if start["token"] != token:
        failures.append("installer's E2E_TOKEN %r, want the launcher's %r" % (start["token"], token))
    if start.get("inherit") is None:
        failures.append("the launcher was not started by a parent holding an inheritable handle")
    elif start["inherit"]["held"]:
        failures.append("the installer holds the handle %s that the launcher's parent made inheritable"
                        % start["inherit"]["handle"])
    if expect.get("outlives"):
        if start["pid"] not in [c["pid"] for c in children]:
            failures.append("the installer (pid %s) was not alive when the launcher had exited (children %s)"
                            % (start["pid"], probe.get("children")))
        if any(r["event"] == "end" for r in facts["records_at_exit"]):
            failures.append("the installer had ended before the launcher exited")
        ends = [r for r in facts["records"] if r["event"] == "end"]
        if not ends:
            failures.append("the installer never reached its end within %d s of its release" % RECORD_TIMEOUT_S)
        elif not ends[0].get("released"):
            failures.append("the installer ended on its own bound, never released")
    return failures


def check_fixture(s, facts):
    """Failures of the fixture itself: Wine must see the tree and the system as
    the scenario says, or the scenario proves nothing."""
    expect = s["expect"]
    failures = []
    if "sees_version" in expect and facts["sees_version"] != list(expect["sees_version"]):
        failures.append("a program named %s sees version %s, want %s"
                        % (s["launcher"], facts["sees_version"], list(expect["sees_version"])))
    if expect.get("unlistable") and facts["listed"]:
        failures.append("the platform folder should not be listable, but lists %s"
                        % [e["name"] for e in facts["listed"]])
    for name, bits in expect.get("listed", []):
        found = [e for e in facts["listed"] if e["name"] == name]
        if not found:
            failures.append("the listing lacks %r: %s" % (name, [e["name"] for e in facts["listed"]]))
        elif found[0]["attributes"] & bits != bits:
            failures.append("%r has attributes 0x%x, want bits 0x%x" % (name, found[0]["attributes"], bits))
    if s["medium"]:
        injected = [("fail-list", "/" + p) for p in s["medium"].get("fail_listings", {})] + \
                   [("fail-read", "/" + p) for p in s["medium"].get("fail_reads", [])]
        for kind, path in injected:
            if (kind, path) not in facts.get("medium_operations", []):
                failures.append("the launcher's run never met the medium's %s of %s" % (kind, path))
    return failures


def check_opens(s, facts):
    """Failures of the counts of files opened on the medium."""
    failures = []
    operations = facts.get("medium_operations", [])
    for name, count in sorted(s["expect"].get("opens", {}).items()):
        opened = [path for kind, path in operations
                  if kind == "open" and path.rsplit("/", 1)[-1].lower() == name.lower()]
        if len(opened) != count:
            failures.append("%d opens of %s, want %d: %s" % (len(opened), name, count, opened))
    return failures


def check_prediction(s, facts):
    """Failures of the package checker's prediction against what the launcher
    really showed and started: the items as codes, the caption, the
    preselection, and the installer that OK started or not."""
    checked = facts["checker"]
    report = checked["report"]
    if report is None or checked["exit_code"] not in (0, 1):
        return ["checker: exit code %s, output no JSON report (%s)" % (checked["exit_code"], checked["stderr"])]
    probe = facts["probe"]
    shown = [i["data"] for i in probe["items"]]
    index = probe["selection"]
    selected = shown[index] if 0 <= index < len(shown) else None
    if s["prefix"] == "win98" or s["launcher"] == "Setup-win98.exe":
        # The 9x family gets nothing, which the checker states once for all packages.
        notes = [f["id"] for f in report["findings"]]
        return [] if not shown and "nothing-on-9x" in notes else ["checker: 9x note %s, launcher showed %s"
                                                                   % (notes, shown)]
    platform = predicted_platform(report)
    failures = prediction_differences(report, shown, selected, probe["caption"])
    windows = s["expect"].get("windows", {})
    if "caption" in windows and platform["caption"] != windows["caption"]:
        failures.append("checker predicts caption %r on Windows, want %r" % (platform["caption"], windows["caption"]))
    chosen = s["select"] if s["select"] is not None else selected
    if s["answer"] in ("ok", "enter") and chosen is not None:
        predicted = [i for i in platform["items"] if i["code"] == chosen]
        if not predicted:
            return failures + ["checker predicts no item of code %s, which OK was given on" % chosen]
        item = predicted[0]
        starts = [r for r in facts["records"] if r["event"] == "start"]
        if "starts" in windows:
            # Wine starts what Windows does not (or the other way round): the
            # launcher shows Wine's answer, the checker must give Windows'.
            if item["starts"] != windows["starts"]:
                failures.append("checker predicts that %s %s on Windows, want %s"
                                % (item["installer"], "starts" if item["starts"] else "does not start",
                                   "it starts" if windows["starts"] else "it does not"))
        elif item["starts"] and [r["module"].lower() for r in starts] != [item["installer"].lower()]:
            failures.append("checker predicts that OK starts %s, the launcher started %s"
                            % (item["installer"], [r["module"] for r in starts]))
        elif not item["starts"] and starts:
            failures.append("checker predicts that %s does not start, but the launcher started %s"
                            % (item["installer"], [r["module"] for r in starts]))
    return failures


def check_scenario(s, facts, token, root, cwd):
    probe = facts["probe"]
    failures = check_fixture(s, facts) + facts["package_changes"]
    if not probe.get("found"):
        return failures + ["no dialog of %s appeared (probe: %s %s); %s"
                           % (s["launcher"], probe, facts.get("probe_stderr", ""), facts.get("prefix_state"))]
    if facts["exit_code"] != 0 or probe.get("exit_code") != 0:
        failures.append("exit code %s (probe saw %s), want 0" % (facts["exit_code"], probe.get("exit_code")))
    if probe.get("unanswered_messages"):
        failures.append("the launcher left %d of the probe's messages unanswered within the probe's bound: "
                        "what it read of those is no answer" % probe["unanswered_messages"])
    if probe.get("other_windows"):
        failures.append("other windows appeared: %s" % probe["other_windows"])
    failures += check_dialog(s, facts)
    failures += check_launch(s, facts, token, root, cwd)
    failures += check_opens(s, facts)
    # The checker is given the root; what the launcher's own path does to it is
    # outside what the checker is asked.
    if "checker" in facts and not s["module_path_length"]:
        failures += check_prediction(s, facts)
        if s["medium"] and "check" in s["medium"]:
            failures += s["medium"]["check"](s, facts)
    return failures


# ---------------------------------------------------------------- the command

def option_parser():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--list-groups", action="store_true")
    parser.add_argument("--group")
    parser.add_argument("--only", help="run only the scenario of this name")
    parser.add_argument("--verbose", action="store_true", help="print what the probe read for passing scenarios too")
    parser.add_argument("--setup")
    parser.add_argument("--probe")
    parser.add_argument("--standin")
    parser.add_argument("--starter", help="the program that starts the launcher holding an inheritable handle")
    parser.add_argument("--checker", help="also compare the package checker's prediction with the launcher")
    parser.add_argument("--wine-root")
    parser.add_argument("--work")
    return parser


class ScenarioGroup(unittest.TestCase):
    """The scenarios of the group the command line names, one subtest each."""

    options = None  # the command line's, set before the tests run

    def test_scenarios(self):
        args = self.options
        chosen = [s for s in load_scenarios()
                  if s["group"] == args.group and (not args.only or s["name"] == args.only)]
        self.assertTrue(chosen, "no scenarios in group %r" % args.group)
        for s in chosen:
            with host_tests.row(self, s["name"]) as notes:
                started = time.monotonic()
                failures, facts = run_scenario(args, s)
                seconds = time.monotonic() - started
                probe_read = "probe read: " + json.dumps(facts["probe"], ensure_ascii=False)
                if failures:
                    self.fail("\n".join(failures + [probe_read, "(after %.1f s)" % seconds]))
                notes.append("(%.1f s, exit after %s s)" % (seconds, facts.get("seconds_to_exit")))
                if args.verbose:
                    notes.append("\n       %s\n       recorded: %s"
                                 % (probe_read, json.dumps(facts["records"], ensure_ascii=False)))


def main():
    parser = option_parser()
    if parser.parse_known_args()[0].list_groups:
        print(";".join(sorted({s["group"] for s in load_scenarios()})))
    else:
        host_tests.main(ScenarioGroup, parser)


if __name__ == "__main__":
    main()
