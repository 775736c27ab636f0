#!/usr/bin/env python3
"""Screenshots of the launcher's dialog in each of its resource languages, laid
out as one contact sheet, plus one shot with the language list dropped down.

Each shot runs the launcher on a 27-language package with LC_ALL set to the
language's locale, in one of the boxes that winebox.sh started for WINE_ROOT
(one shot at a time in each box, the boxes side by side), checks that Wine
picked that resource language (the user interface language, the dialog
template's language, the prompt and Cancel texts, and the right-to-left style
of the layouts that have it), and crops the screen to the dialog. Exits 1 when a
check fails; the sheet is written all the same.
"""
import argparse
import os
import sys

from kit.preview.shots import DROP_DOWN_LOCALE, LANGUAGES, montage, run_in_boxes, shoot, stack_rows
from kit.preview.wine_box import started_boxes
from tests.lib.dialog_layouts import WS_EX_LAYOUTRTL, dialog_layouts
from tools.bench.make_package import make_package

LAYOUTS = dialog_layouts()


def check_shot(facts, langid, layout, prompt, cancel):
    """Returns the list of what differs from the intended resource language."""
    if not facts.get("found"):
        return ["no dialog (%s)" % facts.get("error", "?")]
    problems = []
    if facts["uilanguage"] != langid:
        problems.append("UI language %s" % facts["uilanguage"])
    if facts["dialoglanguage"] != langid:
        problems.append("dialog template of language %s" % facts["dialoglanguage"])
    if facts["prompt"] != prompt:
        problems.append("prompt %r" % facts["prompt"])
    if facts["cancel"] != cancel:
        problems.append("Cancel %r" % facts["cancel"])
    mirrored = facts["exstyle"] & WS_EX_LAYOUTRTL != 0
    if mirrored != LAYOUTS[layout]["mirrored"]:
        problems.append("right-to-left style %s" % ("set" if mirrored else "missing"))
    if len(facts["items"]) != 27:
        problems.append("%d list entries" % len(facts["items"]))
    return problems


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("build", metavar="BUILD_DIR")
    parser.add_argument("wine_root", metavar="WINE_ROOT")
    parser.add_argument("out", metavar="OUT_PNG")
    args = parser.parse_args()
    build, wine_root, out = args.build, args.wine_root, args.out
    setup = os.path.join(build, "Autorun", "Setup.exe")
    probe = os.path.join(build, "Autorun", "DialogProbe.exe")
    tiles_dir = os.path.join(build, "gallery")
    os.makedirs(tiles_dir, exist_ok=True)
    package = os.path.join(build, "packages", "gallery")
    make_package(package, 27, setup)
    packaged = os.path.join(package, "Setup.exe")

    locale, drop_langid = DROP_DOWN_LOCALE
    shots = [(locale, os.path.join(tiles_dir, "%d.png" % langid), False) for langid, locale, _, _, _ in LANGUAGES]
    shots.append((locale, os.path.join(tiles_dir, "drop-down.png"), True))
    jobs = [("win32", lambda box, shot=shot: shoot(probe, packaged, box, shot[0], shot[1], drop=shot[2]))
            for shot in shots]
    seen = run_in_boxes(jobs, {"win32": started_boxes(wine_root)})

    labelled = []
    failed = 0
    widths = {}
    for (langid, locale, layout, prompt, cancel), facts, (_, tile, _) in zip(LANGUAGES, seen, shots):
        problems = check_shot(facts, langid, layout, prompt, cancel)
        if facts.get("found"):
            left, _, right, _ = facts["bounds"]
            widths.setdefault(layout, set()).add(right - left)
        print("%d %-12s %-8s %s" % (langid, locale, layout, "; ".join(problems) or "ok"))
        failed += bool(problems)
        if os.path.exists(tile):
            labelled.append(("%d (0x%04X) %s\n%s" % (langid, langid, locale.split(".")[0], layout), tile))

    facts, (locale, tile, _) = seen[-1], shots[-1]
    print("%d %-12s drop-down %s" % (drop_langid, locale, "ok" if facts.get("found") else "no dialog"))
    dropped = [("%d %s\nlanguage list dropped down" % (drop_langid, locale.split(".")[0]), tile)] if os.path.exists(tile) else []
    # The layouts differ in width (layouts.tsv): the pixels each one took.
    print("dialog widths in pixels: " + ", ".join(
        "%s %s" % (k, "/".join(map(str, sorted(v)))) for k, v in sorted(widths.items())))

    stack_rows([montage(labelled, 4, os.path.join(tiles_dir, "languages.png")),
                montage(dropped, 1, os.path.join(tiles_dir, "dropped.png"))], out)
    print("contact sheet: %s (%d of %d languages as intended)" % (out, len(LANGUAGES) - failed, len(LANGUAGES)))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
