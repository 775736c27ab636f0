#!/usr/bin/python3
"""A slow or failing medium: a read-only FUSE mirror of a folder.

  /usr/bin/python3 mirror.py SOURCE MOUNTPOINT [--delay-ms MS] [--log FILE]
      [--fail-listing PATH:COUNT ...] [--fail-read PATH ...]

It serves one request at a time, as a disc drive or a share does, and waits
MS milliseconds on every file open and every folder listing. Each open and
each listing is appended to the log as one line, "open PATH" or "list PATH"
(PATH from the mirror's root, with "/"), so that a reader can count what a
program did; a failure it injects is logged as "fail-list PATH" or
"fail-read PATH". A reader marks a moment in the log by looking up a name
".mark-TEXT" in the mirror's root (GetFileAttributesW, stat): that lookup is
logged as "mark TEXT" and finds an empty file that is not in the source.

  --fail-listing PATH:COUNT  the listing of folder PATH hands out "." and
      ".." and COUNT entries, one request at a time, and then fails with EIO
  --fail-read PATH           every read of file PATH fails with EIO (its open
      succeeds)

Listings are in name order. Debian's python3-fusepy provides the module
`fusepy`, which /usr/bin/python3 sees; the functions below that start, read
and stop a mirror need no FUSE module, so any Python can import them.
"""

import argparse
import errno
import os
import stat
import subprocess
import sys
import time

from kit.medium.mounts import is_mounted, unmount_view, wait_for_mount

PYTHON = "/usr/bin/python3"
MARK_PREFIX = ".mark-"


# ---------------------------------------------------------------- for callers

def start_mirror(source, mountpoint, log, delay_ms=0, fail_listings=None, fail_reads=None, timeout_s=20):
    """Mounts the mirror of `source` at `mountpoint` and returns its process
    once the mount is there. fail_listings: {path: count}; fail_reads: [path]."""
    os.makedirs(mountpoint, exist_ok=True)
    open(log, "w").close()
    command = [PYTHON, "-m", "tests.lib.mirror", source, mountpoint, "--delay-ms", str(delay_ms), "--log", log]
    for path, count in sorted((fail_listings or {}).items()):
        command += ["--fail-listing", "%s:%d" % (path, count)]
    for path in fail_reads or []:
        command += ["--fail-read", path]
    process = subprocess.Popen(command, stdin=subprocess.DEVNULL)
    if not wait_for_mount(process, mountpoint, timeout_s):
        stop_mirror(process, mountpoint)
        raise RuntimeError("the mirror of %s did not mount at %s" % (source, mountpoint))
    return process


# Unmounts the mirror and waits for its process to end, as a disc's view.
stop_mirror = unmount_view


def unmount_stale(mountpoint):
    """Unmounts what a killed run left mounted at `mountpoint`, if anything."""
    if is_mounted(mountpoint):
        subprocess.run(["fusermount3", "-uz", mountpoint], stderr=subprocess.DEVNULL)


def read_operations(log, start=0):
    """The logged operations from line `start` on, as (kind, path) pairs."""
    with open(log, encoding="utf-8", errors="surrogateescape") as f:
        lines = f.read().splitlines()[start:]
    return [tuple(line.split(" ", 1)) for line in lines if " " in line]


# ---------------------------------------------------------------- the file system

def make_mirror(fusepy, source, delay_s, log, fail_listings, fail_reads):
    FuseOSError = fusepy.FuseOSError

    class Mirror(fusepy.Operations):
        def __init__(self):
            self.log = open(log, "a", encoding="utf-8", errors="surrogateescape")

        def note(self, kind, path):
            self.log.write("%s %s\n" % (kind, path))
            self.log.flush()

        def real(self, path):
            return os.path.join(source, path.lstrip("/"))

        def getattr(self, path, fh=None):
            if path.startswith("/" + MARK_PREFIX):
                self.note("mark", path[1 + len(MARK_PREFIX):])
                now = time.time()
                return {"st_mode": stat.S_IFREG | 0o444, "st_nlink": 1, "st_size": 0,
                        "st_atime": now, "st_mtime": now, "st_ctime": now}
            try:
                st = os.lstat(self.real(path))
            except OSError as e:
                raise FuseOSError(e.errno)
            return {k: getattr(st, k) for k in ("st_mode", "st_nlink", "st_size", "st_uid", "st_gid",
                                                "st_atime", "st_mtime", "st_ctime")}

        def getxattr(self, path, name, position=0):
            try:
                return os.getxattr(self.real(path), name, follow_symlinks=False)
            except OSError as e:
                raise FuseOSError(e.errno)

        def listxattr(self, path):
            return os.listxattr(self.real(path), follow_symlinks=False)

        def readlink(self, path):
            return os.readlink(self.real(path))

        def statfs(self, path):
            st = os.statvfs(self.real(path))
            return {k: getattr(st, k) for k in ("f_bsize", "f_frsize", "f_blocks", "f_bfree", "f_bavail",
                                                "f_files", "f_ffree", "f_favail", "f_flag", "f_namemax")}

        def access(self, path, mode):
            if not os.access(self.real(path), mode & ~os.W_OK):
                raise FuseOSError(errno.EACCES)
            if mode & os.W_OK:
                raise FuseOSError(errno.EROFS)

        def opendir(self, path):
            if not os.access(self.real(path), os.R_OK | os.X_OK):
                raise FuseOSError(errno.EACCES)
            return 0

        def list_from(self, path, offset):
            """The entries of a listing from `offset` on, as (name, next offset)."""
            if offset == 0:
                self.note("list", path)
                time.sleep(delay_s)
            try:
                names = [".", ".."] + sorted(os.listdir(self.real(path)))
            except OSError as e:
                raise FuseOSError(e.errno)
            end = len(names)
            if path in fail_listings:
                # One entry per request, so that what came before the error
                # reached the reader in requests of their own.
                end = 2 + fail_listings[path]
                if offset >= end:
                    self.note("fail-list", path)
                    raise FuseOSError(errno.EIO)
                end = offset + 1
            return [(names[n], n + 1) for n in range(offset, end)]

        def open(self, path, flags):
            if flags & (os.O_WRONLY | os.O_RDWR | os.O_TRUNC | os.O_APPEND):
                raise FuseOSError(errno.EROFS)
            self.note("open", path)
            time.sleep(delay_s)
            try:
                return os.open(self.real(path), os.O_RDONLY)
            except OSError as e:
                raise FuseOSError(e.errno)

        def read(self, path, size, offset, fh):
            if path in fail_reads:
                self.note("fail-read", path)
                raise FuseOSError(errno.EIO)
            return os.pread(fh, size, offset)

        def release(self, path, fh):
            os.close(fh)
            return 0

    return Mirror()


def mount(fusepy, operations, mountpoint):
    class Fuse(fusepy.FUSE):
        # fusepy hands readdir no offset; this one does, so that a listing can
        # go on over several requests and fail in the middle.
        def readdir(self, path, buf, filler, offset, fip):
            for name, next_offset in self.operations("list_from", self._decode_optional_path(path), offset):
                if filler(buf, name.encode(self.encoding, "surrogateescape"), None, next_offset) != 0:
                    break
            return 0

    Fuse(operations, mountpoint, foreground=True, nothreads=True, ro=True, fsname="mirror")


def parse_listing(text):
    path, _, count = text.rpartition(":")
    return path, int(count)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("source")
    parser.add_argument("mountpoint")
    parser.add_argument("--delay-ms", type=float, default=0)
    parser.add_argument("--log", default=os.devnull)
    parser.add_argument("--fail-listing", action="append", default=[], type=parse_listing)
    parser.add_argument("--fail-read", action="append", default=[])
    args = parser.parse_args()
    import fusepy
    fail_listings = {"/" + p.strip("/"): n for p, n in args.fail_listing}
    fail_reads = {"/" + p.strip("/") for p in args.fail_read}
    operations = make_mirror(fusepy, os.path.abspath(args.source), args.delay_ms / 1000.0, args.log,
                             fail_listings, fail_reads)
    mount(fusepy, operations, args.mountpoint)
    return 0


if __name__ == "__main__":
    sys.exit(main())
