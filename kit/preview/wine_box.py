"""How the benchmark, the gallery and the preview run a Windows program in the
boxes that winebox.sh starts: a box's prefix and display."""
import glob
import os

# Wine's debug channels off, and no Mono or Gecko install prompt (kit/wine_helpers.sh's quiet_wine).
QUIET_WINE = {"WINEDEBUG": "-all", "WINEDLLOVERRIDES": "mscoree,mshtml="}


def wine_env(wine_root, locale):
    env = dict(os.environ)
    env.update(QUIET_WINE)
    env.update({
        "WINEPREFIX": os.path.join(wine_root, "prefix"),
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
