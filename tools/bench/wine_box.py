"""How the benchmark and the gallery run a Windows program in the box that
winebox.sh starts: its prefix and display, and Windows paths of host files."""
import os


def windows_path(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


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
