"""The read-only FUSE view a medium is read through, the disc's, the stick's
and the zip's alike: a volume's tree of entries, served from a table of its
paths, each file's bytes from the medium's own reader."""

import ctypes
import errno
import os
import stat

from kit.medium.volume import SECTOR

CACHE_S = 86400            # how long the kernel keeps the view's answers


def view_paths(root):
    """{path as FUSE names it, in UTF-8 (b"/", b"/WIN32/English"): entry} of
    every entry a lookup reaches: names as recorded, the first of two
    recorded alike, none below a file. A name holding "/" is reached by no
    path; it is still listed."""
    paths = {b"/": root}

    def add(folder, path):
        for child in folder.children:
            if not child.name or "/" in child.name or child.name in (".", ".."):
                continue
            child_path = path + b"/" + child.name.encode("utf-8")
            if child_path in paths:
                continue
            paths[child_path] = child
            if child.is_dir:
                add(child, child_path)

    add(root, b"")
    return paths


def make_view(fusepy, image, root):
    """(operations, FUSE class) of the read-only view of the tree at `root`. The class
    answers the calls made for every file (lookups, listings, access checks)
    from a table of paths, without fusepy's conversions on each call: Wine
    makes several of them per file, and a disc holds tens of thousands."""
    FuseOSError = fusepy.FuseOSError
    mtime = os.stat(image.path).st_mtime
    paths = view_paths(root)
    stats, listings = {}, {}  # filled on first use: path -> struct stat's bytes, folder path -> names

    def attributes(entry):
        mode = (stat.S_IFDIR | 0o555) if entry.is_dir else (stat.S_IFREG | 0o444)
        return {"st_mode": mode, "st_nlink": 2 if entry.is_dir else 1, "st_size": entry.size,
                "st_uid": 0, "st_gid": 0, "st_atime": mtime, "st_mtime": mtime, "st_ctime": mtime}

    def find(path):
        entry = paths.get(path.encode("utf-8"))
        if entry is None:
            raise FuseOSError(errno.ENOENT)
        return entry

    class View(fusepy.Operations):
        # Not answered at all, so libfuse answers ENOSYS, after which the kernel asks no more: Wine asks
        # every file's extended attributes (as many calls as files), and folders need no handle.
        getxattr = listxattr = opendir = releasedir = flush = None

        def getattr(self, path, fh=None):
            return attributes(find(path))

        def readdir(self, path, fh):
            entry = find(path)
            if not entry.is_dir:
                raise FuseOSError(errno.ENOTDIR)
            return [".", ".."] + [c.name for c in entry.children]

        def open(self, path, flags):
            if flags & (os.O_WRONLY | os.O_RDWR | os.O_TRUNC | os.O_APPEND):
                raise FuseOSError(errno.EROFS)
            find(path)
            return 0

        def read(self, path, size, offset, fh):
            return image.contents(find(path), offset, size)

        def access(self, path, mode):
            find(path)
            if mode & os.W_OK:
                raise FuseOSError(errno.EROFS)

        def statfs(self, path):
            return {"f_bsize": SECTOR, "f_frsize": SECTOR, "f_blocks": image.size // SECTOR, "f_bfree": 0,
                    "f_bavail": 0, "f_files": 0, "f_ffree": 0, "f_favail": 0, "f_namemax": 255}

    class Fuse(fusepy.FUSE):
        # libfuse's own calls, answered as View answers them: 0 or a negative errno.
        def getattr(self, path, buf):
            st = stats.get(path)
            if st is None:
                entry = paths.get(path)
                if entry is None:
                    return -errno.ENOENT
                attrs = fusepy.c_stat()
                fusepy.set_st_attrs(attrs, attributes(entry))
                st = stats[path] = bytes(attrs)
            ctypes.memmove(buf, st, len(st))
            return 0

        def fgetattr(self, path, buf, fip):
            return self.getattr(path, buf)

        def access(self, path, amode):
            if path not in paths:
                return -errno.ENOENT
            return -errno.EROFS if amode & os.W_OK else 0

        def readdir(self, path, buf, filler, offset, fip):
            names = listings.get(path)
            if names is None:
                entry = paths.get(path)
                if entry is None:
                    return -errno.ENOENT
                if not entry.is_dir:
                    return -errno.ENOTDIR
                names = listings[path] = [b".", b".."] + [c.name.encode("utf-8") for c in entry.children]
            for name in names:
                if filler(buf, name, None, 0) != 0:
                    break
            return 0

    return View(), Fuse


def serve_view(image, root, mountpoint, name):
    """Mounts the view of the tree at `root` at `mountpoint` (file system type `name`)
    and serves it in the foreground until it is unmounted or signalled."""
    import fusepy
    operations, Fuse = make_view(fusepy, image, root)
    # Nothing on the view ever changes: the kernel may keep what it learnt, found or not, for the whole run.
    Fuse(operations, mountpoint, foreground=True, nothreads=True, ro=True, fsname=name, subtype=name,
         kernel_cache=True, entry_timeout=CACHE_S, attr_timeout=CACHE_S, negative_timeout=CACHE_S)
