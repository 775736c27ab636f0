"""The read-only FUSE view a medium is read through, the disc's, the stick's
and the zip's alike: a volume's tree of entries, served from a table of its
inodes, each file's bytes from the medium's own reader.

It speaks the kernel's FUSE protocol itself (<linux/fuse.h>), mounted by
fuse3's fusermount3, so that the kernel asks as little as it can: a listing
hands it every entry with its attributes (readdirplus), so that Wine's
look-up of each file it lists costs no call of its own; opening a file or a
folder costs none either (answered ENOSYS once, after which the kernel opens
without asking and keeps a folder's listing); and every answer, found or not,
is kept for the run, since nothing on the view ever changes."""

import errno
import gc
import os
import signal
import socket
import stat
import struct
import subprocess
import traceback

from kit.medium.volume import SECTOR

CACHE_S = 86400            # how long the kernel keeps the view's answers
ENDING_SIGNALS = (signal.SIGINT, signal.SIGTERM, signal.SIGHUP)

# The protocol's requests answered here (<linux/fuse.h>); any other is refused.
LOOKUP, FORGET, GETATTR, OPEN, READ, STATFS, RELEASE, GETXATTR, LISTXATTR, FLUSH, INIT = 1, 2, 3, 14, 15, 17, 18, \
    22, 23, 25, 26
OPENDIR, READDIR, RELEASEDIR, ACCESS, INTERRUPT, DESTROY, BATCH_FORGET, READDIRPLUS = 27, 28, 29, 34, 36, 38, 42, 44
UNANSWERED = (FORGET, BATCH_FORGET, INTERRUPT)  # the kernel waits for no answer to these
# Asked once each, then never again once answered ENOSYS.
NOT_SUPPORTED = (OPEN, OPENDIR, GETXATTR, LISTXATTR, FLUSH, ACCESS)
WRITING = (4, 6, 8, 9, 10, 11, 12, 13, 16, 21, 24, 35, 43, 45, 47)  # setattr, symlink, mknod, ... copy_file_range
DO_READDIRPLUS, ASYNC_READ = 1 << 13, 1 << 0
PROTOCOL_MAJOR, PROTOCOL_MINOR = 7, 31
IN_HEADER = struct.Struct("<IIQQIIIHH")
OUT_HEADER = struct.Struct("<IiQ")
ATTR = struct.Struct("<QQQQQQIIIIIIIIII")
ENTRY_OUT = struct.Struct("<QQQQII")        # followed by the attributes
ATTR_OUT = struct.Struct("<QII")            # the same
DIRENT = struct.Struct("<QQII")
READ_IN = struct.Struct("<QQI")
INIT_OUT = struct.Struct("<IIIIHHIIHHI28x")
STATFS_OUT = struct.Struct("<QQQQQIIII24x")
REQUEST_BUFFER = (1 << 20) + 4096  # larger than any request a read-only file system gets


class Ended(Exception):
    """One of ENDING_SIGNALS came."""


def view_inodes(root):
    """(entries, names, parents): the entry of each inode (the root's is 1,
    as FUSE numbers it; 0 is none), {folder's inode: {name in UTF-8: inode}}
    of every entry a look-up reaches (names as recorded, the first of two
    recorded alike), and each folder's parent's inode. A name holding "/" is
    reached by no look-up, and listed nowhere."""
    entries, names, parents = [None, root], {}, {1: 1}

    def add(folder, inode):
        reached = names[inode] = {}
        for child in folder.children:
            if not child.name or "/" in child.name or child.name in (".", ".."):
                continue
            name = child.name.encode("utf-8", "surrogateescape")
            if name in reached:
                continue
            reached[name] = len(entries)
            entries.append(child)
            if child.is_dir:
                parents[reached[name]] = inode
                add(child, reached[name])

    add(root, 1)
    return entries, names, parents


def make_view(image, root):
    """answer(opcode, inode, request bytes past the header) -> (errno, reply
    bytes) for the read-only view of the tree at `root`, whose files' bytes
    `image.contents(entry, offset, size)` gives."""
    mtime_ns = os.stat(image.path).st_mtime_ns
    seconds, nanoseconds = divmod(mtime_ns, 10 ** 9)
    entries, names, parents = view_inodes(root)
    packed = {}  # inode -> its attributes' bytes, made on first use
    forever = (CACHE_S, CACHE_S, 0, 0)

    def attributes(inode):
        found = packed.get(inode)
        if found is None:
            entry = entries[inode]
            size = 0 if entry.is_dir else entry.size
            mode = (stat.S_IFDIR | 0o555) if entry.is_dir else (stat.S_IFREG | 0o444)
            found = packed[inode] = ATTR.pack(inode, size, (size + 511) // 512, seconds, seconds, seconds,
                                              nanoseconds, nanoseconds, nanoseconds, mode,
                                              2 if entry.is_dir else 1, 0, 0, 0, SECTOR, 0)
        return found

    def listed(inode):
        """(name, inode) of each entry the folder lists, "." and ".." first."""
        reached = names[inode]
        yield b".", inode
        yield b"..", parents.get(inode, 1)
        for child in entries[inode].children:
            name = child.name.encode("utf-8", "surrogateescape")
            if name in reached:
                yield name, reached[name]

    def listing(inode, offset, size, plus):
        """The folder's entries from `offset` on, as many as `size` bytes
        hold, with their attributes (`plus`) or without."""
        out, at = [], 0
        for place, (name, child) in enumerate(listed(inode)):
            if place < offset:
                continue
            mode = stat.S_IFDIR if entries[child].is_dir else stat.S_IFREG
            record = DIRENT.pack(child, place + 1, len(name), mode >> 12) + name
            if plus:
                record = ENTRY_OUT.pack(child, 0, *forever) + attributes(child) + record
            record += b"\0" * (-len(record) % 8)
            if at + len(record) > size:
                break
            out.append(record)
            at += len(record)
        return b"".join(out)

    def answer(opcode, inode, body):
        if opcode == LOOKUP:
            name = bytes(body).split(b"\0", 1)[0]
            child = names.get(inode, {}).get(name)
            if child is None and name in (b".", b".."):
                child = inode if name == b"." else parents.get(inode, 1)
            if child is None:
                # No such name: the kernel keeps that too.
                return 0, ENTRY_OUT.pack(0, 0, *forever) + ATTR.pack(*([0] * 16))
            return 0, ENTRY_OUT.pack(child, 0, *forever) + attributes(child)
        if inode >= len(entries) or inode < 1:
            return errno.ENOENT, b""
        if opcode == GETATTR:
            return 0, ATTR_OUT.pack(CACHE_S, 0, 0) + attributes(inode)
        if opcode in (READDIRPLUS, READDIR):
            if not entries[inode].is_dir:
                return errno.ENOTDIR, b""
            _, offset, size = READ_IN.unpack_from(body)
            return 0, listing(inode, offset, size, opcode == READDIRPLUS)
        if opcode == READ:
            if entries[inode].is_dir:
                return errno.EISDIR, b""
            _, offset, size = READ_IN.unpack_from(body)
            return 0, image.contents(entries[inode], offset, size)
        if opcode == STATFS:
            return 0, STATFS_OUT.pack(image.size // SECTOR, 0, 0, 0, 0, SECTOR, 255, SECTOR, 0)
        if opcode in (RELEASE, RELEASEDIR, DESTROY):
            return 0, b""
        if opcode in NOT_SUPPORTED:
            return errno.ENOSYS, b""
        return errno.EROFS if opcode in WRITING else errno.ENOSYS, b""

    return answer


def init_reply(body):
    """The answer to the kernel's first request: the protocol's version and
    what this view asks of the kernel (listings with attributes, always)."""
    major, minor, readahead, flags = struct.unpack_from("<IIII", body)
    if major != PROTOCOL_MAJOR:
        return INIT_OUT.pack(PROTOCOL_MAJOR, PROTOCOL_MINOR, 0, 0, 0, 0, 0, 0, 0, 0, 0)
    return INIT_OUT.pack(PROTOCOL_MAJOR, min(minor, PROTOCOL_MINOR), readahead, flags & (DO_READDIRPLUS | ASYNC_READ),
                         16, 12, 1 << 17, 1, 0, 0, 0)


def mount(mountpoint, name):
    """The FUSE device's descriptor of a read-only mount at `mountpoint` of
    the type `name`, mounted by fusermount3, which needs no root."""
    ours, theirs = socket.socketpair(socket.AF_UNIX, socket.SOCK_STREAM)
    with ours, theirs:
        run = subprocess.run(["fusermount3", "-o", "ro,default_permissions,fsname=%s,subtype=%s" % (name, name),
                              "--", mountpoint], env=dict(os.environ, _FUSE_COMMFD=str(theirs.fileno())),
                             pass_fds=(theirs.fileno(),), stdin=subprocess.DEVNULL)
        if run.returncode != 0:
            raise OSError("fusermount3 could not mount %s (exit code %d)" % (mountpoint, run.returncode))
        _, descriptors, _, _ = socket.recv_fds(ours, 1, 1)
    if not descriptors:
        raise OSError("fusermount3 handed over no FUSE device for %s" % mountpoint)
    return descriptors[0]


def serve(device, answer):
    """Answers the kernel's requests on `device` until the view is unmounted."""
    while True:
        try:
            request = os.read(device, REQUEST_BUFFER)
        except OSError as e:
            if e.errno == errno.ENODEV:  # unmounted
                return
            if e.errno in (errno.EINTR, errno.EAGAIN, errno.ENOENT):
                continue
            raise
        _, opcode, unique, inode, _, _, _, _, _ = IN_HEADER.unpack_from(request)
        if opcode in UNANSWERED:
            continue
        body = memoryview(request)[IN_HEADER.size:]
        if opcode == INIT:
            failed, reply = 0, init_reply(body)
        else:
            try:
                failed, reply = answer(opcode, inode, body)
            except OSError as e:
                failed, reply = e.errno or errno.EIO, b""
            except Exception:  # noqa: BLE001  (a damaged medium's bytes: that read fails, the view stays)
                traceback.print_exc()
                failed, reply = errno.EIO, b""
        try:
            os.write(device, OUT_HEADER.pack(OUT_HEADER.size + len(reply), -failed, unique) + reply)
        except OSError as e:
            if e.errno != errno.ENOENT:  # the request was interrupted meanwhile
                raise


def on_signal(number, frame):
    raise Ended()


def serve_view(image, root, mountpoint, name):
    """Mounts the view of the tree at `root` at `mountpoint` (file system type
    `name`) and serves it in the foreground until it is unmounted or one of
    ENDING_SIGNALS comes, which unmounts it."""
    answer = make_view(image, root)
    # The tree is kept for the whole run: no collection need walk it again.
    gc.freeze()
    for number in ENDING_SIGNALS:
        signal.signal(number, on_signal)
    device = None
    try:
        device = mount(mountpoint, name)
        serve(device, answer)
    except Ended:
        # Lazily, should a reader still be in it.
        subprocess.run(["fusermount3", "-u", "-z", mountpoint], stderr=subprocess.DEVNULL)
    finally:
        if device is not None:
            os.close(device)
