"""The launcher run from a real NTFS and a real FAT volume that the package was
copied onto in an order other than its name order: the caption it shows, the
order the volume lists, and the checker's captions for the tree and for the
volume agree (tests/lib/filesystems.py makes, mounts and checks the volumes)."""

from tests.lib.scenario_runner import LAST_LISTED_TITLE, language_folder as lang, package, scenario

from tests.lib import filesystems

ENGLISH, S_CHINESE, SPANISH, T_CHINESE, THAI, TURKISH = 156, 171, 173, 175, 176, 177


def titled(*folders):
    """WIN32 language folders, each with a title of its own (ASCII, so that
    every code page reads it alike)."""
    return package(*[lang("WIN32", folder, "Model of %s" % label) for folder, label in folders])


CATALOGUE = [("English", "English"), ("Spanish", "Spanish"), ("S_Chinese", "S_Chinese"), ("Thai", "Thai"),
             ("Turkish", "Turkish"), ("T_Chinese", "T_Chinese")]
CATALOGUE_ITEMS = [("English", ENGLISH), ("Spanish", SPANISH), ("Simplified Chinese", S_CHINESE), ("Thai", THAI),
                   ("Turkish", TURKISH), ("Traditional Chinese", T_CHINESE)]

SCENARIOS = [
    # By name, case-blind: T_Chinese after Turkish ("_" after "U"); a disc,
    # which counts case, ends with Turkish.
    scenario("filesystems.ntfs_catalogue_names", "filesystems", titled(*CATALOGUE),
             medium=filesystems.ntfs(), caption=LAST_LISTED_TITLE, items=CATALOGUE_ITEMS, items_in_any_order=True,
             selected=ENGLISH, started="Win32\\English"),
    # Letters above ASCII upper-cased as the volume's table does: y with
    # diaeresis sorts as its capital, after A with macron.
    scenario("filesystems.ntfs_letters_above_ascii", "filesystems",
             titled(("English", "English"), ("german", "german"), ("\u0100b", "A-macron"),
                    ("\u00ffa", "y-diaeresis")),
             medium=filesystems.ntfs(), caption=LAST_LISTED_TITLE,
             items=[("English", ENGLISH)] * 4, selected=ENGLISH, started="Win32\\English"),
    # FAT keeps the order written: Thai last, which is last by no name order.
    scenario("filesystems.fat_order_written", "filesystems", titled(*CATALOGUE),
             medium=filesystems.fat({"WIN32": ["Turkish", "English", "T_Chinese", "Spanish", "S_Chinese", "Thai"]}),
             caption=LAST_LISTED_TITLE, items=CATALOGUE_ITEMS, items_in_any_order=True,
             selected=ENGLISH, started="Win32\\English"),
]
