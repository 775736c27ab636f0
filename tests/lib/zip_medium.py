"""Downloaded zips as a medium of the end-to-end scenarios: the laid-out
package zipped as `zip -r` zips a tree (folders as entries, each folder's
names in code point order, deflated), read by the launcher and the checker
through the kit's view of what Windows' unpacker writes of it
(kit/medium/zip_download.py), with the findings file check-package.sh hands
the checker.
"""

import os

from kit.medium import check_medium, wine_paths, zip_download
from kit.medium.disc_image import format_lines
from tools.bench.make_package import zip_tree


def zipped(findings=()):
    """A scenario medium: the package as a zip; `findings`, the ids of the
    zip's findings (zip-...) the checker must report, and no other."""
    checker_options = []

    def start(s, package_root, mount, work):
        archive = os.path.join(work, "package.zip")
        zip_tree(package_root, archive)
        decoded = os.path.join(work, "decoded")
        _, lines = zip_download.read_zip(archive, decoded)
        listing = os.path.join(work, "medium-findings.txt")
        with open(listing, "w", encoding="utf-8", newline="\n") as f:
            # Without the zip's own name (`medium`), the report names what the launcher starts as it is.
            f.write(format_lines(lines))
        checker_options[:] = ["--medium-findings", wine_paths.windows_path(listing)]
        log = open(os.path.join(work, "view.log"), "w+b")
        views = []
        try:
            check_medium.mount_view(archive, mount, log, views, "kit.medium.zip_download", [decoded])
        except BaseException:
            log.close()
            raise
        return {"process": views[0], "log": log}

    def check(s, facts):
        report = facts["checker"]["report"]
        got = sorted({f["id"] for f in (report or {}).get("findings", []) if f["id"].startswith("zip-")})
        return [] if got == sorted(findings) else ["zip findings %s, want %s" % (got, sorted(findings))]

    def stop(view, mount):
        check_medium.unmount_view(view["process"], mount)
        view["log"].close()

    return {"kind": "zip", "start": start, "stop": stop, "checker_options": checker_options, "check": check}
