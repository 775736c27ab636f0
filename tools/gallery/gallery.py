#!/usr/bin/env python3
"""Screenshots of the launcher's dialog in each of its 28 resource languages, laid
out as one contact sheet, plus one shot with the language list dropped down.

Usage: gallery.py BUILD_DIR WINE_ROOT OUT_PNG

Each shot runs the launcher on a 27-language package with LC_ALL set to the
language's locale, checks that Wine picked that resource language (the user
interface language, the dialog template's language, the prompt and Cancel texts
and, for the mirrored layout, the right-to-left style), and crops the screen to
the dialog. Exits 1 when a check fails; the sheet is written all the same.
"""
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "bench"))
from make_package import make_package  # noqa: E402
from wine_box import windows_path, wine_env  # noqa: E402

WS_EX_LAYOUTRTL = 0x00400000

# LANGID, locale, layout, prompt (string 193) and Cancel (string 192) as shown.
LANGUAGES = [
    (1025, "ar_SA.UTF-8", "mirrored", 'اختر اللغة :', 'إلغاء'),
    (1027, "ca_ES.UTF-8", "wide", 'Selecciona Idioma:', 'Cancel'),
    (1028, "zh_TW.UTF-8", "narrow", '選擇語言：', '取消'),
    (1029, "cs_CZ.UTF-8", "wide", 'Výběr jazyka:', 'Storno'),
    (1030, "da_DK.UTF-8", "wide", 'Vælg sprog:', 'Annuller'),
    (1031, "de_DE.UTF-8", "wide", 'Select Language:', 'Abbruch'),
    (1032, "el_GR.UTF-8", "wide", 'Επιλέξτε γλώσσα:', 'Άκυρο'),
    (1033, "en_US.UTF-8", "wide", 'Select Language:', 'Cancel'),
    (1035, "fi_FI.UTF-8", "wide", 'Valitse kieli:', 'Peruuta'),
    (1036, "fr_FR.UTF-8", "wide", 'Sélectionnez votre langue:', 'Annuler'),
    (1038, "hu_HU.UTF-8", "wide", 'Válasszon nyelvet:', 'Mégse'),
    (1040, "it_IT.UTF-8", "wide", 'Scegli la lingua:', 'Annulla'),
    (1041, "ja_JP.UTF-8", "narrow", '言語の選択：', 'キャンセル'),
    (1042, "ko_KR.UTF-8", "narrow", '언어 선택 :', '취소'),
    (1043, "nl_NL.UTF-8", "wide", 'Kies taal:', 'Annuleren'),
    (1044, "nb_NO.UTF-8", "wide", 'Velg språk:', 'Avbryt'),
    (1045, "pl_PL.UTF-8", "wide", 'Wybierz język:', 'Anuluj'),
    (1046, "pt_BR.UTF-8", "wide", 'Select Language:', 'Cancelar'),
    (1048, "ro_RO.UTF-8", "wide", 'Selectaţi Limba:', 'Revocare'),
    (1049, "ru_RU.UTF-8", "wide", 'Выбор языка:', 'Отмена'),
    (1051, "sk_SK.UTF-8", "wide", 'Výber jazyka:', 'Zrušiť'),
    (1053, "sv_SE.UTF-8", "wide", 'Välj språk:', 'Avbryt'),
    (1054, "th_TH.UTF-8", "narrow", 'ภาษาเลือก:', 'ยกเลิก'),
    (1055, "tr_TR.UTF-8", "wide", 'Dil Seçimi:', 'İptal'),
    (1063, "lt_LT.UTF-8", "wide", 'Pasirinkite kalbą:', 'Atšaukti'),
    (2052, "zh_CN.UTF-8", "narrow", '选择语言：', '取消'),
    (2070, "pt_PT.UTF-8", "wide", 'Select Language:', 'Cancelar'),
    (3082, "es_ES.UTF-8", "wide", 'Selecciona Idioma:', 'Cancelar'),
]

DROP_DOWN_LOCALE = ("en_US.UTF-8", 1033)


def shoot(watcher, setup, wine_root, locale, tile, drop=False):
    """Shows the dialog under the locale, crops a screenshot of it into tile and
    returns what the watcher read off the dialog."""
    if os.path.exists(tile):
        os.remove(tile)
    env = wine_env(wine_root, locale)
    args = ["wine", watcher, "show", windows_path(setup)] + (["drop"] if drop else [])
    watch = subprocess.Popen(args, env=env, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                             text=True, encoding="utf-8")
    facts = {}
    for line in watch.stdout:
        key, _, value = line.rstrip("\n").partition("\t")
        if key == "ready" or key == "error":
            facts[key] = value
            break
        facts[key] = value
    if "ready" in facts:
        x, y, w, h = facts["rect"].split("\t")
        subprocess.run(["import", "-display", env["DISPLAY"], "-window", "root",
                        "-crop", "%sx%s+%s+%s" % (w, h, x, y), "+repage", tile], check=True)
    watch.stdin.write("\n")
    watch.stdin.close()
    watch.stdout.read()
    watch.wait(timeout=30)
    return facts


def check_shot(facts, langid, layout, prompt, cancel):
    """Returns the list of what differs from the intended resource language."""
    if "ready" not in facts:
        return ["no dialog (%s)" % facts.get("error", "?")]
    problems = []
    if facts.get("uilanguage") != str(langid):
        problems.append("UI language %s" % facts.get("uilanguage"))
    if facts.get("dialoglanguage") != str(langid):
        problems.append("dialog template of language %s" % facts.get("dialoglanguage"))
    if facts.get("prompt") != prompt:
        problems.append("prompt %r" % facts.get("prompt"))
    if facts.get("cancel") != cancel:
        problems.append("Cancel %r" % facts.get("cancel"))
    mirrored = int(facts.get("exstyle", "0"), 16) & WS_EX_LAYOUTRTL != 0
    if mirrored != (layout == "mirrored"):
        problems.append("right-to-left style %s" % ("set" if mirrored else "missing"))
    if facts.get("items") != "27":
        problems.append("%s list entries" % facts.get("items"))
    return problems


BACKGROUND = "#e8e8e8"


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


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    build, wine_root, out = sys.argv[1:4]
    setup = os.path.join(build, "Autorun", "Setup.exe")
    watcher = os.path.join(build, "tools", "bench", "WatchDialog.exe")
    tiles_dir = os.path.join(build, "gallery")
    os.makedirs(tiles_dir, exist_ok=True)
    package = os.path.join(build, "packages", "gallery")
    make_package(package, 27, setup)
    packaged = os.path.join(package, "Setup.exe")

    labelled = []
    failed = 0
    widths = {}
    for langid, locale, layout, prompt, cancel in LANGUAGES:
        tile = os.path.join(tiles_dir, "%d.png" % langid)
        facts = shoot(watcher, packaged, wine_root, locale, tile)
        problems = check_shot(facts, langid, layout, prompt, cancel)
        if "rect" in facts:
            widths.setdefault(layout, set()).add(int(facts["rect"].split("\t")[2]))
        print("%d %-12s %-8s %s" % (langid, locale, layout, "; ".join(problems) or "ok"))
        failed += bool(problems)
        if os.path.exists(tile):
            labelled.append(("%d (0x%04X) %s\n%s" % (langid, langid, locale.split(".")[0], layout), tile))

    locale, langid = DROP_DOWN_LOCALE
    tile = os.path.join(tiles_dir, "drop-down.png")
    facts = shoot(watcher, packaged, wine_root, locale, tile, drop=True)
    print("%d %-12s drop-down %s" % (langid, locale, "ok" if "ready" in facts else "no dialog"))
    dropped = [("%d %s\nlanguage list dropped down" % (langid, locale.split(".")[0]), tile)] if os.path.exists(tile) else []
    # The layouts differ in width: the narrow and mirrored ones by 6 dialog units.
    print("dialog widths in pixels: " + ", ".join(
        "%s %s" % (k, "/".join(map(str, sorted(v)))) for k, v in sorted(widths.items())))

    rows = [montage(labelled, 4, os.path.join(tiles_dir, "languages.png")),
            montage(dropped, 1, os.path.join(tiles_dir, "dropped.png"))]
    subprocess.run(["montage"] + [r for r in rows if r] + ["-tile", "1x", "-geometry", "+0+0", "-gravity", "west",
                                                          "-background", BACKGROUND, "-depth", "8", out], check=True)
    print("contact sheet: %s (%d of %d languages as intended)" % (out, len(LANGUAGES) - failed, len(LANGUAGES)))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
