"""Screenshots of the launcher's dialog for the gallery and the preview: the
resource languages and their locales, one shot of a dialog in a box that
winebox.sh started, shots spread over several boxes at once, and the contact
sheet they are laid out in."""
import json
import os
import queue
import subprocess
import threading

from kit.medium.wine_paths import windows_path
from kit.preview.languages import resource_languages
from kit.preview.wine_box import wine_env

# LANGID, locale, layout, prompt (string 193) and Cancel (string 192) as shown.
LANGUAGES = resource_languages()

# The language of the shot with the language list dropped down.
DROP_DOWN_LOCALE = ("en_US.UTF-8", 1033)

BACKGROUND = "#e8e8e8"
# Screen kept around a dialog's window in its tile: a window mirrored right to
# left has its light edge on the right (Wine paints the frame mirrored, the
# highlight outermost), which on the sheet's background would look cut off.
TILE_MARGIN = 3


def shoot(probe, setup, box, locale, tile, drop=False):
    """Shows the dialog in the box under the locale, crops a screenshot of it
    into tile and returns what the probe read off the dialog: its JSON object
    ("found", "items", "selection", "caption", "bounds" and the rest), {} when
    the probe ended without one."""
    if os.path.exists(tile):
        os.remove(tile)
    env = wine_env(box, locale)
    args = ["wine", probe, "show", windows_path(setup)] + (["drop"] if drop else [])
    watch = subprocess.Popen(args, env=env, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                             text=True, encoding="utf-8")
    line = watch.stdout.readline()
    facts = json.loads(line) if line.strip() else {}
    if facts.get("found"):
        left, top, right, bottom = facts["bounds"]
        left, top = max(0, left - TILE_MARGIN), max(0, top - TILE_MARGIN)
        subprocess.run(["import", "-display", env["DISPLAY"], "-window", "root",
                        "-crop", "%dx%d+%d+%d" % (right + TILE_MARGIN - left, bottom + TILE_MARGIN - top, left, top),
                        "+repage", tile], check=True)
    watch.stdin.write("\n")
    watch.stdin.close()
    watch.stdout.read()
    watch.wait(timeout=30)
    return facts


def run_in_boxes(jobs, boxes):
    """Runs jobs side by side, one at a time in each box: each job is
    (arch, function), and function(box) runs in a box of that arch. Returns the
    results in the order of the jobs. A dialog per box: shots of dialogs on one
    display would overlap, and one prefix shows one desktop."""
    results = [None] * len(jobs)
    pending = {arch: queue.Queue() for arch in boxes}
    for index, (arch, function) in enumerate(jobs):
        pending[arch].put((index, function))
    errors = []

    def work(arch, box):
        while True:
            try:
                index, function = pending[arch].get_nowait()
            except queue.Empty:
                return
            try:
                results[index] = function(box)
            except Exception as error:  # reported once all boxes are done
                errors.append(error)

    threads = [threading.Thread(target=work, args=(arch, box)) for arch in boxes for box in boxes[arch]]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    if errors:
        raise errors[0]
    return results


def montage(labelled, columns, out):
    """Lays the labelled tiles out in cells of one size (montage misplaces the
    labels of tiles of mixed sizes); returns out, or None without tiles."""
    if not labelled:
        return None
    sizes = [subprocess.run(["identify", "-format", "%w %h", tile], check=True,
                            capture_output=True, text=True).stdout.split() for _, tile in labelled]
    width = max(int(w) for w, _ in sizes)
    height = max(int(h) for _, h in sizes)
    args = ["montage"]
    for label, tile in labelled:
        args += ["-label", label, tile]
    args += ["-font", "DejaVu-Sans", "-pointsize", "13", "-tile", "%dx" % columns,
             "-geometry", "%dx%d+10+8>" % (width, height), "-background", BACKGROUND, out]
    subprocess.run(args, check=True)
    return out


def stack_rows(rows, out, heading=None):
    """Stacks the row images (None for an empty row) into the sheet out, under
    a line of text when `heading` is given."""
    rows = [r for r in rows if r]
    if heading:
        title = out + ".heading.png"
        subprocess.run(["convert", "-background", BACKGROUND, "-fill", "#202020", "-font", "DejaVu-Sans",
                        "-pointsize", "16", "label:" + heading.replace("%", "%%"), "-bordercolor", BACKGROUND,
                        "-border", "10x8",
                        "+set", "label", title], check=True)  # montage would print a label it keeps
        rows.insert(0, title)
    try:
        subprocess.run(["montage"] + rows + ["-tile", "1x", "-geometry", "+0+0", "-gravity", "west",
                                             "-background", BACKGROUND, "-depth", "8", out], check=True)
    finally:
        if heading:
            os.remove(rows[0])
    return out
