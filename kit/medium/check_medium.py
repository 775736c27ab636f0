#!/usr/bin/python3
"""Runs the package checker on a disc image, a stick's image or a zip as
Windows would read it.

  /usr/bin/python3 check_medium.py IMAGE.iso|STICK.img|DOWNLOAD.zip [--dosdevices DIR] -- CHECKER [ARGS...]
  /usr/bin/python3 check_medium.py IMAGE.iso|STICK.img|DOWNLOAD.zip --unix-paths -- COMMAND [ARGS...]

The file's bytes say what it is, whatever its name: a zip by its header, a
stick's image (FAT12, FAT16, FAT32) by its boot sector or partition table, a
disc image by its ISO 9660 or UDF descriptors. A disc image is mounted
read-only through disc_image.py's view of the volume Windows reads, a stick's
image through stick_image.py's view of its FAT volume, a zip through
zip_download.py's view of what Windows' unpacker writes of it. The checker
command is then run with `--medium-findings FILE` (the facts of the medium
itself, from which the checker makes its findings, written here), `--as-written` for an image (its listing is the disc's
own order) and the package root's Windows path appended, and its exit code is
passed through. With --dosdevices (a Wine prefix's dosdevices folder) the
view of an image is given a drive letter of its own there for the run, so that
the checker reads the disc at a drive's root (D:, say) as Windows does.
Whatever way the run ends (an error, Ctrl-C, a signal), the
view is unmounted and the temporary folder removed; the image or zip is only
read.

Exit code: the checker's; 2 when the file is no disc image, stick's image or
zip that can be read (one line on stderr says why), 130 when interrupted.

With --unix-paths the command is a Linux program that runs the checker itself
(the preview): it is given `--medium-findings FILE` with the file's Unix path,
`--medium-file` with the image's or the zip's own path, `--disc` for an image (a disc's or a stick's),
and the package root's Unix path.
"""

import argparse
import ctypes
import os
import shutil
import signal
import subprocess
import sys
import tempfile

from kit.medium import disc_image, stick_image, zip_download
from kit.medium.wine_paths import windows_path
from kit.medium.mounts import is_mounted, unmount_view, wait_for_mount

PYTHON = "/usr/bin/python3"
# The folder that holds this kit: `python3 -m` imports from the folder it starts in first.
KIT_ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
PR_SET_PDEATHSIG = 1
ENDING_SIGNALS = (signal.SIGINT, signal.SIGTERM, signal.SIGHUP)


class Interrupted(Exception):
    pass


def end_with_parent():
    """In the view's process: end when this driver ends, however it ends, so
    that no mount outlives the run (libfuse unmounts on SIGTERM)."""
    os.setsid()
    ctypes.CDLL("libc.so.6", use_errno=True).prctl(PR_SET_PDEATHSIG, signal.SIGTERM)


def start_process(command, started, **options):
    """Starts a process and appends it to `started` before a signal can come
    between the two, so that whoever ends the run can end it."""
    then = options.pop("preexec_fn", None)

    def in_child():
        # A blocked mask would outlive the exec.
        signal.pthread_sigmask(signal.SIG_UNBLOCK, ENDING_SIGNALS)
        if then:
            then()

    old = signal.pthread_sigmask(signal.SIG_BLOCK, ENDING_SIGNALS)
    try:
        process = subprocess.Popen(command, preexec_fn=in_child, **options)
        started.append(process)
    finally:
        signal.pthread_sigmask(signal.SIG_SETMASK, old)
    return process


def start_view(image, mountpoint, log, started=None, reader="kit.medium.disc_image", more=()):
    """Starts the view of `image` at `mountpoint` (its process appended to
    `started`) by the module `reader` (a disc's, a stick's, a zip's, given the
    paths `more` too) of this kit, wherever this runs, and returns its
    process, which reads the image and mounts meanwhile."""
    os.makedirs(mountpoint)
    command = [PYTHON, "-m", reader] + [os.path.abspath(p) for p in [image, mountpoint] + list(more)]
    return start_process(command, started if started is not None else [], cwd=KIT_ROOT,
                         stdin=subprocess.DEVNULL, stdout=log, stderr=log, preexec_fn=end_with_parent)


def wait_for_view(process, mountpoint, log):
    """Returns once the view that `process` serves is mounted; raises NotADisc
    (with what the view said) when it ended or did not mount."""
    if not wait_for_mount(process, mountpoint):
        unmount_view(process, mountpoint)
        log.seek(0)
        raise disc_image.NotADisc("its view did not mount: %s" % log.read().decode("utf-8", "replace").strip())
    return process


def mount_view(image, mountpoint, log, started=None, reader="kit.medium.disc_image", more=()):
    """Starts the view of `image` at `mountpoint` (its process appended to
    `started`) by the module `reader`; returns the process once the mount is
    there."""
    return wait_for_view(start_view(image, mountpoint, log, started, reader, more), mountpoint, log)


NONE_OF_THEM = ("it is not a disc image, a stick's image or a zip: it has no ISO 9660 or UDF volume descriptor, "
                "no FAT boot sector or partition table and no zip header; give the checker an .iso or .img as "
                "mastered or dumped, the zip as downloaded, or the package's folder")


def medium_kind(path):
    """"zip", "stick" or "disc": what the file's bytes make it, whatever its
    name (a disc image named image.zip is a disc): a zip's header, a FAT or
    exFAT boot sector (at the start, or of the first partition), else a
    disc's descriptors (a hybrid disc image has a partition table too). Raises
    NotADisc for a file that is none of them."""
    if zip_download.looks_like_zip(path):
        return "zip"
    layout, why = stick_image.stick_layout_of(path)
    if layout in ("fat", "exfat"):
        return "stick"
    if disc_image.looks_like_disc(path):
        return "disc"
    if layout == "partitioned":
        raise stick_image.NotAStick(why)
    raise disc_image.NotADisc(NONE_OF_THEM)


def prepare(path, work, log, views, unchecked):
    """(kind, findings lines, extra checker options) of the medium at `path`,
    whose view it mounts at `work`/view (the view's process appended to
    `views`); a zip's entries whose bytes are still to be checked are
    appended to `unchecked`."""
    kind = medium_kind(path)
    view = os.path.join(work, "view")
    if kind == "zip":
        decoded = os.path.join(work, "decoded")
        process = start_view(path, view, log, views, "kit.medium.zip_download", [decoded])
        _, lines = zip_download.read_zip(path, decoded, unchecked=unchecked)
        wait_for_view(process, view, log)
        return kind, lines, []
    reader = "kit.medium.stick_image" if kind == "stick" else "kit.medium.disc_image"
    # The view reads the image in a process of its own while this one reads it for the findings.
    process = start_view(path, view, log, views, reader)
    if kind == "stick":
        volume, image = stick_image.read_stick(path)
        lines = stick_image.stick_lines(volume)
    else:
        disc, image = disc_image.read_disc(path)
        lines = disc_image.mastering_lines(disc)
    image.close()
    wait_for_view(process, view, log)
    return kind, lines, ["--as-written"]


def run_while_checking(command, checkers, work, path, unchecked):
    """Runs `command` while the zip's `unchecked` entries are checked beside
    it; its output is passed on only when every entry reads, since a zip
    Extract All stops at gives no report, only the error (NotAZip)."""
    with open(os.path.join(work, "checker.out"), "w+b") as out, open(os.path.join(work, "checker.err"), "w+b") as err:
        checker = start_process(command, checkers, stdout=out, stderr=err)
        zip_download.check_zip_entries(path, unchecked)
        status = checker.wait()
        for saved, stream in ((out, sys.stdout), (err, sys.stderr)):
            saved.seek(0)
            stream.flush()
            shutil.copyfileobj(saved, stream.buffer)
            stream.flush()
    return status


def link_drive(dosdevices, target, links):
    """Links the first free drive letter from D: on to `target` (appended to
    `links`); returns the drive, such as "D:". A letter whose link leads
    nowhere is free: a run that was killed left it."""
    for letter in "defghijklmnopqrstuvwxy":
        link = os.path.join(dosdevices, letter + ":")
        if os.path.islink(link) and not os.path.exists(link):
            try:
                os.remove(link)
            except FileNotFoundError:
                pass
        try:
            os.symlink(target, link)
        except FileExistsError:
            continue
        links.append(link)
        return letter.upper() + ":"
    raise disc_image.NotADisc("the Wine prefix has no free drive letter for the image")


def on_signal(number, frame):
    raise Interrupted()


def main():
    parser = argparse.ArgumentParser(
        prog="check_medium", description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter,
        usage="%(prog)s IMAGE.iso|STICK.img|DOWNLOAD.zip [--dosdevices DIR | --unix-paths] -- COMMAND [ARGS...]")
    parser.add_argument("path", metavar="IMAGE.iso|STICK.img|DOWNLOAD.zip")
    where = parser.add_mutually_exclusive_group()
    where.add_argument("--dosdevices", metavar="DIR")
    where.add_argument("--unix-paths", action="store_true")
    # The command is everything after the first "--", as it is: its own "--" included.
    argv = sys.argv[1:]
    ours = argv[:argv.index("--")] if "--" in argv else argv
    args = parser.parse_args(ours)
    command = argv[len(ours) + 1:]
    if not command:
        parser.error("give the command after --")
    path, dosdevices, unix_paths = args.path, args.dosdevices, args.unix_paths
    if not os.path.isfile(path):
        print("check-package: %s is not a file" % path, file=sys.stderr)
        return 2
    for number in ENDING_SIGNALS:
        signal.signal(number, on_signal)
    work = tempfile.mkdtemp(prefix="check-medium-")
    view = os.path.join(work, "view")
    views, checkers, links = [], [], []
    try:
        with open(os.path.join(work, "view.log"), "w+b") as log:
            unchecked = []
            kind, lines, options = prepare(path, work, log, views, unchecked)
            # The medium's own file, for the locations of a SARIF log.
            lines.append(("medium", "", windows_path(path)))
            findings = os.path.join(work, "medium-findings.txt")
            with open(findings, "w", encoding="utf-8", newline="\n") as f:
                f.write(disc_image.format_lines(lines))
            if unix_paths:
                disc = ["--disc"] if options else []
                checker_command = command + ["--medium-findings", findings, "--medium-file",
                                             os.path.abspath(path)] + disc + [view]
            else:
                drive = windows_path(view)
                # A disc and a stick are read at a drive's root; a zip is unpacked into a folder (its view's).
                if dosdevices and kind != "zip":
                    drive = link_drive(dosdevices, view, links)
                checker_command = command + ["--medium-findings", windows_path(findings)] + options + [drive]
            if not unchecked:
                return start_process(checker_command, checkers).wait()
            return run_while_checking(checker_command, checkers, work, path, unchecked)
    except (disc_image.NotADisc, zip_download.NotAZip) as e:
        # A damaged image's names can hold anything.
        print(disc_image.printable("check-package: %s: %s" % (path, e)), file=sys.stderr)
        return 2
    except Interrupted:
        print("check-package: interrupted", file=sys.stderr)
        return 130
    finally:
        for number in ENDING_SIGNALS:
            signal.signal(number, signal.SIG_IGN)
        for checker in checkers:
            if checker.poll() is None:
                checker.terminate()
                try:
                    checker.wait(timeout=10)
                except subprocess.TimeoutExpired:
                    checker.kill()
                    checker.wait()
        for link in links:
            os.remove(link)
        for process in views:
            # A view still reading the image mounts yet: wait for it (or its end), then take it down.
            wait_for_mount(process, view)
            unmount_view(process, view)
        # Never through a mount that would not go.
        if not is_mounted(view):
            shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
