"""How the benchmark, the gallery and the preview run a Windows program in the
boxes that winebox.sh starts: a box's prefix and display."""
import glob
import os


def wine_env(wine_root, locale):
    env = dict(os.environ)
    env.update({
        "WINEPREFIX": os.path.join(wine_root, "prefix"),
        "WINEDEBUG": "-all",
        "WINEDLLOVERRIDES": "mscoree,mshtml=",
        "DISPLAY": ":" + open(os.path.join(wine_root, "display")).read().strip(),
        "LC_ALL": locale,
    })
    return env


def started_boxes(wine_root):
    """The boxes of wine_root whose display runs, wine_root itself first."""
    boxes = [wine_root] + sorted(glob.glob(os.path.join(wine_root, "box-*")),
                                 key=lambda b: int(b.rsplit("-", 1)[1]))
    return [b for b in boxes if os.path.isfile(os.path.join(b, "display"))
            and os.path.getsize(os.path.join(b, "display")) > 0]
