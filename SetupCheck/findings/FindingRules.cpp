#include "FindingRules.h"

// Errors, warnings, notes, then each row added since, whatever its severity:
// an id keeps its place, its number in the SARIF log (ruleIndex), and the
// guide's table lists the rows by severity (tools/findings_table.py). The
// build makes FindingIds.h from the rows, one constant per id in this order,
// so each row opens a line of its own as these do: {"id", FINDING_<severity>,
// ON_<medium>, {the findings it supersedes}.
static const FindingRule kFindingRules[] = {
    {"launcher-missing", FINDING_ERROR, ON_EVERY_MEDIUM, {},
     "There is no `Setup.exe` in the package root: users find nothing to start."},
    {"launcher-other-program", FINDING_ERROR, ON_EVERY_MEDIUM, {},
     "`Setup.exe` is another program, not the launcher (an installer copied there, another tool renamed): it "
     "lacks the launcher's language dialog or names; users get that program, and no dialog is predicted."},
    {"launcher-damaged", FINDING_ERROR, ON_EVERY_MEDIUM, {},
     "`Setup.exe` is cut short (its sections run past the file's end) or is no program Windows starts: users "
     "get an error, and no dialog is predicted."},
    {"root-below-package", FINDING_ERROR, ON_EVERY_MEDIUM, {},
     "The folder checked has no `Setup.exe`, but a folder above it holds one: the checker was given a "
     "folder inside the package; the message names the package root."},
    {"package-one-folder-down", FINDING_ERROR, ON_EVERY_MEDIUM, {},
     "The folder checked has no `Setup.exe` and no platform folder, but one folder in it holds both. In a "
     "folder checked, the message names that package; on a disc, a stick or a zip, that package is the one "
     "checked, and the message says what users see: AutoPlay starts it where `autorun.inf` opens it (not on a "
     "stick), and without AutoPlay, or after Extract All, they open one folder more."},
    {"platform-folder-misnamed", FINDING_ERROR, ON_EVERY_MEDIUM, {},
     "`WIN32` or `WIN64` is missing, but the root holds a folder that probably means it (`x64`, `AMD64`, "
     "`Win64 `, `x86`...): that platform's users get an empty list; rename the folder."},
    {"no-platform-folder", FINDING_ERROR, ON_EVERY_MEDIUM, {},
     "Neither `WIN32` nor `WIN64` exists: every user gets an empty list."},
    {"platform-folder-is-file", FINDING_ERROR, ON_EVERY_MEDIUM, {},
     "`WIN32` or `WIN64` is a file: that platform's users get an empty list."},
    {"platform-folder-unreadable", FINDING_ERROR, ON_EVERY_MEDIUM, {},
     "The platform folder cannot be listed (permissions, a broken medium): an empty list."},
    {"listing-failed", FINDING_ERROR, ON_EVERY_MEDIUM, {},
     "The listing of a platform folder stopped part-way: the folders after that point are not offered."},
    {"installer-missing", FINDING_ERROR, ON_EVERY_MEDIUM, {},
     "The installer an item starts is not there (for an item that counts as English: "
     "`English\\Install.exe`); the message names what the folder holds instead (`Install.lnk`, a program "
     "under another name)."},
    {"installer-is-folder", FINDING_ERROR, ON_EVERY_MEDIUM, {},
     "A folder stands where `Install.exe` should be."},
    {"installer-empty", FINDING_ERROR, ON_EVERY_MEDIUM, {},
     "`Install.exe` is an empty file."},
    {"installer-not-a-program", FINDING_ERROR, ON_EVERY_MEDIUM, {},
     "`Install.exe` is not a Windows program: no MZ or PE header, truncated, a DLL, a driver, another "
     "subsystem, or (below `WIN64`) a 16-bit DOS or Windows program, which 64-bit Windows does not "
     "start; the message says which."},
    {"installer-wrong-machine", FINDING_ERROR, ON_EVERY_MEDIUM, {},
     "A program for a processor that platform's Windows does not run: an x64 or ARM64 program below "
     "`WIN32`, an ARM64 one below `WIN64`."},
    {"installer-unreadable", FINDING_ERROR, ON_EVERY_MEDIUM, {},
     "`Install.exe` is there but cannot be read."},
    {"installer-path-too-long", FINDING_ERROR, ON_EVERY_MEDIUM, {},
     "The installer's path has 260 characters or more under this root: Windows does not start it."},
    {"launcher-path-too-long", FINDING_ERROR, ON_EVERY_MEDIUM, {},
     "`<root>\\Setup.exe` would have 260 characters or more: the launcher offers nothing."},
    {"case-twins", FINDING_ERROR, ON_EVERY_MEDIUM, {},
     "Two names in one folder differ only in case (`German` and `german`): a Windows medium keeps one of "
     "them."},
    {"name-not-on-windows", FINDING_ERROR, ON_EVERY_MEDIUM, {},
     "A folder name ends in a dot or a blank, holds a character Windows forbids, or is a device name "
     "(`CON`, `NUL`, `COM1`...)."},
    {"disc-names-change-list", FINDING_ERROR, ON_DISC, {FINDING_SEVERAL_ENGLISH_ITEMS, FINDING_FOLDER_COUNTS_AS_ENGLISH},
     "On a disc image, Windows shows language folders under other names than the tree's (ISO 9660 "
     "names without Joliet or UDF: upper case, cut; Rock Ridge, which Linux shows, is not read) and "
     "that changes what the list offers: the message names what Windows sees."},
    {"zip-entry-climbs", FINDING_ERROR, ON_ZIP, {},
     "A zip entry names a place outside the folder it is unpacked into (`..`, an absolute path, a "
     "drive letter, in either separator): it is not unpacked."},
    {"zip-case-twins", FINDING_ERROR, ON_ZIP, {FINDING_CASE_TWINS},
     "Two zip entries differ only in letter case: Windows' unpacker keeps one of them."},
    {"zip-method-refused", FINDING_ERROR, ON_ZIP, {},
     "Zip entries of a compression method Windows' unpacker refuses (bzip2, LZMA, PPMd, XZ, Zstandard "
     "and others; stored, deflate and Deflate64 are read) or encrypted with AES: users get none of them; "
     "the message names the method and the entries, which are not unpacked."},
    {"zip-root-too-deep", FINDING_ERROR, ON_ZIP, {},
     "Unpacked where Windows' unpacker puts it by default (`C:\\Users\\<name>\\Downloads\\<zip "
     "name>`, a user name of 20 characters), the package root is deeper than the deepest root at "
     "which every installer starts and every title is read."},
    {"autorun-open-missing", FINDING_ERROR, ON_EVERY_MEDIUM, {},
     "`autorun.inf`'s `open=` names a program that is not on the medium: AutoPlay's choice to run it starts "
     "nothing."},
    {"folder-counts-as-english", FINDING_WARNING, ON_EVERY_MEDIUM, {},
     "A folder that is not named exactly as in the catalogue: it is offered as English; the message names "
     "the catalogue name it probably meant (every one of them when several are equally near, as "
     "`S_Chinese` and `T_Chinese` are to `Chinese`) and whether the English installer it starts starts."},
    {"installer-needs-newer-windows", FINDING_WARNING, ON_EVERY_MEDIUM, {},
     "`Install.exe` asks in its header for a newer Windows than the package supports: the launcher's own "
     "oldest (a subsystem version above 5.1, or above 5.2 below `WIN64`), or the one `--oldest-windows` "
     "names: on older Windows OK starts nothing; the message names the oldest Windows that starts it, and "
     "every installer that asks for the same version."},
    {"installer-needs-ntvdm", FINDING_WARNING, ON_EVERY_MEDIUM, {},
     "`Install.exe` below `WIN32` is a 16-bit DOS or Windows program (an MZ header without a PE header "
     "after it): 32-bit Windows starts it in its DOS machine, NTVDM, which Windows XP, Vista and 7 have "
     "and Windows 8 on only as an optional feature that users must install; Windows 10 on ARM has none. "
     "Below `WIN64` it is `installer-not-a-program`: 64-bit Windows starts no 16-bit program."},
    {"tool-folder", FINDING_WARNING, ON_EVERY_MEDIUM, {},
     "A folder that a tool leaves (`.svn`, `.git`, `CVS`, `__MACOSX`...) in a platform folder: it is "
     "listed as an English item; remove it."},
    {"symbolic-link", FINDING_WARNING, ON_EVERY_MEDIUM, {},
     "A symbolic link in the tree: no Windows medium holds one, and each tool that masters a disc or zips "
     "the tree makes something else of it."},
    {"several-english-items", FINDING_WARNING, ON_EVERY_MEDIUM, {},
     "A platform folder offers English more than once."},
    {"language-on-one-platform", FINDING_WARNING, ON_EVERY_MEDIUM, {},
     "A language is offered below `WIN32` and not below `WIN64`, or the other way round."},
    {"platform-folder-missing", FINDING_WARNING, ON_EVERY_MEDIUM, {},
     "One platform folder is missing while the other exists: that platform's users get an empty list."},
    {"platform-folder-empty", FINDING_WARNING, ON_EVERY_MEDIUM, {},
     "A platform folder holds no language folder."},
    {"win64-without-description", FINDING_WARNING, ON_EVERY_MEDIUM, {},
     "A `WIN64` language folder has no `WIN32\\<folder>\\DRVINFO.INI`: when it is listed last, 64-bit "
     "users get an empty caption."},
    {"title-missing", FINDING_WARNING, ON_EVERY_MEDIUM, {},
     "A description file, its `[MODELINFO]` section or its `MODELTITLE` key is missing, `MODELTITLE=` "
     "has nothing after it, or a folder stands in the file's place: when that folder is listed last, the "
     "caption is empty; for both platforms (class null) when `WIN64` has a folder of the same name, "
     "whose items read the same file. The message names a near spelling (`[MODEL INFO]`, `MODEL_TITLE`), "
     "a second `[MODELINFO]` further down (the profile read takes the first alone), and files below "
     "`WIN64`, which nothing reads."},
    {"titles-differ", FINDING_WARNING, ON_EVERY_MEDIUM, {},
     "The folders' titles differ: the caption depends on the medium's listing order."},
    {"title-cut", FINDING_WARNING, ON_EVERY_MEDIUM, {},
     "A title is longer than the 1023 characters the caption shows."},
    {"title-in-code-page", FINDING_WARNING, ON_EVERY_MEDIUM, {},
     "A description file holds letters outside ASCII without a UTF-16 byte-order mark (UTF-8 too): Windows"
     " reads it in the system's ANSI code page and the title shows garbled elsewhere."},
    {"description-encoding", FINDING_WARNING, ON_EVERY_MEDIUM, {},
     "A description file is saved in an encoding Windows' profile functions do not read as such (UTF-8 "
     "with a byte-order mark, UTF-16 big-endian, UTF-16 without a mark): the message says what Windows "
     "reads instead, and what Wine reads where that differs; save it as UTF-16 LE with its byte-order mark."},
    {"description-path-too-long", FINDING_WARNING, ON_EVERY_MEDIUM, {},
     "A description file's path has 260 characters or more under this root: its title is empty."},
    {"disc-names-differ", FINDING_WARNING, ON_DISC, {},
     "On a disc image, Windows shows language folders under other names than the tree's, but the list "
     "offers the same languages."},
    {"disc-joliet-names-cut", FINDING_WARNING, ON_DISC, {},
     "The image's Joliet names are cut (at 64 characters, or at 103 with `-joliet-long`): Windows reads "
     "a Joliet name in full, so it shows them cut."},
    {"disc-udf-past-xp", FINDING_WARNING, ON_DISC, {},
     "The UDF volume has a revision Windows XP does not read (past 2.01), and the ISO 9660 part XP "
     "reads instead names the entries otherwise; not reported when `--oldest-windows` is Vista or newer."},
    {"disc-udf-iso-differ", FINDING_WARNING, ON_DISC, {},
     "The UDF volume and the ISO 9660 part of the image hold different trees: which one a Windows "
     "reads decides what it gets."},
    {"zip-name-not-utf8", FINDING_WARNING, ON_ZIP, {},
     "A zip entry's name has letters outside ASCII but no UTF-8 flag: Windows' unpacker reads it in "
     "the system's OEM code page, so it differs between systems."},
    {"zip-symbolic-link", FINDING_WARNING, ON_ZIP, {FINDING_LANGUAGE_ON_ONE_PLATFORM},
     "A zip entry is a symbolic link (as `zip -y` stores one): Windows' unpacker makes no link but a small file "
     "holding the link's target; the message names the link and what users miss by it."},
    {"zip-needs-password", FINDING_WARNING, ON_ZIP, {},
     "Zip entries encrypted with a password (traditional ZipCrypto): Windows' unpacker asks users for it; "
     "the message names the entries, which are not unpacked."},
    {"launcher-unsigned", FINDING_WARNING, ON_EVERY_MEDIUM, {},
     "`Setup.exe` is not signed, or its signature does not count: it cannot be read, the file was changed or "
     "had bytes appended after signing, the signature or its certificate was changed, or the certificate had "
     "expired (or was not valid yet) at the time stamp's time or, without one, now: the elevation prompt names "
     "an unknown publisher, and SmartScreen warns on a download; the message says which."},
    {"autorun-no-open", FINDING_WARNING, ON_EVERY_MEDIUM, {},
     "`autorun.inf` has no `[autorun]` section or no `open=` in it: AutoPlay offers nothing to run."},
    {"autorun-open-not-launcher", FINDING_WARNING, ON_EVERY_MEDIUM, {},
     "`autorun.inf`'s `open=` names another program than the root's `Setup.exe`: AutoPlay passes the "
     "launcher by."},
    {"autorun-icon-missing", FINDING_WARNING, ON_EVERY_MEDIUM, {},
     "`autorun.inf`'s `icon=` names a file that is not there, or one Windows extracts no icon from at that "
     "index: the disc shows the default icon."},
    {"autorun-label-in-code-page", FINDING_WARNING, ON_EVERY_MEDIUM, {},
     "`autorun.inf`'s `label=` holds letters outside ASCII in a file without the UTF-16 LE byte-order "
     "mark (UTF-8 too): Windows reads it in the system's ANSI code page, so the disc's name shows "
     "garbled elsewhere; the message says whether the file is UTF-8."},
    {"disc-autorun-missing", FINDING_WARNING, ON_DISC, {},
     "The disc image holds no `autorun.inf` at its root, or a folder of that name stands in its place: "
     "AutoPlay offers nothing to run, and users must find `Setup.exe` themselves."},
    {"deepest-root", FINDING_NOTE, ON_EVERY_MEDIUM, {},
     "The longest package root at which every installer still starts and every title is still read."},
    {"nothing-on-9x", FINDING_NOTE, ON_EVERY_MEDIUM, {},
     "Windows 95, 98 and Me get an empty list, whatever the package holds."},
    {"launcher-other-version", FINDING_NOTE, ON_EVERY_MEDIUM, {},
     "`Setup.exe` is the launcher, but another build than the one beside the checker (its code or its dialog and "
     "texts differ): the report tells what the checker's own version does."},
    {"launcher-generic-names", FINDING_NOTE, ON_EVERY_MEDIUM, {},
     "`Setup.exe` still carries the generic description or product name it is built with, which the elevation "
     "prompt and Explorer show."},
    {"installer-unsigned", FINDING_NOTE, ON_EVERY_MEDIUM, {},
     "An installer that starts is not signed while `Setup.exe` is: it starts elevated without a prompt of its "
     "own, so nothing on screen shows it."},
    {"installer-needs-dotnet", FINDING_NOTE, ON_EVERY_MEDIUM, {},
     "`Install.exe` is a .NET program: the message names the .NET Framework its metadata asks for (the "
     "runtime version: 2.0 for .NET 2.0 to 3.5, 4.0 for .NET 4 and later) and the Windows that do not "
     "have it as installed (XP none; Vista and 7 no .NET 4; 8, 8.1 and 10 carry 3.5 switched off)."},
    {"autorun-missing", FINDING_NOTE, ON_TREE, {},
     "The tree holds no `autorun.inf` at its root, or a folder of that name stands in its place: pressed "
     "on a disc, it offers nothing in AutoPlay (the checker cannot know the medium a tree ships on)."},
    {"zip-name-not-on-windows", FINDING_WARNING, ON_ZIP, {},
     "A zip entry's name (a file's or a folder's, anywhere in the zip) ends in a dot or a blank, holds a "
     "character Windows forbids, or is a device name (`CON`, `NUL`, `COM1`...): Windows' unpacker makes no "
     "file or folder of that name, so users do not get it as the zip holds it."},
};

static_assert(sizeof(kFindingRules) / sizeof(kFindingRules[0]) == FINDING_RULE_COUNT,
              "FindingIds.h holds another number of ids than the table has rows: a row is written otherwise");

const FindingRule *GetFindingRules(size_t *count)
{
    *count = FINDING_RULE_COUNT;
    return kFindingRules;
}

const FindingRule &FindingRuleOf(FindingId finding)
{
    // FINDING_NONE is no row: a rule that nothing is reported under.
    static const FindingRule kNoRule = {"", FINDING_NOTE, ON_EVERY_MEDIUM, {}, ""};
    return finding < FINDING_RULE_COUNT ? kFindingRules[finding] : kNoRule;
}

const char *SeverityName(FindingSeverity severity)
{
    switch (severity) {
    case FINDING_ERROR:
        return "error";
    case FINDING_WARNING:
        return "warning";
    case FINDING_NOTE:
        break;
    }
    return "note";
}
