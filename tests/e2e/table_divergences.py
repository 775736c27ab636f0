"""Where Wine answers otherwise than Windows: the launcher under Wine shows
Wine's answer (each scenario's own expectations, so that a difference Wine has
since given up is noticed), and the checker, run on the same package, must
predict Windows' (its `windows` expectations). The guide's table "Where Wine
and Windows differ" has a row for each."""

from tests.lib.scenario_runner import (INSTALLER_AT_SECTIONS_END, INSTALLER_CUT_A_BYTE_SHORT, INSTALLER_CUT_A_SECTOR_SHORT,
                             language_folder as lang, package, scenario)

ENGLISH = 156
TITLE = "Mod\u00e8le 5000"
SECTION_ON_LINE_1 = "[MODELINFO]\r\nMODELTITLE=%s\r\n" % TITLE
SECTION_LATER = "; the title of the model\r\n[MODELINFO]\r\nMODELTITLE=%s\r\n" % TITLE
UTF8_MARK = b"\xef\xbb\xbf"


def described(raw):
    """An English folder whose description file holds the bytes `raw`."""
    return package(lang("WIN32", "English", description=False), {"WIN32/English/DRVINFO.INI": raw})


def installed(installer):
    return package(lang("WIN32", "English", "Model 5000", installer=False), {"WIN32/English/Install.exe": installer})


def differs(name, tree, windows, **expect):
    expect.setdefault("items", [("English", ENGLISH)])
    expect.setdefault("selected", ENGLISH)
    expect.setdefault("started", "Win32\\English")
    return scenario("divergences." + name, "divergences", tree, windows=windows, **expect)


SCENARIOS = [
    # Wine skips a UTF-8 mark and reads UTF-8; Windows keeps the mark's bytes in
    # front of line 1 and reads the file in the ANSI code page (1252 here).
    differs("utf8_mark_section_on_line_1", described(UTF8_MARK + SECTION_ON_LINE_1.encode("utf-8")),
            caption=TITLE, windows={"caption": ""}),
    differs("utf8_mark_section_later", described(UTF8_MARK + SECTION_LATER.encode("utf-8")),
            caption=TITLE, windows={"caption": "Mod\u00c3\u00a8le 5000"}),
    # Wine reads UTF-16 BE; Windows 10 reads its bytes as ANSI text.
    differs("utf16_big_endian", described(("\ufeff" + SECTION_ON_LINE_1).encode("utf-16-be")),
            caption=TITLE, windows={"caption": ""}),
    # Without a mark both read ANSI bytes: no title, and the checker says why.
    differs("utf16_without_mark", described(SECTION_ON_LINE_1.encode("utf-16-le")),
            caption="", windows={"caption": ""}),
    # Windows' loader refuses a program whose sections run past the file's end.
    # Wine's maps the file's last sector whole, so it starts one cut inside
    # that sector and refuses one cut by more. One of exactly its sections'
    # size starts on both.
    differs("installer_cut_a_byte_short", installed(INSTALLER_CUT_A_BYTE_SHORT), caption="Model 5000",
            windows={"starts": False}),
    differs("installer_cut_a_sector_short", installed(INSTALLER_CUT_A_SECTOR_SHORT), caption="Model 5000",
            started=None, windows={"starts": False}),
    differs("installer_at_sections_end", installed(INSTALLER_AT_SECTIONS_END), caption="Model 5000",
            windows={"starts": True}),
]
