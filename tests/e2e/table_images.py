"""Disc images mastered at test time, read through the view of the volume
Windows reads (tests/lib/disc_medium.py), sticks' images and zips, read
through the views of what Windows reads of them: what the launcher shows and
starts there, against the checker's report on the same view and the findings
expected of each medium."""

from tests.lib.scenario_runner import LAST_LISTED_TITLE, language_folder as lang, package, scenario

from tests.lib.disc_medium import damage_first_udf_anchor, disc, patches, rename_in_udf, set_udf_revision
from tests.lib.stick_medium import stick
from tests.lib.zip_medium import zipped

ENGLISH, GERMAN, S_CHINESE, SPANISH = 156, 159, 171, 173
GERMAN_SYSTEM = {"LANG": "de_DE.UTF-8", "LC_MESSAGES": "en_US.UTF-8"}
TITLE = "Sample Printer 2000"
XORRISO = ["xorriso", "-as", "mkisofs"]
GENISOIMAGE = ["genisoimage", "-quiet"]

# AutoPlay's file, as the guide shows it.
AUTORUN = {"autorun.inf": "[autorun]\r\nopen=Setup.exe\r\nicon=Setup.exe\r\nlabel=%s\r\n" % TITLE}
BARE_TREE = package(*[lang("WIN32", f, TITLE) for f in ("English", "German", "S_Chinese")])
TREE = package(BARE_TREE, AUTORUN)
TITLED = package(AUTORUN, *[lang("WIN32", f, "%s (%s)" % (TITLE, f)) for f in ("English", "German", "S_Chinese")])
# Joliet records S_Chinese before Spanish ("_" is below "p"); NTFS and Wine
# list Spanish first ("P" is below "_").
UNDERSCORE = package(AUTORUN, *[lang("WIN32", f, "%s (%s)" % (TITLE, f))
                                 for f in ("English", "S_Chinese", "Spanish")])
# A file name Joliet cuts at 64 characters.
LONG_NAME = "Read me first - the Sample Printer 2000 driver and what it installs.txt"
LONG = package(TREE, {"WIN32/German/" + LONG_NAME: "Lies mich\r\n"})
# Past what -joliet-long keeps (103).
LONGER = package(TREE, {"WIN32/German/" + LONG_NAME[:-4] + " - and what it leaves in place" * 2 + ".txt": "x\r\n"})

# Every folder counts as English: a German system gets English, and OK starts the English installer.
ALL_ENGLISH = dict(items=[("English", ENGLISH)] * 3, selected=ENGLISH, started="Win32\\English")
AS_WRITTEN = dict(items=[("English", ENGLISH), ("German", GERMAN), ("Simplified Chinese", S_CHINESE)],
                  selected=GERMAN, started="Win32\\German")

# Folders one name in a Windows folder by the system's table, not by ASCII's:
# Windows' unpacker writes one, named and filled as the zip gives it first.
ZIP_TWINS = package(BARE_TREE, lang("WIN32", "\u00c9t\u00e9", TITLE), lang("WIN32", "\u00e9t\u00e9", TITLE))

# Written out of name order: German last, which no name order puts last.
STICK_ORDER = {"WIN32": ["S_Chinese", "English", "German"]}


def image(name, tree, medium, caption=TITLE, **expect):
    return scenario("images." + name, "images", tree, env=GERMAN_SYSTEM, medium=medium, caption=caption,
                    **(expect or AS_WRITTEN))


SCENARIOS = [
    image("rock_ridge_only", TREE, disc(XORRISO + ["-R"], findings=["disc-names-change-list"]), **ALL_ENGLISH),
    image("plain_iso9660", TREE, disc(GENISOIMAGE, findings=["disc-names-change-list"]), **ALL_ENGLISH),
    image("level_3_names", TREE, disc(GENISOIMAGE + ["-iso-level", "3"], findings=["disc-names-change-list"]),
          **ALL_ENGLISH),
    image("joliet", TREE, disc(XORRISO + ["-R", "-J"])),
    # Without autorun.inf, AutoPlay offers nothing to run.
    image("joliet_without_autorun", BARE_TREE, disc(XORRISO + ["-R", "-J"], findings=["disc-autorun-missing"])),
    image("joliet_genisoimage", TREE, disc(GENISOIMAGE + ["-J"])),
    image("joliet_with_udf", TREE, disc(GENISOIMAGE + ["-J", "-udf"])),
    # Joliet lists by name: S_Chinese is last.
    image("joliet_titles_differ", TITLED, disc(XORRISO + ["-R", "-J"]), caption="%s (S_Chinese)" % TITLE),
    # On Windows the disc's caption is Spanish's title, which the checker reports;
    # under Wine the launcher shows the last by name, S_Chinese's.
    image("joliet_record_order", UNDERSCORE, disc(XORRISO + ["-R", "-J"]), caption="%s (S_Chinese)" % TITLE,
          items=[("English", ENGLISH), ("Simplified Chinese", S_CHINESE), ("Spanish", SPANISH)],
          selected=ENGLISH, started="Win32\\English"),
    image("joliet_name_cut", LONG, disc(XORRISO + ["-R", "-J"], findings=["disc-joliet-names-cut"])),
    # Long Joliet names are read in full, whether or not Rock Ridge records them too.
    image("joliet_long_names", LONG, disc(GENISOIMAGE + ["-J", "-joliet-long"])),
    image("joliet_long_names_rock_ridge", LONG, disc(XORRISO + ["-R", "-J", "-joliet-long"])),
    image("joliet_long_name_cut", LONGER, disc(GENISOIMAGE + ["-J", "-joliet-long"],
                                               findings=["disc-joliet-names-cut"])),
    # ISO 9660 names recorded with their case are the tree's names.
    image("iso9660_lower_case", TREE, disc(GENISOIMAGE + ["-l", "-allow-lowercase"])),
    image("iso9660_level_4", TREE, disc(GENISOIMAGE + ["-iso-level", "4"])),
    # Vista and later read UDF 2.50 and see the names as written; XP reads the ISO 9660 names.
    image("udf_past_xp", TREE, disc(GENISOIMAGE + ["-udf"], findings=["disc-udf-past-xp"],
                                    patch=set_udf_revision(0x0250))),
    # A package for Vista and later only: no Windows it supports reads the ISO 9660 names.
    image("udf_past_xp.from_vista", TREE, disc(GENISOIMAGE + ["-udf"], patch=set_udf_revision(0x0250),
                                               checker_args=["--oldest-windows", "Vista"])),
    # The UDF volume names a folder otherwise than the ISO 9660 part: Windows reads UDF.
    image("udf_and_iso9660_differ", TREE, disc(GENISOIMAGE + ["-J", "-udf"], findings=["disc-udf-iso-differ"],
                                               patch=rename_in_udf("German", "Gxrman")),
          items=[("English", ENGLISH), ("English", ENGLISH), ("Simplified Chinese", S_CHINESE)],
          selected=ENGLISH, started="Win32\\English"),
    # The first UDF anchor damaged: Windows finds the volume from the last sector's anchor.
    image("udf_other_anchor", TREE, disc(GENISOIMAGE + ["-J", "-udf"], findings=["disc-udf-iso-differ"],
                                         patch=patches(rename_in_udf("German", "Gxrman"), damage_first_udf_anchor)),
          items=[("English", ENGLISH), ("English", ENGLISH), ("Simplified Chinese", S_CHINESE)],
          selected=ENGLISH, started="Win32\\English"),
    # A USB stick lists in the order written; Wine lists by name, so the
    # launcher under Wine shows S_Chinese's title, the checker Windows' German one.
    image("stick_fat32", TITLED, stick(STICK_ORDER), caption=LAST_LISTED_TITLE),
    image("stick_fat16_partitioned", TITLED, stick(STICK_ORDER, fat=16, partitioned=True), caption=LAST_LISTED_TITLE),
    image("stick_fat12", TITLED, stick(STICK_ORDER, fat=12), caption=LAST_LISTED_TITLE),
    image("zip", TREE, zipped()),
    image("zip_twins_outside_ascii", ZIP_TWINS, zipped(findings=["zip-case-twins"]),
          items=[("English", ENGLISH), ("English", ENGLISH), ("German", GERMAN), ("Simplified Chinese", S_CHINESE)],
          selected=GERMAN, started="Win32\\German"),
]
