"""The dialog's layouts as Autorun/res/layouts.tsv gives them: the table that the
build makes each layout's dialog template from."""
import os

LAYOUT_TABLE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "Autorun", "res", "layouts.tsv")

# The controls in the table's order: IDOK, IDCANCEL, IDC_LANGUAGE_LIST,
# IDC_LANGUAGE_PROMPT and the group box (IDC_STATIC).
CONTROL_IDS = (1, 2, 1001, 1002, -1)
WS_EX_LAYOUTRTL = 0x00400000


def dialog_layouts(path=LAYOUT_TABLE):
    """{layout: {"exstyle", "mirrored", "size": (width, height), "controls": {id: (x, y, width, height)}}},
    in dialog units."""
    layouts = {}
    with open(path, encoding="utf-8") as table:
        for line in table:
            if not line.strip() or line.startswith("#"):
                continue
            name, exstyle, size, *places = line.rstrip("\n").split("\t")
            if len(places) != len(CONTROL_IDS):
                raise ValueError("%s: %s has %d places, not %d" % (path, name, len(places), len(CONTROL_IDS)))
            exstyle = int(exstyle, 16)
            layouts[name] = {
                "exstyle": exstyle,
                "mirrored": bool(exstyle & WS_EX_LAYOUTRTL),
                "size": tuple(int(n) for n in size.split(",")),
                "controls": {c: tuple(int(n) for n in p.split(",")) for c, p in zip(CONTROL_IDS, places)},
            }
    return layouts
