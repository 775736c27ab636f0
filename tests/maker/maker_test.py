"""The package maker (kit/make-package.sh), run as authors run it from a checkout.

  maker_test.py --script kit/make-package.sh --setup EXE --probe EXE --standin EXE --starter EXE
                --checker EXE --wine-root DIR --work DIR [unittest options]

Inputs: each bad description is refused with its message, exit code 2 and
nothing written. Bytes: the same description, made twice at once, gives the
same bytes of every medium, and a changed title changes only its own file. Media: a package of
every catalogue language on both platforms, each with a title of its own
outside ASCII, made as each medium; the checker finds no error on it and
reads every declared item and title, and the real launcher under Wine, run
from the medium's view, shows the declared items, caption and preselection,
and OK starts the declared installer.
"""

import argparse
import filecmp
import json
import os
import re
import shutil
import signal
import subprocess
import time
import unittest
import zipfile

from kit.maker import description as description_file
from kit.medium import check_medium, disc_image, stick_image, wine_paths, zip_download
from tests.lib import host_tests, icons, scenario_runner
from tests.lib.checker_in_wine import json_report, run_checker
from tests.release import sign_test

HERE = os.path.dirname(os.path.abspath(__file__))
GUIDE = os.path.join(HERE, "..", "..", "docs", "packages.md")
MAKE_BOUND_S = 600
GERMAN, FRENCH, ENGLISH = 159, 158, 156


def catalogue_from_guide():
    """(code, folder, English name) of each row of the guide's folder table."""
    with open(GUIDE, encoding="utf-8") as f:
        return [(int(code), folder, name) for code, folder, name in
                re.findall(r"^\| (\d{3}) \| `([^`]+)` \| ([^|]+?) \|", f.read(), re.M)]


CATALOGUE = catalogue_from_guide()
LANGUAGES = [folder for _, folder, _ in CATALOGUE]


AUTOPLAY_LABEL = "Modèle 5000 «ü»"
AUTOPLAY = '[autoplay]\nlabel = "%s"\nicon = "acme.ico"' % AUTOPLAY_LABEL


def title_of(language):
    # Outside ASCII, and each language's own.
    return "Modèle 5000 – %s «ü中ก»" % language


def toml_text(value):
    return json.dumps(value, ensure_ascii=False)


def description(name="printer", languages=LANGUAGES, titles=None, media=("tree",), caption=None,
                win32="bin/{language}/Install.exe", win64="bin/Install.exe", extra=""):
    """A description file's text; titles default to title_of() each."""
    titles = titles or {language: title_of(language) for language in languages}
    lines = ["name = %s" % toml_text(name), "languages = %s" % toml_text(list(languages)),
             "media = %s" % toml_text(list(media))]
    if caption:
        lines.append("caption = %s" % toml_text(caption))
    lines += [extra, "[installers]"]
    if win32:
        lines.append("WIN32 = %s" % toml_text(win32))
    if win64:
        lines.append("WIN64 = %s" % toml_text(win64))
    lines += ["", "[title]"] + ["%s = %s" % (language, toml_text(titles[language])) for language in languages]
    return "\n".join(lines) + "\n"


class Maker:
    """A folder with installers (copies of the stand-in) and the maker's runs on descriptions there."""

    def __init__(self, options, folder):
        self.options = options
        self.folder = folder
        shutil.rmtree(folder, ignore_errors=True)
        os.makedirs(folder)
        for language in LANGUAGES:
            os.makedirs(os.path.join(folder, "bin", language))
            shutil.copyfile(options.standin, os.path.join(folder, "bin", language, "Install.exe"))
        shutil.copyfile(options.standin, os.path.join(folder, "bin", "Install.exe"))

    def start(self, text, out, extra_args=()):
        with open(os.path.join(self.folder, "package.toml"), "w", encoding="utf-8") as f:
            f.write(text)
        return subprocess.Popen([self.options.script, "package.toml", "--out", out] + list(extra_args),
                                cwd=self.folder, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE)

    @staticmethod
    def finish(process):
        out, err = process.communicate(timeout=MAKE_BOUND_S)
        return subprocess.CompletedProcess(process.args, process.returncode, out, err)

    def run(self, text, out="out", extra_args=()):
        return self.finish(self.start(text, out, extra_args))

    def made_together(self, text, outs):
        """The outputs of runs on `text` started at once, one per name in `outs`."""
        runs = [self.finish(p) for p in [self.start(text, out) for out in outs]]
        for run in runs:
            if run.returncode != 0:
                raise AssertionError("make-package exit code %d: %s" % (run.returncode, run.stderr.decode()[-3000:]))
        return [os.path.join(self.folder, out) for out in outs]

    def made(self, text, out="out", **options):
        run = self.run(text, out, **options)
        if run.returncode != 0:
            raise AssertionError("make-package exit code %d: %s" % (run.returncode, run.stderr.decode()[-3000:]))
        return os.path.join(self.folder, out)

    def leftovers(self):
        """What a run left in the folder besides the inputs."""
        return sorted(set(os.listdir(self.folder)) - {"bin", "package.toml", "x64.exe"})


class MakerTest(unittest.TestCase):
    options = None  # the command line's, set before the tests run


class Guide(MakerTest):
    """The guide's table of the description's keys names the keys the maker reads."""

    def test_keys(self):
        with open(GUIDE, encoding="utf-8") as f:
            guide = f.read()
        section = guide[guide.index("### The description file"):guide.index("### What it makes")]
        rows = re.findall(r"^\| `\[?([a-z_]+)\]?` \| (.*) \|$", section, re.M)
        self.assertEqual(sorted(key for key, _ in rows), sorted(description_file.TOP_KEYS))
        cells = dict(rows)
        for table, keys in (("launcher", description_file.LAUNCHER_KEYS), ("autoplay", description_file.AUTOPLAY_KEYS),
                            ("media", description_file.MEDIA), ("installers", description_file.PLATFORMS)):
            with host_tests.row(self, table):
                named = set(re.findall(r"`([A-Za-z0-9_]+)`", cells[table]))
                self.assertEqual(sorted(set(keys) - named), [], "the guide's row of %s lacks these" % table)


class Inputs(MakerTest):
    """Bad input: its message, exit code 2, nothing written."""

    def test_refusals(self):
        maker = Maker(self.options, os.path.join(self.options.work, "inputs"))
        # An x64 program (the 64-bit prefix's own): below WIN32 it starts nothing.
        shutil.copyfile(os.path.join(self.options.wine_root, "win64", "drive_c", "windows", "system32", "notepad.exe"),
                        os.path.join(maker.folder, "x64.exe"))
        three = ["English", "German", "French"]
        rows = [
            ("unknown_key", description(languages=three, extra="colour = \"blue\""),
             [r"package\.toml:4: unknown key colour"]),
            ("unknown_table_key", description(languages=three, extra="[autoplay]\nlable = \"x\""),
             [r"package\.toml:5: unknown key autoplay\.lable"]),
            # The checker's own hint for a near spelling.
            ("near_spelling", description(languages=["English", "Germen"], win32="bin/Install.exe"),
             [r'package\.toml:2: language Germen: .*probably meant to be "German"']),
            ("not_in_catalogue", description(languages=["English", "Klingon"], win32="bin/Install.exe"),
             [r"package\.toml:2: language Klingon: .*not a catalogue folder name"]),
            ("installer_missing", description(languages=three, win64="bin/none/Install.exe"),
             [r"package\.toml:7: the installer for English, .*bin/none/Install\.exe, is missing"]),
            ("pattern_matches_two", description(languages=three, win64="bin/*/Install.exe"),
             [r"package\.toml:7: the pattern bin/\*/Install\.exe matches 27 files for English"]),
            # The checker's message for an x64 program below WIN32.
            ("x64_below_win32", description(languages=three, win32="x64.exe"),
             [r"package\.toml:6: the installer for English below WIN32, .*x64\.exe: .*0x8664"]),
            ("title_too_long", description(languages=three, titles=dict((l, "M" * 1024) for l in three)),
             [r"package\.toml:10: the title of English: .*1023"]),
            ("not_toml", "title = \"M\"\nlanguages = [\"English\"\n", [r"package\.toml:2: Unclosed array"]),
            ("not_toml_at", "title = M\n", [r"package\.toml:1: Invalid value"]),
        ]
        for name, text, messages in rows:
            with host_tests.row(self, name):
                run = maker.run(text)
                stderr = run.stderr.decode("utf-8", "replace")
                self.assertEqual(run.returncode, 2, stderr[-2000:])
                for message in messages:
                    self.assertRegex(stderr, message)
                self.assertEqual(maker.leftovers(), [], "a refused run left files behind")
        # A table per platform: "*" for every language, and one language's own installer; a quoted title.
        table = ('title = \'"Model 5000"\'\nlanguages = ["English", "German"]\n[installers]\nWIN32 = "bin/Install.exe"\n'
                 '[installers.WIN64]\n"*" = "bin/Install.exe"\n%s = "x64.exe"\n')
        with host_tests.row(self, "installer_table"):
            made = maker.made(table % "German", "table")
            try:
                for platform, language, source in (("WIN64", "German", "x64.exe"),
                                                   ("WIN64", "English", "bin/Install.exe"),
                                                   ("WIN32", "German", "bin/Install.exe")):
                    self.assertTrue(filecmp.cmp(os.path.join(made, "package", platform, language, "Install.exe"),
                                                os.path.join(maker.folder, source), shallow=False),
                                    "%s/%s is not %s" % (platform, language, source))
                # A title in quotes reads back with them, though the launcher drops a pair.
                report = json_report(run_checker(self.options.wine_root, "win64-headless", self.options.checker,
                                                 os.path.join(made, "package"), ["--json"]))
                self.assertEqual({i["title"] for p in report["platforms"] for i in p["items"]}, {'"Model 5000"'})
            finally:
                shutil.rmtree(made)
        with host_tests.row(self, "installer_table_unknown_language"):
            run = maker.run(table % "French")
            self.assertEqual(run.returncode, 2)
            self.assertRegex(run.stderr.decode(), r"package\.toml:7: unknown key installers\.WIN64\.French")
            self.assertEqual(maker.leftovers(), [])
        with host_tests.row(self, "interrupted"):
            # Stopped while it works in its folder beside the output: nothing stays.
            process = maker.start(description(media=["tree", "disc", "zip", "stick"]), "out")
            deadline = time.monotonic() + MAKE_BOUND_S
            while not any(n.startswith(".out.making-") for n in os.listdir(maker.folder)):
                self.assertIsNone(process.poll(), "the run ended before it began to make anything")
                self.assertLess(time.monotonic(), deadline)
                time.sleep(0.05)
            process.send_signal(signal.SIGTERM)
            run = maker.finish(process)
            self.assertEqual(run.returncode, 130, run.stderr.decode()[-2000:])
            self.assertIn(b"interrupted; nothing was written", run.stderr)
            self.assertEqual(maker.leftovers(), [], "an interrupted run left files behind")
        with host_tests.row(self, "output_exists"):
            os.makedirs(os.path.join(maker.folder, "out"))
            run = maker.run(description(languages=three))
            self.assertEqual(run.returncode, 2)
            self.assertIn(b"out exists", run.stderr)
            self.assertEqual(os.listdir(os.path.join(maker.folder, "out")), [], "the existing output was changed")
            self.assertEqual(maker.leftovers(), ["out"])
            os.rmdir(os.path.join(maker.folder, "out"))


def files_of(root):
    return {os.path.relpath(os.path.join(d, n), root): os.path.join(d, n) for d, _, ns in os.walk(root) for n in ns}


class Bytes(MakerTest):
    """The same description gives the same bytes; a changed title changes only its own file."""

    def test_reproducible(self):
        maker = Maker(self.options, os.path.join(self.options.work, "bytes"))
        languages = ["English", "German", "French", "Japanese"]
        titles = {language: title_of(language) for language in languages}
        media = ["tree", "disc", "zip", "stick"]
        # Two runs at once: each must work, and give the same bytes.
        first, second = maker.made_together(description(languages=languages, media=media), ["first", "second"])
        # Same length, so that no directory record changes with the file's size.
        changed = maker.made(description(languages=languages, media=media,
                                         titles=dict(titles, German=title_of("German").replace("5000", "6000"))),
                             "changed")
        with host_tests.row(self, "same_bytes"):
            a, b = files_of(first), files_of(second)
            self.assertEqual(sorted(a), sorted(b))
            self.assertEqual([n for n in a if not filecmp.cmp(a[n], b[n], shallow=False)], [])
        title_file = os.path.join("WIN32", "German", "DRVINFO.INI")
        with host_tests.row(self, "changed_title_tree_and_zip"):
            a, c = files_of(os.path.join(first, "printer")), files_of(os.path.join(changed, "printer"))
            self.assertEqual([n for n in a if not filecmp.cmp(a[n], c[n], shallow=False)], [title_file])
            with zipfile.ZipFile(os.path.join(first, "printer.zip")) as za, \
                    zipfile.ZipFile(os.path.join(changed, "printer.zip")) as zc:
                self.assertEqual(za.namelist(), zc.namelist())
                self.assertEqual([n for n in za.namelist() if za.read(n) != zc.read(n)], ["WIN32/German/DRVINFO.INI"])
                # UTF-16 LE with its mark: the title needs more than ASCII.
                self.assertEqual(zc.read("WIN32/German/DRVINFO.INI")[:2], b"\xff\xfe")
        for medium, block in (("iso", 2048), ("img", 512)):
            with host_tests.row(self, "changed_title_" + medium):
                with open(os.path.join(first, "printer." + medium), "rb") as f:
                    old = f.read()
                with open(os.path.join(changed, "printer." + medium), "rb") as f:
                    new = f.read()
                self.assertEqual(len(old), len(new))
                blocks = sorted({i // block for i in range(len(old)) if old[i] != new[i]})
                # The file's one sector or cluster, which every directory of the medium points at.
                self.assertEqual(len(blocks), 1, "blocks of %d bytes changed: %s" % (block, blocks))
                with open(os.path.join(changed, "printer", title_file), "rb") as f:
                    content = f.read()
                self.assertEqual(new[blocks[0] * block:blocks[0] * block + len(content)], content)
        with host_tests.row(self, "replaced_on_request"):
            run = maker.run(description(languages=languages, media=media), "second")
            self.assertEqual(run.returncode, 2, run.stderr.decode()[-2000:])
            replaced = maker.made(description(languages=languages, media=["zip"]), "second",
                                  extra_args=["--replace"])
            self.assertEqual(sorted(os.listdir(replaced)), ["printer.zip"])
            self.assertTrue(filecmp.cmp(os.path.join(first, "printer.zip"), os.path.join(replaced, "printer.zip"),
                                        shallow=False))
            self.assertEqual(maker.leftovers(), ["changed", "first", "second"])


class Launcher(MakerTest):
    """The vendor's launcher: the bundle's Setup.exe branded and signed on the way."""

    def test_branded_and_signed(self):
        maker = Maker(self.options, os.path.join(self.options.work, "launcher"))
        certificates = os.path.join(maker.folder, "certs")
        os.makedirs(certificates)
        sign_test.make_certificates(certificates)
        branding = ('[launcher]\nproduct = "Acme LaserJet 5 Drivers"\ndescription = "Acme LaserJet 5 Setup"\n'
                    'company = "Acme Ltd."\nversion = "2.1.0.7"\npassword_file = "certs/%s"\n'
                    'certificate = "certs/signer.p12"\n')
        with host_tests.row(self, "branded_and_signed"):
            made = maker.made(description(languages=["English", "German"], extra=branding % "password"))
            setup = os.path.join(made, "printer", "Setup.exe")
            verified = sign_test.verify(setup, os.path.join(certificates, "ca.pem"))
            self.assertEqual(verified.returncode, 0, verified.stdout + verified.stderr)
            run = run_checker(self.options.wine_root, "win64-headless", self.options.checker,
                              os.path.join(made, "printer"), ["--json"])
            identity = json_report(run)["setup_exe"]
            self.assertEqual((identity["product"], identity["description"], identity["company"], identity["version"],
                              identity["signature"], identity["signer"]),
                             ("Acme LaserJet 5 Drivers", "Acme LaserJet 5 Setup", "Acme Ltd.", "2.1.0.7", "signed",
                              "Setup test signer"))
            shutil.copyfile(setup, os.path.join(maker.folder, "vendor-Setup.exe"))
            shutil.rmtree(made)
        with host_tests.row(self, "vendor_file"):
            # The vendor's own branded and signed launcher, taken as it is.
            made = maker.made(description(languages=["English", "German"],
                                          extra='[launcher]\nfile = "vendor-Setup.exe"'))
            self.assertTrue(filecmp.cmp(os.path.join(made, "printer", "Setup.exe"),
                                        os.path.join(maker.folder, "vendor-Setup.exe"), shallow=False))
            shutil.rmtree(made)
        with host_tests.row(self, "wrong_password"):
            run = maker.run(description(languages=["English", "German"], extra=branding % "wrong-password"))
            self.assertEqual(run.returncode, 2, run.stderr.decode()[-2000:])
            self.assertIn(b"wrong password", run.stderr)
            self.assertEqual(maker.leftovers(), ["certs", "vendor-Setup.exe"])


def mount_made(kind, make, checker_options):
    """A scenario medium: the maker's `kind` output, viewed as Windows reads it."""

    def start(s, package_root, mount, work):
        made = make(work)
        if kind == "tree":
            os.symlink(os.path.join(made, "printer"), mount)
            return {"kind": kind}
        if kind == "zip":
            archive, decoded = os.path.join(made, "printer.zip"), os.path.join(work, "decoded")
            _, lines = zip_download.read_zip(archive, decoded)
            log = open(os.path.join(work, "view.log"), "w+b")
            views = []
            check_medium.mount_view(archive, mount, log, views, "kit.medium.zip_download", [decoded])
            state = {"kind": kind, "process": views[0], "log": log}
        elif kind == "disc":
            image = os.path.join(made, "printer.iso")
            read, opened = disc_image.read_disc(image)
            opened.close()
            lines = disc_image.mastering_lines(read)
            log = open(os.path.join(work, "view.log"), "w+b")
            views = []
            check_medium.mount_view(image, mount, log, views)
            state = {"kind": kind, "process": views[0], "log": log}
        else:
            image = os.path.join(made, "printer.img")
            volume, opened = stick_image.read_stick(image)
            opened.close()
            lines = stick_image.stick_lines(volume)
            log = open(os.path.join(work, "view.log"), "w+b")
            views = []
            check_medium.mount_view(image, mount, log, views, "kit.medium.stick_image")
            state = {"kind": kind, "process": views[0], "log": log}
        findings = os.path.join(work, "medium-findings.txt")
        with open(findings, "w", encoding="utf-8", newline="\n") as f:
            f.write(disc_image.format_lines(lines))
        checker_options[:] = ["--medium-findings", wine_paths.windows_path(findings)] + \
            (["--as-written"] if kind in ("disc", "stick") else [])
        # The order the view lists each platform folder in: the medium's own.
        state["records"] = {p: os.listdir(os.path.join(mount, p)) for p in ("WIN32", "WIN64")}
        return state

    def stop(state, mount):
        if state["kind"] == "tree":
            os.remove(mount)
        else:
            check_medium.unmount_view(state["process"], mount)
            state["log"].close()

    return {"start": start, "stop": stop, "checker_options": checker_options}


class Media(MakerTest):
    """Every catalogue language on both platforms, on each medium."""

    def test_media(self):
        options = self.options
        maker = Maker(options, os.path.join(options.work, "media"))
        with open(os.path.join(maker.folder, "acme.ico"), "wb") as f:
            f.write(icons.vendor_icon())
        # Folders of the same title would hide a caption taken from the wrong one.
        items = [(name, code) for code, _, name in CATALOGUE]
        codes = {folder: code for code, folder, _ in CATALOGUE}
        args = argparse.Namespace(setup=options.setup, probe=options.probe, standin=options.standin,
                                  starter=options.starter, checker=options.checker, wine_root=options.wine_root,
                                  work=os.path.join(options.work, "media-runs"))
        # (medium, prefix, system, preselected code, the folder whose title the caption is on Windows)
        rows = [("tree", "win64", "de_DE.UTF-8", GERMAN, "T_Chinese"),
                ("disc", "win32", "fr_FR.UTF-8", FRENCH, "Turkish"),
                ("zip", "win64", "en_US.UTF-8", ENGLISH, "T_Chinese"),
                ("stick", "win32", "de_DE.UTF-8", GERMAN, "German")]
        for kind, prefix, system, selected, windows_caption in rows:
            with host_tests.row(self, kind):
                checker_options = []

                def make(work, kind=kind):
                    out = os.path.join(work, "made")
                    shutil.rmtree(out, ignore_errors=True)
                    run = maker.run(description(media=[kind], caption="German" if kind == "stick" else None,
                                                extra=AUTOPLAY), out=out)
                    if run.returncode != 0:
                        raise AssertionError("make-package exit code %d: %s"
                                             % (run.returncode, run.stderr.decode()[-3000:]))
                    return out

                medium = mount_made(kind, make, checker_options)
                platform = "Win64" if prefix == "win64" else "Win32"
                s = scenario_runner.scenario(
                    "made." + kind, "made", {}, prefix=prefix, env={"LANG": system, "LC_MESSAGES": "en_US.UTF-8"},
                    medium=medium, caption=title_of("T_Chinese"), items=items, items_in_any_order=True,
                    selected=selected, started="%s\\%s" % (platform, [f for f, c in codes.items() if c == selected][0]))
                medium["check"] = lambda s, facts, want=windows_caption, kind=kind: self.check_medium(
                    facts, want, kind)
                failures, facts = scenario_runner.run_scenario(args, s)
                self.assertEqual(failures, [], json.dumps(facts.get("probe"), ensure_ascii=False)[:2000])

    def check_medium(self, facts, windows_caption, kind):
        """The checker's reading of the medium as Windows reads it: no error,
        every declared item with its own title, and the caption on Windows."""
        report = facts["checker"]["report"]
        failures = []
        if report["errors"]:
            failures.append("checker errors: %s" % [f["message"] for f in report["findings"]
                                                     if f["severity"] == "error"])
        # autorun.inf as AutoPlay reads it: outside ASCII, so in UTF-16.
        autorun = report.get("autorun") or {}
        got = tuple(autorun.get(key) for key in ("label", "icon", "program_state", "icon_resolves"))
        if got != (AUTOPLAY_LABEL, "acme.ico", "launcher", True):
            failures.append("autorun.inf reads %s, want %s" % (got, (AUTOPLAY_LABEL, "acme.ico", "launcher", True)))
        for platform in report["platforms"]:
            folders = sorted(i["folder"] for i in platform["items"])
            if folders != sorted(LANGUAGES):
                failures.append("%s lists %s" % (platform["folder"], folders))
            wrong = [(i["folder"], i["title"]) for i in platform["items"] if i["title"] != title_of(i["folder"])]
            if wrong:
                failures.append("%s titles as Windows reads them: %s" % (platform["folder"], wrong))
            if platform["caption"] != title_of(windows_caption):
                failures.append("%s caption on Windows %r, want %r"
                                % (platform["folder"], platform["caption"], title_of(windows_caption)))
            records = facts["medium_state"].get("records", {}).get(platform["folder"])
            if kind == "stick" and records and records[-1] != windows_caption:
                failures.append("the stick's %s lists %s last, want %s" % (platform["folder"], records[-1],
                                                                            windows_caption))
        return failures


def option_parser():
    parser = argparse.ArgumentParser()
    for name in ("script", "setup", "probe", "standin", "starter", "checker", "wine-root", "work"):
        parser.add_argument("--" + name, required=True)
    return parser


def main():
    host_tests.main(MakerTest, option_parser())


if __name__ == "__main__":
    main()
