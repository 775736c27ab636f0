#!/usr/bin/env python3
"""Downloads: zips made here, unpacked by kit/medium/check_medium.py (what
check-package.sh runs for a zip) and checked by the real checker under Wine.
Each case holds the exit code, the zip's own findings exactly (as (id,
folder)), the items offered, and that nothing was written outside the
unpack folder, which is removed after the run.

  zip_test.py --checker EXE --standin EXE --wine-root DIR --work DIR
"""

import argparse
import contextlib
import json
import os
import random
import shutil
import subprocess
import tempfile
import unittest
import zipfile

from kit.medium import check_medium, zip_download
from kit.medium.mounts import unmount_view
from kit.medium.wine_paths import windows_path
from tests.lib import host_tests

HERE = os.path.dirname(os.path.abspath(__file__))
DRIVER = os.path.join(HERE, "..", "..", "kit", "medium", "check_medium.py")
RUN_SH = os.path.join(HERE, "..", "wine", "run.sh")
PYTHON = "/usr/bin/python3"
INSTALLER = "<stand-in installer>"
LAUNCHER = "<the launcher beside the checker>"
OUTSIDE = "<a path outside the unpack folder>"  # in an entry name: the test's work folder


class StoredName(zipfile.ZipInfo):
    """An entry whose name is stored in code page 437 without the UTF-8 flag,
    as older zip tools on Windows write it."""

    def _encodeFilenameFlags(self):
        return self.filename.encode("cp437"), self.flag_bits


class StoredLink(zipfile.ZipInfo):
    """An entry stored as a symbolic link, as `zip -y` stores one on Linux:
    Unix mode S_IFLNK, its target as the entry's bytes."""

    def __init__(self, name):
        super().__init__(name)
        self.create_system = 3
        self.external_attr = 0o120777 << 16


def language(platform, folder, title="Sample Printer 2000"):
    return [("%s/%s/Install.exe" % (platform, folder), INSTALLER),
            ("%s/%s/DRVINFO.INI" % (platform, folder), "[MODELINFO]\r\nMODELTITLE=%s\r\n" % title)]


SOUND = [("Setup.exe", LAUNCHER)] + language("WIN32", "English") + language("WIN32", "German") + \
    language("WIN64", "English") + language("WIN64", "German")


def case(name, entries, zip_name="driver.zip", exit_code=0, findings=(), package_findings=(), items=(156, 159),
         seven_zip=None, renames=(), methods=None, messages=()):
    """findings: the zip's own, exactly; package_findings: (id, folder) of the
    package's that must be there too (twins are named once, by the zip's
    finding). An entry may name its compression method
    as a third field (Python's zipfile writes it). seven_zip: the zip is made
    by 7-Zip from the entries laid out as a tree, with these options instead;
    methods: the compression methods its entries must have beside stored
    ones, which 7-Zip writes for what does not shrink (proof of the fixture). messages: words the messages of
    the zip findings and of the package findings named hold."""
    return {"name": name, "entries": entries, "zip_name": zip_name, "exit_code": exit_code,
            "findings": sorted(findings), "package_findings": list(package_findings), "items": list(items),
            "seven_zip": seven_zip, "renames": list(renames), "methods": methods, "messages": list(messages)}


LONG = ("Sample Printer 2000 Driver " + "d" * 97)[:97]
CASES = [
    # Root lengths count where Extract All unpacks it, not the folder the checker reads a copy in.
    case("sound", SOUND, package_findings=[("deepest-root", None)],
         messages=["(where Extract All unpacks it, C:\\Users\\a_user_name_20_chars\\Downloads\\driver, it has 46)"]),
    # Extract All keeps the folder: users open one folder more, and the package there is checked.
    case("sound, in a folder of its own", [("Driver/" + n, c) for n, c in SOUND], exit_code=1,
         package_findings=[("package-one-folder-down", None)],
         messages=["Extract All puts it at C:\\Users\\a_user_name_20_chars\\Downloads\\driver\\Driver,",
                   "must open Driver first"]),
    case("sound, backslash separators", [(n.replace("/", "\\"), c) for n, c in SOUND]),
    case("climbing entries", SOUND + [
        ("../../../outside-dots.txt", "x"),
        ("..\\..\\..\\outside-backslash.txt", "x"),
        ("WIN32/../../../../outside-inner.txt", "x"),
        (OUTSIDE + "/outside-absolute.txt", "x"),
        ("C:/outside-drive.txt", "x"),
        ("C:\\outside-drive-backslash.txt", "x"),
        ("\\outside-root-backslash.txt", "x"),
    ], exit_code=1, findings=[("zip-entry-climbs", None)] * 7),
    # Windows' unpacker merges the folders into the one the zip names first: one German item.
    case("case twins", SOUND + language("WIN32", "german") + [("ReadMe.txt", "a"), ("README.TXT", "b")],
         exit_code=1, findings=[("zip-case-twins", "ReadMe.txt"), ("zip-case-twins", "WIN32\\German")]),
    # Named "german" first, the merged folder counts as English.
    case("case twins, the other case first", language("WIN32", "german") + SOUND, exit_code=1,
         findings=[("zip-case-twins", "WIN32\\german")], items=(156, 156)),
    # One name in a Windows folder is what the system's upper-case table says,
    # not a locale's or Python's upper case: dotless i, long s, the micro sign
    # and title-case DZ upper-case to themselves...
    case("letters the system's table keeps apart", SOUND + [
        ("\u0131nstall.txt", "a"), ("Install.txt", "b"), ("\u017fetup.txt", "c"), ("Setup.txt", "d"),
        ("WIN32/German/\u00b5.txt", "e"), ("WIN32/German/\u039c.txt", "f"),
        ("WIN32/German/\u01c5.txt", "g"), ("WIN32/German/\u01c4.txt", "h")]),
    # ...while y with diaeresis and omega have capitals outside ASCII, as a folder's and as files.
    case("twins outside ASCII", SOUND + [("\u00ffDocs/a.txt", "a"), ("\u0178DOCS/b.txt", "b"),
        ("WIN32/German/\u03c9.txt", "a"), ("WIN32/German/\u03a9.txt", "b")],
         exit_code=1, findings=[("zip-case-twins", "\u00ffDocs"), ("zip-case-twins", "WIN32\\German\\\u03c9.txt")],
         messages=["merges them into one folder", "keeps only one of them"]),
    # Windows' unpacker writes the link as a small file: WIN64 has no German,
    # which the link's finding names as the cause (the finding that German is
    # offered on one platform only folds into it).
    case("a language folder stored as a symbolic link",
         [e for e in SOUND if not e[0].startswith("WIN64/German/")] + [(StoredLink("WIN64/German"), "../WIN32/German")],
         findings=[("zip-symbolic-link", "WIN64\\German")],
         messages=["stores WIN64\\German as a symbolic link (to ../WIN32/German)",
                   "so WIN64 offers no German folder and its users cannot choose that language"]),
    # One name in a Windows folder by the system's table, not ASCII's: one item, English counted twice.
    case("folders that differ only in a letter outside ASCII",
         SOUND + language("WIN32", "\u00c9t\u00e9") + language("WIN32", "\u00e9t\u00e9"), exit_code=1,
         findings=[("zip-case-twins", "WIN32\\\u00c9t\u00e9")], items=(156, 159, 156)),
    # Names made on Linux that Windows makes nothing of, each named once: a folder's covers what is in it.
    case("names Windows makes no file or folder of",
         SOUND + [("WIN32/German/Read me: first.txt", "a"), ("Notes./a.txt", "b"), ("Notes./b.txt", "c"),
                  ("aux.txt", "d"), ("Tools /x.txt", "e")],
         findings=[("zip-name-not-on-windows", "Notes."), ("zip-name-not-on-windows", "Tools "),
                   ("zip-name-not-on-windows", "WIN32\\German\\Read me: first.txt"),
                   ("zip-name-not-on-windows", "aux.txt")],
         messages=["the file \"Read me: first.txt\" in WIN32\\German, whose name holds a character that Windows "
                   "forbids", "the folder \"Notes.\" in the zip's top, whose name ends with a dot",
                   "\"aux.txt\" in the zip's top, whose name is a device name on Windows"]),
    case("a name without the UTF-8 flag", SOUND + [(StoredName("WIN32/German/Erkl\u00e4rung.txt"), "x")],
         findings=[("zip-name-not-utf8", "WIN32\\German\\Erkl\u00e4rung.txt")]),
    # Unpacked by default at C:\Users\<20 characters>\Downloads\<zip name>\<folder>: 39 + 1 + 97 + 1 + 97
    # characters, deeper than the 233 up to which \Win32\English\Install.exe still starts; 95 fit.
    case("unpacked too deep by default", [(LONG + "/" + n, c) for n, c in SOUND], zip_name=LONG + ".zip",
         exit_code=1, findings=[("zip-root-too-deep", None)]),
    case("just deep enough", [(LONG[:95] + "/" + n, c) for n, c in SOUND], zip_name=LONG + ".zip", exit_code=1,
         package_findings=[("package-one-folder-down", None)]),
    case("saved without .zip", SOUND, zip_name="driver"),

    # Compression methods: Windows' unpacker reads stored, deflate and Deflate64
    # (which Windows writes for large files and Python's zipfile cannot read),
    # asks a password for ZipCrypto and refuses the others and AES.
    case("Deflate64, as 7-Zip and Windows write it", SOUND, seven_zip=["-mm=Deflate64"], methods={9}),
    # Whatever decodes an entry, one that climbs out is never written.
    case("a climbing Deflate64 entry", SOUND + [("xx/outside-deflate64.txt", "x" * 4096)], seven_zip=["-mm=Deflate64"],
         renames=[(b"xx/outside", b"../outside")], methods={9}, exit_code=1, findings=[("zip-entry-climbs", None)]),
    case("bzip2 and LZMA entries beside deflate ones",
         SOUND + [("WIN32/German/Readme.txt", "Lies mich", zipfile.ZIP_BZIP2),
                  ("WIN32/English/Readme.txt", "Read me", zipfile.ZIP_LZMA),
                  ("WIN32/English/Licence.txt", "Licence", zipfile.ZIP_LZMA)],
         exit_code=1, findings=[("zip-method-refused", None)] * 2, methods={8, 12, 14},
         messages=["bzip2 entry (WIN32\\German\\Readme.txt)",
                   "LZMA entries (WIN32\\English\\Readme.txt, WIN32\\English\\Licence.txt)"]),
    case("an LZMA zip", SOUND, seven_zip=["-mm=LZMA"], methods={14}, exit_code=1,
         findings=[("zip-method-refused", None)], messages=["LZMA entries (", "Setup.exe"]),
    # Their folders are unpacked, the files in them not: the package's own findings follow.
    case("AES encryption", SOUND, seven_zip=["-mem=AES256", "-pSecret"], methods={99}, exit_code=1,
         findings=[("zip-method-refused", None)], messages=["AES-encrypted entries"]),
    case("ZipCrypto asks a password", SOUND, seven_zip=["-mm=Deflate", "-mem=ZipCrypto", "-pSecret"], methods={8},
         exit_code=1, findings=[("zip-needs-password", None)], messages=["asks users for it"]),
]


def programs(args):
    """The programs the entries' placeholders stand for."""
    return {INSTALLER: args.standin, LAUNCHER: os.path.join(os.path.dirname(args.checker), "Setup.exe")}


def entry_bytes(content, sources):
    if content in (INSTALLER, LAUNCHER):
        with open(sources[content], "rb") as f:
            return f.read()
    return content.encode("utf-8") if isinstance(content, str) else content


def write_zip(path, entries, sources, outside):
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as archive:
        for name, content, *method in entries:
            if isinstance(name, str):
                name = name.replace(OUTSIDE, outside)
            archive.writestr(name, entry_bytes(content, sources), *method)


def write_zip_with_7zip(path, entries, sources, options, renames=()):
    """The entries laid out as a tree and zipped by 7-Zip with `options`; then
    each (old, new) of `renames`, of one length, replaces an entry name's
    bytes in the zip (7-Zip stores no name that climbs out of its tree)."""
    with tempfile.TemporaryDirectory() as tree:
        for name, content in entries:
            target = os.path.join(tree, *name.split("/"))
            os.makedirs(os.path.dirname(target), exist_ok=True)
            with open(target, "wb") as f:
                f.write(entry_bytes(content, sources))
        if os.path.exists(path):
            os.remove(path)
        subprocess.run(["7zz", "a", "-tzip", "-bd", "-bso0"] + options + [path, "."], cwd=tree, check=True)
    with open(path, "rb") as f:
        data = f.read()
    for old, new in renames:
        data = data.replace(old, new)
    with open(path, "wb") as f:
        f.write(data)


def outside_files(work):
    return sorted(os.path.join(folder, n) for folder, _, names in os.walk(work) for n in names if "outside" in n)


def run_case(args, c, work):
    temp = os.path.join(work, "tmp")
    shutil.rmtree(temp, ignore_errors=True)
    os.makedirs(temp)
    archive = os.path.join(work, c["zip_name"])
    if c["seven_zip"]:
        write_zip_with_7zip(archive, c["entries"], programs(args), c["seven_zip"], c["renames"])
    else:
        write_zip(archive, c["entries"], programs(args), work)
    failures = []
    if c["methods"] is not None:
        with zipfile.ZipFile(archive) as z:
            methods = {i.compress_type for i in z.infolist() if not i.is_dir()} - {zipfile.ZIP_STORED}
        if methods != c["methods"]:
            failures.append("the zip's methods are %s, want %s: the fixture is not what it claims"
                            % (sorted(methods), sorted(c["methods"])))
    # The driver's temporary folder goes below the work folder; Wine's own stays where it always is.
    checker = ["env", "TMPDIR=" + os.environ.get("TMPDIR", "/tmp"), RUN_SH, args.wine_root, "win32",
               "LC_ALL=en_US.UTF-8", "--", args.checker, "--json"]
    run = subprocess.run([PYTHON, DRIVER, archive, "--"] + checker, env=dict(os.environ, TMPDIR=temp),
                         stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=120)
    if run.returncode != c["exit_code"]:
        failures.append("exit code %s, want %s: %s" % (run.returncode, c["exit_code"], run.stderr[-300:]))
    try:
        report = json.loads(run.stdout.decode("utf-8"))
    except ValueError:
        return failures + ["no JSON report: %r" % run.stdout[-300:]]
    # The copy the checker reads is gone after the run: the report names the zip and the path inside it.
    if "check-medium-" in run.stdout.decode("utf-8"):
        failures.append("the report names the temporary folder: %s" % report["root"])
    if not report["root"].startswith(windows_path(archive)):
        failures.append("the report's root is %s, not inside %s" % (report["root"], windows_path(archive)))
    got = sorted((f["id"], f["folder"]) for f in report["findings"] if f["id"].startswith("zip-"))
    if got != c["findings"]:
        failures.append("zip findings %s, want %s" % (got, c["findings"]))
    said = " ".join(f["message"] for f in report["findings"] if f["id"].startswith("zip-") or
                    (f["id"], f["folder"]) in c["package_findings"])
    failures += ["no zip finding says %r: %s" % (words, said) for words in c["messages"] if words not in said]
    for wanted in c["package_findings"]:
        if wanted not in [(f["id"], f["folder"]) for f in report["findings"]]:
            failures.append("no finding %s" % (wanted,))
    items = sorted(i["code"] for i in report["platforms"][0]["items"])
    if items != sorted(c["items"]):
        failures.append("WIN32 items %s, want %s" % (items, sorted(c["items"])))
    errors = [f["message"] for f in report["findings"]
              if f["severity"] == "error" and (f["id"], f["folder"]) not in c["package_findings"]]
    if not c["findings"] and errors:
        failures.append("errors: %s" % errors)
    climbing = [e[0] for e in c["entries"] if isinstance(e[0], str) and "outside" in e[0]]
    for name in climbing:
        name = name.replace(OUTSIDE, work)
        for was, now in c["renames"]:
            name = name.replace(was.decode(), now.decode())
        if not any(name in f["message"] for f in report["findings"] if f["id"] == "zip-entry-climbs"):
            failures.append("no finding names the entry %s" % name)
    if outside_files(work):
        failures.append("written outside the unpack folder: %s" % outside_files(work))
    if os.listdir(temp):
        failures.append("left behind: %s" % os.listdir(temp))
    return failures


# What the view of a zip holds, where names are one name in a Windows folder:
# (name, entries in the zip's order, {path in the view: bytes of a file, or None for a folder}).
GERMAN_TWINS = [("WIN32/German/Install.exe", "first"), ("WIN32/german/Install.exe", "second"),
                ("WIN32/german/DRVINFO.INI", "only in the second")]
MERGED = [
    ("files, the first kept", [("ReadMe.txt", "a"), ("README.TXT", "b")], {"ReadMe.txt": b"a"}),
    ("folders, with the files of both", GERMAN_TWINS,
     {"WIN32": None, "WIN32/German": None, "WIN32/German/Install.exe": b"first",
      "WIN32/German/DRVINFO.INI": b"only in the second"}),
    ("a letter outside ASCII", [("\u00c9t\u00e9/a", "1"), ("\u00e9t\u00e9/b", "2"), ("\u00e9t\u00e9/a", "3")],
     {"\u00c9t\u00e9": None, "\u00c9t\u00e9/a": b"1", "\u00c9t\u00e9/b": b"2"}),
    ("letters the system's table keeps apart", [("\u0131.txt", "a"), ("I.txt", "b"), ("\u00b5", "c"), ("\u039c", "d")],
     {"\u0131.txt": b"a", "I.txt": b"b", "\u00b5": b"c", "\u039c": b"d"}),
]


# Files the driver refuses before any checker runs: (name, bytes of a sound zip -> bytes, words of the message).
REFUSED = [
    ("cut in half", lambda b: b[:len(b) // 2], "it is truncated"),
    ("its end record cut off", lambda b: b[:-10], "it is truncated"),
    # By its bytes, whatever its name: refused.zip is none of the media.
    ("random bytes", lambda b: bytes(range(256)) * 8, "it is not a disc image, a stick's image or a zip"),
]


# The checker's side of the findings file, which it refuses when it does not know a line.
BAD_FINDINGS_FILES = [
    ("an unknown kind", "zip-made-up\t\tA finding no one declared.\n", "unknown kind zip-made-up"),
    ("two fields", "zip-case-twins\tWIN32\n", "line 1 has not three tab-separated fields"),
    # Every finding is the checker's to decide, from the facts: the file names none.
    ("twins named by the file", "zip-case-twins\tWIN32\tx\n", "unknown kind zip-case-twins"),
    ("a finding of the unpacker's", "zip-entry-climbs\t\tThe entry climbs.\n", "unknown kind zip-entry-climbs"),
    ("an entry of no kind", "zip-entry\tWIN32\tlink\n", "names a zip entry neither a folder nor a file"),
    ("not UTF-8", b"zip-case-twins\t\xff\tx\n", "is not UTF-8"),
    ("no such file", None, "cannot open"),
]


class Downloads(unittest.TestCase):
    """Zips through the unpacker and the checker; what the unpacker and the checker refuse."""

    options = None  # the command line's, set before the tests run

    @classmethod
    def setUpClass(cls):
        cls.work = os.path.abspath(cls.options.work)
        shutil.rmtree(cls.work, ignore_errors=True)
        os.makedirs(cls.work)

    def test_zips(self):
        for c in CASES:
            with host_tests.row(self, c["name"]):
                failures = run_case(self.options, c, self.work)
                if failures:
                    self.fail("\n".join(failures))

    def mounted(self, archive, mount):
        """The view of `archive` at `mount`, as a context: its process."""
        log = open(os.path.join(self.work, "view.log"), "w+b")
        view = check_medium.mount_view(archive, mount, log, None, "kit.medium.zip_download",
                                       [os.path.join(self.work, "decoded")])

        @contextlib.contextmanager
        def taken_down():
            try:
                yield view
            finally:
                unmount_view(view, mount)
                log.close()
                os.rmdir(mount)
        return taken_down()

    def test_view_reads_entries_at_any_place(self):
        """Entries larger than what is decoded in one piece are streamed: read
        at any place, forward or back, they give the bytes stored."""
        rng = random.Random(28)
        size = zip_download.WHOLE_ENTRY_LIMIT + 3 * 65536 + 17
        stored = {"large.bin": rng.randbytes(size), "text.txt": b"small " * 1000,
                  "repeated.bin": rng.randbytes(4096) * (size // 4096)}
        archive = os.path.join(self.work, "large.zip")
        with zipfile.ZipFile(archive, "w") as z:
            z.writestr("large.bin", stored["large.bin"], zipfile.ZIP_STORED)
            z.writestr("text.txt", stored["text.txt"], zipfile.ZIP_DEFLATED)
            z.writestr("repeated.bin", stored["repeated.bin"], zipfile.ZIP_DEFLATED)
        mount = os.path.join(self.work, "large")
        with self.mounted(archive, mount):
            for name, data in stored.items():
                with host_tests.row(self, name), open(os.path.join(mount, name), "rb", buffering=0) as f:
                    self.assertEqual(len(data), os.fstat(f.fileno()).st_size)
                    # Past the middle, then back to the start, then each piece in turn.
                    for at in (len(data) // 2 + 5, 0, 131072, len(data) - 10, 7):
                        f.seek(at)
                        self.assertEqual(data[at:at + 200000], f.read(200000), "at byte %d" % at)
                    f.seek(0)
                    self.assertEqual(data, f.read())

    def test_view_merges_names_as_windows(self):
        """The view holds one entry for names that are one name in a Windows
        folder, named and filled as the zip gives it first."""
        for name, entries, want in MERGED:
            with host_tests.row(self, name):
                archive, mount = os.path.join(self.work, "merged.zip"), os.path.join(self.work, "merged")
                write_zip(archive, entries, programs(self.options), self.work)
                got = {}
                with self.mounted(archive, mount):
                    for folder, folders, names in os.walk(mount):
                        got.update((os.path.relpath(os.path.join(folder, n), mount), None) for n in folders)
                        for n in names:
                            with open(os.path.join(folder, n), "rb") as f:
                                got[os.path.relpath(f.name, mount)] = f.read()
                self.assertEqual(want, got)

    def test_unpacker_refuses_what_it_cannot_read(self):
        """The unpacker exits 2 with one line that says why, and no checker runs."""
        sound = os.path.join(self.work, "sound.zip")
        write_zip(sound, SOUND, programs(self.options), self.work)
        with open(sound, "rb") as f:
            data = f.read()
        for name, damage, words in REFUSED:
            with host_tests.row(self, name):
                path = os.path.join(self.work, "refused.zip")
                with open(path, "wb") as f:
                    f.write(damage(data))
                run = subprocess.run([PYTHON, DRIVER, path, "--", "/bin/sh", "-c", "echo the checker ran"],
                                     stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60)
                err = run.stderr.decode("utf-8", "replace").strip()
                said = "exit code %s, stdout %r, stderr %r" % (run.returncode, run.stdout[:100], err[-300:])
                self.assertEqual(2, run.returncode, said)
                self.assertEqual(b"", run.stdout, said)
                self.assertEqual(1, len(err.splitlines()), said)
                self.assertIn(words, err, said)

    def test_checker_refuses_findings_file_it_cannot_read(self):
        args = self.options
        package = os.path.join(self.work, "package")
        os.makedirs(os.path.join(package, "WIN32", "English"), exist_ok=True)
        for name, text, words in BAD_FINDINGS_FILES:
            with host_tests.row(self, name):
                path = os.path.join(self.work, "findings.txt")
                if os.path.exists(path):
                    os.remove(path)
                if text is not None:
                    with open(path, "wb") as f:
                        f.write(text if isinstance(text, bytes) else text.encode("utf-8"))
                run = subprocess.run([RUN_SH, args.wine_root, "win32", "--", args.checker, "--medium-findings",
                                      windows_path(path), windows_path(package)],
                                     stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=120)
                err = run.stderr.decode("utf-8", "replace")
                said = "exit code %s, stderr %r, stdout %r" % (run.returncode, err[-200:], run.stdout[:100])
                self.assertEqual(2, run.returncode, said)
                self.assertIn(words, err, said)
                self.assertEqual(b"", run.stdout, said)

    def test_python_reads_no_deflate64(self):
        """Python's zipfile, which unpacks every other entry, still reads no
        Deflate64: the reason the unpacker hands those entries to 7-Zip. Should it
        read them one day, this fails, and the guide's table of differences has a
        row to change."""
        archive = os.path.join(self.work, "deflate64.zip")
        write_zip_with_7zip(archive, SOUND[:2], programs(self.options), ["-mm=Deflate64"])
        with zipfile.ZipFile(archive) as z:
            with self.assertRaises(NotImplementedError, msg="Python's zipfile reads Deflate64 now"):
                z.read("Setup.exe")

    def test_damaged_entry_makes_no_zip(self):
        """An entry whose bytes were damaged is no zip Windows unpacks, whoever
        decodes it (stored and deflate entries here, Deflate64 ones by 7-Zip):
        exit code 2, and the line on stderr names the entry."""
        args = self.options
        name = "WIN32/English/Install.exe"
        # What says why: for a stored entry its CRC alone; a deflate stream's damage may show either way.
        for method, said in (("stored", "Bad CRC-32"), ("deflate", None), ("Deflate64", "7-Zip")):
            with host_tests.row(self, method):
                archive = os.path.join(self.work, "damaged-%s.zip" % method)
                if method == "Deflate64":
                    write_zip_with_7zip(archive, [(name, INSTALLER)], programs(args), ["-mm=Deflate64"])
                else:
                    with zipfile.ZipFile(archive, "w") as z:
                        z.writestr(name, entry_bytes(INSTALLER, programs(args)),
                                   zipfile.ZIP_STORED if method == "stored" else zipfile.ZIP_DEFLATED)
                with zipfile.ZipFile(archive) as z:
                    info = z.getinfo(name)
                with open(archive, "r+b") as f:
                    # Well inside the entry's compressed bytes, past its local header.
                    f.seek(info.header_offset + 30 + len(info.filename) + info.compress_size // 2)
                    byte = f.read(1)
                    f.seek(-1, os.SEEK_CUR)
                    f.write(bytes([byte[0] ^ 0xFF]))
                run = subprocess.run([PYTHON, DRIVER, archive, "--", RUN_SH, args.wine_root, "win32", "--",
                                      args.checker, "--json"], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                     timeout=120)
                err = run.stderr.decode("utf-8", "replace")
                self.assertEqual(2, run.returncode, "stderr %r" % err[-300:])
                # The checker reads the view while the entries are checked: its report must not pass.
                self.assertEqual(b"", run.stdout)
                self.assertIn("cannot unpack its entry %s: " % name, err)
                if said:
                    self.assertIn(said, err)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    for option in ("--checker", "--standin", "--wine-root", "--work"):
        parser.add_argument(option, required=True)
    host_tests.main(Downloads, parser)


if __name__ == "__main__":
    main()
