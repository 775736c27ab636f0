// The findings about each item of a platform's list: its folder's name, the
// installer it starts and the description file its title is read from.
#include "FindingFamilies.h"

#include <string.h>

#include "DescriptionFile.h"
#include "FindingText.h"
#include "InstallerFile.h"
#include "NameRules.h"
#include "PlaceGroups.h"
#include "WindowsReading.h"
#include "WindowsReleases.h"
#include "catalogue/LanguageCatalogue.h"
#include "package/PackagePaths.h"

// A 16-bit program said for a person: what it is, as the middle of a sentence.
static std::wstring SixteenBitProgram(const ExecutableHeaderFacts &header)
{
    // Any value other than SIXTEEN_BIT_WINDOWS is described as a DOS program, SIXTEEN_BIT_NONE
    // too, so callers first make sure that the header is a 16-bit one.
    return header.sixteenBit == SIXTEEN_BIT_WINDOWS
               ? L"a 16-bit Windows program (an NE header)"
               : L"a 16-bit DOS program (an MZ header with no Windows header after it: a DOS program, or a copy cut "
                 L"short inside its headers, of which only the DOS stub is left)";
}

// What an image that is no program is instead, as the tail of a sentence.
static std::wstring WhatImageIs(const ExecutableHeaderFacts &header, uint64_t fileSize)
{
    // The 16-bit case comes first because its header has no Windows kind worth naming. The
    // sentence speaks of 64-bit Windows alone: a 16-bit installer whose state is not
    // INSTALLER_NOT_A_PROGRAM gets its sentence from FindSixteenBitInstaller instead.
    if (header.sixteenBit != SIXTEEN_BIT_NONE)
        return L": it is " + SixteenBitProgram(header) +
               L", and 64-bit Windows has no DOS machine (NTVDM) to start it in";
    // A cut copy can still have the headers of a proper program, so its kind alone would say
    // nothing. Both sizes are named: with sections that end at 50000 and a file of 20000 bytes,
    // the user sees that the copy stopped early.
    if (ExecutableKindFromFacts(&header) == EXECUTABLE_KIND_PROGRAM && ExecutableCutShort(&header, fileSize))
        return L": it is cut short (a truncated copy or download), its headers and sections need at least " +
               std::to_wstring(static_cast<unsigned long long>(header.sectionsEnd)) + L" bytes, the file has " +
               std::to_wstring(static_cast<unsigned long long>(fileSize)) +
               L", and Windows refuses it as \"not a valid Win32 application\"";
    switch (ExecutableKindFromFacts(&header)) {
    case EXECUTABLE_KIND_DLL:
        return L": it is a DLL, a library that programs load";
    case EXECUTABLE_KIND_DRIVER:
        return L": it is a driver (or another image of the native subsystem), which Windows loads itself";
    case EXECUTABLE_KIND_EFI:
        return L": it is an EFI image, which the firmware runs before Windows";
    case EXECUTABLE_KIND_UNMARKED:
        return L": its linker did not mark it executable";
    case EXECUTABLE_KIND_OTHER_SUBSYSTEM:
        return L": it is made for subsystem " + Number(header.subsystem) + L", which Windows does not start";
    case EXECUTABLE_KIND_UNKNOWN:
    case EXECUTABLE_KIND_PROGRAM:
        break;  // headers not read whole say nothing more; a program cut short is said above
    }
    // With no tail the caller's sentence still reads whole: "is not a Windows program; copy the
    // real installer there."
    return L"";
}

// The extension of `name` with its dot, lower case for ASCII; empty without one.
static std::wstring LowerExtension(const std::wstring &name)
{
    // Only the last dot counts: "Install.exe.txt" gives ".txt", and "Setup.MSI" gives ".msi".
    // Lowering A to Z by hand keeps the user's locale out of it, so the comparisons with the
    // lower-case extensions come out alike on every system.
    size_t dot = name.find_last_of(L'.');
    std::wstring extension = dot == std::wstring::npos ? L"" : name.substr(dot);
    for (WCHAR &c : extension)
        c = c >= L'A' && c <= L'Z' ? static_cast<WCHAR>(c - L'A' + L'a') : c;
    return extension;
}

// What a file that a user may have meant for the installer is, as the tail of its name; empty for other files.
static std::wstring WhatStartableIs(const std::wstring &name)
{
    // The extension is judged before the name, so "Install.msi" is called a Windows Installer
    // package and not merely a file that is no program by its name. The last test looks at the
    // first seven characters without regard to case and therefore also takes in a name such as
    // "installation.txt".
    std::wstring extension = LowerExtension(name);
    if (extension == L".lnk")
        return L" (a shortcut, which CreateProcess does not start)";
    if (extension == L".msi")
        return L" (a Windows Installer package, which CreateProcess does not start)";
    if (extension == L".bat" || extension == L".cmd")
        return L" (a batch file)";
    if (extension == L".exe" || extension == L".com")
        return L" (a program under another name)";
    // Install.exe.txt, Install, Install.ex_: a name near Install.exe under another extension.
    if (name.size() >= 7 && lstrcmpiW(name.substr(0, 7).c_str(), L"Install") == 0)
        return L" (not a program by its name)";
    return L"";
}

// What a folder without its Install.exe holds instead, as the tail of a sentence: the files a user may have
// meant for the installer, else what else it holds.
static std::wstring WhatStandsInstead(const std::vector<std::wstring> &names)
{
    // One file that may have been meant is enough to leave the others unsaid. A folder with
    // "Setup.exe" and "readme.txt" gives "Setup.exe (a program under another name)" and no word of
    // the readme; with the readme alone, the folder "holds only readme.txt". PlaceList keeps
    // either list short.
    std::vector<std::wstring> meant, others;
    for (const std::wstring &name : names) {
        std::wstring what = WhatStartableIs(name);
        if (!what.empty())
            meant.push_back(name + what);
        else
            others.push_back(name);
    }
    if (!meant.empty())
        return L"; the folder holds " + PlaceList(meant) + L" instead, but the launcher starts Install.exe by that "
               L"name alone";
    if (others.empty())
        return L"; the folder is empty";
    return L"; the folder holds only " + PlaceList(others);
}

// A program whose header asks for a newer Windows than some of the platform's users have.
static void FindNewerWindows(const PackageFacts &facts, const ItemFacts &item, const std::wstring &installer, PlatformClass c,
                             const std::wstring &where, std::vector<PlaceGroup> *groups)
{
    // The result has three meanings: NULL when there is nothing to report, an empty text when no
    // released Windows is new enough, and otherwise the name of the Windows from which the program
    // starts. `refused[0]` below tells the last two apart, so NULL must be ruled out first.
    LPCWSTR refused = NewerWindowsFromSubsystemVersion(item.header.subsystemMajor, item.header.subsystemMinor, c,
                                                       facts.oldestWindows);
    if (refused == NULL)
        return;
    std::wstring version = Number(item.header.subsystemMajor) + L"." + Number(item.header.subsystemMinor);
    // An `oldestWindows` of 0 means that no oldest Windows was given; the message then reckons
    // from Windows XP and does not mention the option as if it had been set.
    std::wstring oldest = facts.oldestWindows ? WindowsNameFromVersion(facts.oldestWindows) +
                                                    L" on, the oldest Windows the package supports (--oldest-windows)"
                                              : std::wstring(L"Windows XP on");
    std::wstring who = refused[0] ? L"Windows before " + std::wstring(refused) + L" refuses to start "
                                  : L"no Windows released so far (10 and 11 are 10.0) starts ";
    std::wstring advice = L"link it for an older subsystem version, or tell users which Windows it needs (and say "
                          L"so with --oldest-windows).";
    // The version is part of the group's key, so installers that ask for 6.2 and others that ask
    // for 10.0 do not share a message that could name only one of them. The first text is worded
    // for a single place and the second for several; a change to one usually needs the same change
    // in the other.
    AddToGroup(L"installer-needs-newer-windows " + version, FINDING_INSTALLER_NEEDS_NEWER_WINDOWS, c,
               L" asks in its header for Windows " + version + L" or newer: " + who + L"it, so there OK on " +
                   Quoted(item.folder) + L" starts nothing while the launcher runs from " + oldest + L"; " + advice,
               L" ask in their headers for Windows " + version + L" or newer: " + who +
                   L"them, so there OK on their items starts nothing while the launcher runs from " + oldest +
                   L"; link them for an older subsystem version, or tell users which Windows they need (and say so "
                   L"with --oldest-windows).",
               installer, Place(where, installer), groups);
}

// A 16-bit installer below WIN32: 32-bit Windows starts it in its DOS machine, where that is there.
static void FindSixteenBitInstaller(const PackageFacts &facts, const ItemFacts &item, PlatformClass c,
                                    const std::wstring &where, std::vector<Finding> *findings)
{
    // Windows 8 made NTVDM an optional feature, off until installed.
    bool everyOneLacksIt = facts.oldestWindows >= 0x0602;
    // The version is written with the major number in the high byte, so 0x0602 is 6.2, Windows 8.
    // With 0x0a00 (10.0) the message says that no supported Windows has NTVDM by default. With
    // 0x0601 (7), or with 0 for no version given, it tells the older systems that have it from the
    // newer ones.
    AddRuleFinding(FINDING_INSTALLER_NEEDS_NTVDM, c, where,
                   RelativePath(facts, item.installer) + L" is " + SixteenBitProgram(item.header) +
                       L": 32-bit Windows starts it in its DOS machine, NTVDM, which " +
                       (everyOneLacksIt
                            ? L"no Windows the package supports (" + WindowsNameFromVersion(facts.oldestWindows) +
                                  L" on, --oldest-windows) has by default: an optional feature since Windows 8, "
                                  L"which users must install first"
                            : std::wstring(L"Windows XP, Vista and 7 have, and Windows 8, 8.1 and 10 only as an "
                                           L"optional feature that users must install first")) +
                       L"; Windows 10 on ARM, which reads WIN32 too, has none and does not start it, so there OK on " +
                       Quoted(item.folder) + L" starts nothing; put the Windows installer there.",
                   findings);
}

// A .NET program: the .NET Framework it needs, and the Windows that do not have it as installed.
static void FindDotNetInstaller(const PackageFacts &facts, const ItemFacts &item, const std::wstring &installer,
                                PlatformClass c, const std::wstring &where, std::vector<PlaceGroup> *groups)
{
    // Only a .NET image has a CLR header, so an address of 0 means a native program, which needs
    // no framework.
    if (item.header.clrHeaderRva == 0)
        return;
    std::wstring framework, lacking;
    // An empty version is never looked up. It and a version the lookup does not know take the same
    // path: the message says that the runtime is unknown, and in the first case that the metadata
    // could not be read.
    if (item.runtimeVersion.empty() ||
        !DotNetFromRuntimeVersion(item.runtimeVersion.c_str(), facts.oldestWindows, &framework, &lacking)) {
        framework = L"a .NET runtime the checker does not know (" +
                    (item.runtimeVersion.empty() ? std::wstring(L"its metadata cannot be read") : item.runtimeVersion) +
                    L")";
        // An unknown runtime must not come with a claim about which Windows lack it, so
        // `whereLacking` stays empty too.
        lacking.clear();
    }
    std::wstring whereLacking = lacking.empty() ? L""
                                                : L": " + lacking + L" do not have it as installed, so there the "
                                                  L"installer does not run until users install it";
    // Grouping is by runtime version, since the framework and the Windows that lack it follow from
    // that version and stand in the one message for all the group's places.
    AddToGroup(L"installer-needs-dotnet " + item.runtimeVersion, FINDING_INSTALLER_NEEDS_DOTNET, c,
               L" is a .NET program built for runtime " + item.runtimeVersion + L", which needs " + framework +
                   whereLacking + L"; tell users which .NET Framework to install, or ship one with the package.",
               L" are .NET programs built for runtime " + item.runtimeVersion + L", which need " + framework +
                   whereLacking + L"; tell users which .NET Framework to install, or ship one with the package.",
               installer, Place(where, installer), groups);
}

// The line a description finding points at: the key, else what stands for it.
static unsigned DescriptionLine(const DescriptionKeys &keys)
{
    return keys.titleLine        ? keys.titleLine
           : keys.laterTitleLine ? keys.laterTitleLine
           : keys.nearKeyLine ? keys.nearKeyLine
           : keys.sectionLine ? keys.sectionLine
                              : keys.nearSectionLine;
}

// Why a description file that is there gives no title, as the tail of a sentence about it.
static std::wstring WhyNoTitle(const DescriptionKeys &keys)
{
    // The profile read takes the first [MODELINFO] and never looks at a second one.
    std::wstring second = keys.secondSectionLine
                              ? L", and a second [MODELINFO] section (line " + Number(keys.secondSectionLine) +
                                    L")" + (keys.laterTitleLine ? L" whose MODELTITLE (line " +
                                                                      Number(keys.laterTitleLine) + L")"
                                                                : std::wstring(L" that")) +
                                    L" the launcher does not read: the profile read takes the first [MODELINFO] "
                                    L"section of a file alone"
                              : L"";
    if (keys.titleLine)
        return L" has MODELTITLE= with nothing after it (line " + Number(keys.titleLine) + L")" + second;
    if (keys.laterTitleLine)
        return L" has no MODELTITLE in its first [MODELINFO] section (line " + Number(keys.sectionLine) + L")" +
               second;
    // Tested before the near key alone, so that a misspelt key inside a misspelt section is
    // reported together with that section. The next case says that the key is missing "in
    // [MODELINFO]", which would mislead where no such section exists.
    if (!keys.sectionLine && !keys.nearSection.empty())
        return L" has no [MODELINFO] section, but a section [" + keys.nearSection + L"] (line " +
               Number(keys.nearSectionLine) + L"), which the launcher does not read (probably meant to be "
               L"[MODELINFO]" + (keys.nearKey.empty() ? L"" : L", and " + keys.nearKey + L" in it MODELTITLE") + L")";
    if (!keys.nearKey.empty())
        return L" has no MODELTITLE in [MODELINFO], but a key " + keys.nearKey + L" (line " +
               Number(keys.nearKeyLine) + L"), which the launcher does not read (probably meant to be MODELTITLE)";
    return keys.sectionLine ? L" has no MODELTITLE in its [MODELINFO] section"
                            : L" has no MODELTITLE in a [MODELINFO] section";
}

// What Windows makes of a description file's encoding, as the middle of a
// sentence about the file; empty when Windows reads the title as written.
static std::wstring DescriptionEncodingProblem(const ItemFacts &item)
{
    // The texts are compared, not the encodings: a file in an encoding Windows does not know gives
    // no problem here as long as its title comes out as written.
    if (item.title == item.titleAsWritten)
        return L"";
    std::wstring found = item.title.empty() ? std::wstring(L"no title") : L"the title " + Quoted(item.title);
    std::wstring written = L", where the file holds " + Quoted(item.titleAsWritten);
    switch (item.descriptionEncoding) {
    case DESCRIPTION_UTF8_MARK:
        if (item.title.empty())
            return L" is saved as UTF-8 with a byte-order mark, which Windows' profile functions do not know: its "
                   L"three bytes stay in front of line 1, so the byte-order mark hides [MODELINFO] and Windows "
                   L"finds no title" + written + L" (Wine skips the mark and reads that)";
        return L" is saved as UTF-8 with a byte-order mark, which Windows' profile functions do not know: they "
               L"read the file in the system's ANSI code page, so the title reads " + Quoted(item.title) +
               L" on this code page and otherwise on others" + written + L" (Wine skips the mark and reads that)";
    case DESCRIPTION_UTF16BE_MARK:
        return L" is saved as UTF-16 big-endian, whose byte-order mark Windows 10's profile functions do not know: "
               L"they read its bytes as ANSI text and find " + found + written + L" (Wine reads UTF-16 BE)";
    case DESCRIPTION_UTF16_WITHOUT_MARK:
        return L" is saved as UTF-16 without a byte-order mark: Windows' profile functions, Wine's too, read its "
               L"bytes as ANSI text and find " + found + written;
    // For these two a difference between the titles is not put down to the encoding. The empty
    // result lets FindDescriptionProblems go on to its later checks, among them the code page and
    // the cut title.
    case DESCRIPTION_ANSI:
    case DESCRIPTION_UTF16LE_MARK:
        break;  // read as written
    }
    return L"";
}

// Reports at most one problem of the description file, the first that applies. The order matters:
// a path too long to be read comes before the question whether the file is there, a missing file
// before its contents, and the encoding before the empty title, because a wrong encoding can be
// the reason why no title is found. FindItemProblems calls this once for each description path, so
// the finding is tied to the first item that reads the file.
static void FindDescriptionProblems(const PackageFacts &facts, const PlatformFacts &platform, const ItemFacts &item,
                                    std::vector<Finding> *findings, std::vector<PlaceGroup> *groups)
{
    PlatformClass c = platform.platformClass;
    std::wstring where = platform.folder + L"\\" + item.folder;
    std::wstring description = RelativePath(facts, item.description);
    // Both platforms' items of one folder name read one file: what is wrong with it is wrong for both.
    const PlatformFacts &other = OtherPlatform(facts, platform);
    bool shared = false;
    // The full paths are compared, since it is the same file that matters and not the same folder
    // name.
    for (size_t j = 0; j < other.items.size(); j++)
        shared = shared || other.items[j].description == item.description;
    // A shared file concerns users of both platforms, so its finding belongs to the whole package
    // and not to the item's platform. `both` adds the other folder to the message, or nothing.
    PlatformClass dc = shared ? PLATFORM_CLASS_NONE : c;
    std::wstring both = shared ? L" (" + other.folder + L"\\" + item.folder +
                                     L" reads the same file, so users of 32-bit and of 64-bit Windows, on ARM too, "
                                     L"alike see this)"
                               : L"";
    // A file below WIN64, which nothing reads, is where the author put the title.
    std::wstring misplaced = L"WIN64\\" + item.folder + L"\\DRVINFO.INI";
    // A file that is there is pointed at by its name and the line of its key. For a missing one
    // the file name is left empty, which makes the item's folder the place.
    FindingPlace place = Place(item.descriptionExists ? where : platform.folder + L"\\" + item.folder,
                               item.descriptionExists ? description : std::wstring(), DescriptionLine(item.keys));
    // The file exists after all, below WIN64, so the reader is sent to it: that is the file to
    // move. Its folder is still the item's own, which may be below WIN32.
    if (!item.descriptionExists && item.win64Description)
        place = Place(where, misplaced, DescriptionLine(item.keys));

    // Tested first because nothing more can be said of a file that Windows does not open at this
    // length. The finding keeps the item's folder as its place, with no file or line.
    if (IsProfilePathTooLong(item.description.size())) {
        AddRuleFinding(FINDING_DESCRIPTION_PATH_TOO_LONG, dc, where,
                   description + L" has " + Number(item.description.size()) +
                       L" characters and Windows reads no description file from 260 on: when " + where +
                       L" is listed last the caption is empty" + both + L"; use a shallower root or shorter names.",
                       findings);
    } else if (!item.descriptionExists && item.win64Description) {
        // Every title is read below WIN32; a whole set of files below WIN64 is one mistake.
        FindingId id = c == PLATFORM_CLASS_WIN64 && !shared ? FINDING_WIN64_WITHOUT_DESCRIPTION : FINDING_TITLE_MISSING;
        // When only 64-bit users lose the title, the finding takes the WIN64 id; as soon as a
        // WIN32 item is concerned, it is a missing title like any other. The id's text becomes
        // part of the group's key, so the two kinds are not merged under one id. Copying it
        // character by character into a wide string is enough because ids are ASCII.
        const char *name = FindingRuleOf(id).id;
        AddToGroup(L"below-win64 " + std::wstring(name, name + strlen(name)), id, dc,
                   L" sits below WIN64, where the launcher reads no description file: it reads the title of " +
                       where + L" from " + description + L", which is missing, so the caption is empty when that "
                       L"folder is listed last; move the file to " + description + L".",
                   L" sit below WIN64, where the launcher reads no description file: it reads every title from "
                   L"WIN32\\<folder>\\DRVINFO.INI, which is missing there, so the caption is empty when one of "
                   L"those folders is listed last; move the files below WIN32 (WIN64\\<folder>\\DRVINFO.INI to "
                   L"WIN32\\<folder>\\DRVINFO.INI).",
                   misplaced, place, groups);
    } else if (!item.descriptionExists && c == PLATFORM_CLASS_WIN64) {
        // `c` does here instead of `dc`: a file that a WIN32 item also reads has already been
        // reported when WIN32 was gone through, and FindItemProblems does not come back to it for
        // WIN64. What is left concerns 64-bit users alone.
        AddRuleFinding(FINDING_WIN64_WITHOUT_DESCRIPTION, c, where,
                   where + L" has no " + description +
                       (item.descriptionIsFolder ? L" (a folder of that name stands there, not the file)" : L"") +
                       L", where the title of 64-bit items is read: when it is listed last, 64-bit users see an empty "
                       L"caption; add the file below WIN32.", findings);
    } else if (!DescriptionEncodingProblem(item).empty()) {
        // The empty caption is mentioned only when no title was read at all. Otherwise the text
        // from DescriptionEncodingProblem already shows the wrong title beside the one the file
        // holds.
        Finding &f = AddRuleFinding(FINDING_DESCRIPTION_ENCODING, dc, where,
                                description + DescriptionEncodingProblem(item) +
                                    (item.title.empty() ? L": when " + where + L" is listed last the caption is empty"
                                                        : std::wstring()) +
                                    both + L"; save it as UTF-16 LE with its byte-order mark (Notepad's \"UTF-16 "
                                    L"LE\"), which every Windows reads alike.", findings);
        f.file = place.file;
        f.line = place.line;
    } else if (item.title.empty()) {
        // Cause and advice are chosen by two separate chains that have to agree. In the advice a
        // folder in the file's place comes first, then a missing file, then a second section, then
        // an empty MODELTITLE=. A file with two sections and an empty title is therefore told to
        // merge the sections, which settles both. A missing file gets here only for a WIN32 item,
        // as the branches above take the WIN64 ones.
        Finding &f = AddRuleFinding(FINDING_TITLE_MISSING, dc, where,
                                description + (item.descriptionExists     ? WhyNoTitle(item.keys)
                                               : item.descriptionIsFolder ? L" is a folder, not a file, so the "
                                                                            L"launcher reads no title from it"
                                                                          : L" is missing") +
                                    L": when " + where + L" is listed last the caption is empty" + both +
                                    (item.descriptionIsFolder
                                         ? L"; put the description file there in the folder's place."
                                     : !item.descriptionExists ? L"; add [MODELINFO] MODELTITLE=<model> to it."
                                     : item.keys.secondSectionLine
                                         ? L"; merge the two [MODELINFO] sections into one that holds MODELTITLE=<model>."
                                     : item.keys.titleLine ? L"; write the model's name after MODELTITLE=."
                                                           : L"; add [MODELINFO] MODELTITLE=<model> to it."),
                                findings);
        // For a missing file, or a folder in its place, this is empty and the finding stays at the
        // item's folder.
        f.file = place.file;
        f.line = place.line;
    } else if (item.descriptionInCodePage) {
        // Reached only when a title was read and differs by no known encoding fault. It may look
        // right on this system, so the finding warns of others. The files are grouped because one
        // way of saving them is often used for a whole package.
        AddToGroup(L"title-in-code-page", FINDING_TITLE_IN_CODE_PAGE, dc,
                   L" holds letters outside ASCII without a UTF-16 byte order mark: Windows reads it in the "
                   L"system's ANSI code page, so the title (read here as " + Quoted(item.title) +
                       L") shows garbled where that code page differs; save it as UTF-16 LE with a byte order mark.",
                   L" hold letters outside ASCII without a UTF-16 byte order mark: Windows reads them in the "
                   L"system's ANSI code page, so their titles (the first read here as " + Quoted(item.title) +
                       L") show garbled where that code page differs; save them as UTF-16 LE with a byte order mark.",
                   description, place, groups);
    } else if (item.storedTitleLength >= PATH_BUFFER_SIZE - 1 && item.storedTitleLength > item.title.size()) {
        // Both tests are needed. The first asks whether the stored title is long enough to fill
        // the buffer up to its terminator, the second whether something was really lost. A title
        // of exactly PATH_BUFFER_SIZE - 1 characters that was read whole meets the first and not
        // the second, and is not reported.
        Finding &f = AddRuleFinding(FINDING_TITLE_CUT, dc, where,
                                L"The title in " + description + L" has " + Number(item.storedTitleLength) +
                                    L" characters; the caption shows only its first " + Number(item.title.size()) +
                                    L". Shorten it.", findings);
        f.file = place.file;
        f.line = place.line;
    }
}

// A folder name that no Windows medium can hold as it stands.
static void FindFolderNameProblems(const PlatformFacts &platform, const ItemFacts &item, std::vector<Finding> *findings)
{
    // NULL means that the name can stand. Any other result is the end of the sentence begun below,
    // after the folder and its platform, so it has to read on from there.
    LPCWSTR problem = NameProblemFromName(item.folder.c_str());
    if (problem != NULL)
        AddRuleFinding(FINDING_NAME_NOT_ON_WINDOWS, platform.platformClass, platform.folder + L"\\" + item.folder,
                       L"The folder name " + Quoted(item.folder) + L" in " + platform.folder + L" " + problem +
                           L": no Windows medium can hold it as it stands; rename it to its catalogue name.", findings);
}

// A folder a tool left: true when the item is one. Its name is then its
// mistake (no near catalogue name is guessed, and it is not counted among the
// English items); what its installer and description file do is still said.
static bool FindToolFolder(const PackageFacts &facts, const PlatformFacts &platform, const ItemFacts &item,
                           std::vector<Finding> *findings)
{
    if (!IsToolFolderName(item.folder.c_str()))
        return false;
    // The finding says what OK does as well, because the item is offered to users in spite of its
    // name. ItemStarts decides between the two endings; why an installer does not start is left to
    // FindInstallerProblems, which still runs for this item.
    AddRuleFinding(FINDING_TOOL_FOLDER, platform.platformClass, platform.folder + L"\\" + item.folder,
                   Quoted(item.folder) + L" in " + platform.folder + L" is a folder that a tool leaves (version "
                   L"control, or macOS's zipper), not a language: the launcher lists it all the same, as an "
                   L"English item whose OK starts " + RelativePath(facts, item.installer) + L", which " +
                       (ItemStarts(item) ? L"starts" : L"does not start") + L"; remove it from the package.",
                   findings);
    return true;
}

// A folder offered as English whose name is not "English": the catalogue name it probably meant.
static void FindFolderCountsAsEnglish(const PackageFacts &facts, const PlatformFacts &platform, const ItemFacts &item,
                                      std::vector<Finding> *findings)
{
    // The comparison minds case, so a folder "english" that is offered as English is reported,
    // while "English" itself is not.
    if (item.code != LANGUAGE_CODE_ENGLISH || lstrcmpW(item.folder.c_str(), L"English") == 0)
        return;
    BOOL caseOnly = FALSE;
    // Several names can be equally near, so the guess may offer more than one, joined by "or".
    // With none the finding is still made, only without a guess.
    std::vector<int> meant = LanguageCodesFromNearName(item.folder.c_str(), &caseOnly);
    std::vector<std::wstring> meantNames;
    for (int code : meant)
        meantNames.push_back(FolderNameOf(code));
    std::wstring guess;
    // A difference in case alone is named first, even if there are several names, because it is
    // the most exact reason. Each ending closes the sentence, since the advice on the exact name
    // follows directly.
    if (!meant.empty())
        guess = L" It is probably meant to be " + QuotedNames(meantNames, L" or ") +
                (caseOnly            ? L" (the letter case differs; case counts)."
                 : meant.size() > 1 ? L" (equally near spellings)."
                                    : L" (a near spelling).");
    AddRuleFinding(FINDING_FOLDER_COUNTS_AS_ENGLISH, platform.platformClass, platform.folder + L"\\" + item.folder,
                   Quoted(item.folder) + L" is not a catalogue folder name, so it is offered as English and "
                   L"starts " + RelativePath(facts, item.installer) + L", which " +
                       (ItemStarts(item) ? L"starts." : L"does not start.") + guess +
                       L" Use the exact catalogue name.", findings);
}

// The installer OK starts for the item, when it does not start (or starts only on newer Windows).
static void FindInstallerProblems(const PackageFacts &facts, const PlatformFacts &platform, const ItemFacts &item,
                                  std::vector<Finding> *findings, std::vector<PlaceGroup> *groups)
{
    // The first state that applies gives the finding. The length of the path comes before the
    // state, because at 260 characters and more Windows starts nothing, whatever the file is. Only
    // an installer that passes all these tests and is no 16-bit program reaches the last branch,
    // where the question is no longer whether it starts but on which Windows.
    PlatformClass c = platform.platformClass;
    std::wstring where = platform.folder + L"\\" + item.folder;
    std::wstring installer = RelativePath(facts, item.installer);
    // Begins the messages for installers that start nowhere. The 16-bit, newer-Windows and .NET
    // findings do not use it, since theirs start on some systems.
    std::wstring subject = L"The item for " + Quoted(item.folder) + L" starts nothing: " + installer;
    // Marks where this call's findings begin, so that the loop at the end gives a file to these
    // and leaves earlier ones as they are.
    size_t before = findings->size();
    if (item.installer.size() >= MAX_PATH)
        AddRuleFinding(FINDING_INSTALLER_PATH_TOO_LONG, c, where,
                       subject + L" has " + Number(item.installer.size()) +
                           L" characters and Windows starts no program from 260 on; use a shallower root or "
                           L"shorter names.", findings);
    else if (item.installerState == INSTALLER_MISSING)
        // An item that counts as English starts the English folder's installer: its own folder says nothing of it.
        AddRuleFinding(FINDING_INSTALLER_MISSING, c, where,
                       subject + L" is missing" +
                           (FolderNameOf(item.code) == item.folder ? WhatStandsInstead(item.names) : L"") +
                           L"; put the installer there.", findings);
    else if (item.installerState == INSTALLER_FOLDER)
        AddRuleFinding(FINDING_INSTALLER_IS_FOLDER, c, where,
                       subject + L" is a folder; put the installer there in its place.", findings);
    else if (item.installerState == INSTALLER_EMPTY)
        AddRuleFinding(FINDING_INSTALLER_EMPTY, c, where,
                       subject + L" is an empty file; copy the real installer there.", findings);
    else if (item.installerState == INSTALLER_NOT_A_PROGRAM)
        AddRuleFinding(FINDING_INSTALLER_NOT_A_PROGRAM, c, where,
                       subject + L" is not a Windows program" + WhatImageIs(item.header, item.installerSize) +
                           L"; copy the real installer there.", findings);
    else if (item.installerState == INSTALLER_WRONG_MACHINE)
        AddRuleFinding(FINDING_INSTALLER_WRONG_MACHINE, c, where,
                       subject + L" is a program for another processor (machine " + Hex(item.header.machine) +
                           L") that " + UsersOf(c) + L" cannot start; put the " +
                           (c == PLATFORM_CLASS_WIN32 ? L"32-bit (x86)" : L"x86 or x64") + L" installer there.",
                           findings);
    else if (item.installerState == INSTALLER_UNREADABLE)
        AddRuleFinding(FINDING_INSTALLER_UNREADABLE, c, where,
                       subject + L" cannot be read; make it readable to everyone.", findings);
    else if (item.header.sixteenBit != SIXTEEN_BIT_NONE)
        FindSixteenBitInstaller(facts, item, c, where, findings);
    else {
        // Both checks run, since a .NET program can also ask for a newer Windows. They add to
        // `groups` and not to `findings`, and they pass the installer in their place themselves,
        // so the loop below has nothing to do for them.
        FindNewerWindows(facts, item, installer, c, where, groups);
        FindDotNetInstaller(facts, item, installer, c, where, groups);
    }
    // The installer is the file the finding is about; a missing one is pointed at by its item's folder.
    for (size_t f = before; f < findings->size(); f++) {
        // A path that is too long is named even if the file was not found, because the finding is
        // then about the path itself. For any other missing installer the file stays empty: there
        // is none to open.
        if (item.installerState != INSTALLER_MISSING || item.installer.size() >= MAX_PATH)
            (*findings)[f].file = installer;
    }
}

// English offered more than once, by the folders in `english`.
static void FindSeveralEnglishItems(const PlatformFacts &platform, const std::vector<std::wstring> &english,
                                    std::vector<Finding> *findings)
{
    // A single folder that counts as English is no repetition, even if it is not called "English";
    // FindFolderCountsAsEnglish has reported that one already.
    if (english.size() < 2)
        return;
    // Quoting keeps names apart that hold commas or spaces. The folders English, english and Foo
    // give: offers English 3 times ("English", "english", "Foo").
    std::wstring names;
    for (size_t i = 0; i < english.size(); i++)
        names += (i ? L", " : L"") + Quoted(english[i]);
    AddRuleFinding(FINDING_SEVERAL_ENGLISH_ITEMS, platform.platformClass, platform.folder,
                   platform.folder + L" offers English " + Number(english.size()) + L" times (" + names +
                       L"): users see the same name several times and each starts the English installer; rename or "
                       L"remove the folders that are not English.", findings);
}

// Goes through the platform's items in their order and runs two kinds of checks. Those on the
// folder's name run for each item. Those on the installer and the description file run once for
// each path, for the first item that uses it. Grouped problems are only collected in `groups`; the
// caller turns them into findings after both platforms. The caller must pass the same
// `reportedDescriptions` for both, or a file read by both would be reported twice.
void FindItemProblems(const PackageFacts &facts, const PlatformFacts &platform, std::vector<Finding> *findings,
                      std::set<std::wstring> *reportedDescriptions, std::vector<PlaceGroup> *groups)
{
    // The installers' set is new for each platform, while the descriptions' set comes from the
    // caller and spans both. The reason is where the files are looked up: the title of a WIN64
    // item is read below WIN32, so one description file can serve items of both platforms.
    std::set<std::wstring> reportedInstallers;
    std::vector<std::wstring> english;
    for (const ItemFacts &item : platform.items) {
        FindFolderNameProblems(platform, item, findings);
        if (!FindToolFolder(facts, platform, item, findings)) {
            // A tool's folder is left out of this count although it is listed as English, since
            // the advice for it is to remove it and not to rename it.
            if (item.code == LANGUAGE_CODE_ENGLISH)
                english.push_back(item.folder);
            FindFolderCountsAsEnglish(facts, platform, item, findings);
        }
        // Items of one language start one installer: what is wrong with it is said once.
        if (reportedInstallers.insert(item.installer).second)
            FindInstallerProblems(facts, platform, item, findings, groups);
        // `insert` reports whether the path was new, so the test and the note that it has been
        // seen are one step.
        if (reportedDescriptions->insert(item.description).second)
            FindDescriptionProblems(facts, platform, item, findings, groups);
    }
    // Has to wait for the end of the loop, when all folders offered as English are known.
    FindSeveralEnglishItems(platform, english, findings);
}
