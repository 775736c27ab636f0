#include "Findings.h"

#include <algorithm>
#include <map>
#include <set>

#include "InstallerFile.h"
#include "catalogue/LanguageCatalogue.h"
#include "package/PackagePaths.h"

// The name the launcher is shipped under; its own path must stay below MAX_PATH.
static const WCHAR kLauncherName[] = L"Setup.exe";

const char *SeverityName(int severity)
{
    switch (severity) {
    case FINDING_ERROR:
        return "error";
    case FINDING_WARNING:
        return "warning";
    }
    return "note";
}

static WCHAR FoldAscii(WCHAR c)
{
    return (c >= L'A' && c <= L'Z') ? static_cast<WCHAR>(c - L'A' + L'a') : c;
}

// Edits (insert, delete, replace) between two names, letter case ignored.
static size_t EditDistance(const std::wstring &a, const std::wstring &b)
{
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); j++)
        row[j] = j;
    for (size_t i = 1; i <= a.size(); i++) {
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); j++) {
            size_t above = row[j];
            size_t cost = FoldAscii(a[i - 1]) == FoldAscii(b[j - 1]) ? 0 : 1;
            row[j] = std::min(std::min(row[j] + 1, row[j - 1] + 1), diagonal + cost);
            diagonal = above;
        }
    }
    return row[b.size()];
}

std::vector<int> LanguageCodesFromNearName(LPCWSTR name, BOOL *caseOnly)
{
    *caseOnly = FALSE;
    std::wstring candidate = name;
    std::vector<int> nearest;
    size_t nearestDistance = 2;
    for (int code = LANGUAGE_CODE_FIRST; code <= LANGUAGE_CODE_LAST; code++) {
        WCHAR folderName[LANGUAGE_FOLDER_NAME_SIZE];
        FolderNameFromLanguageCode(code, folderName);
        if (lstrcmpW(name, folderName) == 0)
            return std::vector<int>();  // a catalogue name is no mistake
        size_t distance = EditDistance(candidate, folderName);
        if (distance == 0) {
            *caseOnly = TRUE;
            return std::vector<int>(1, code);
        }
        // Short names are a letter or two away from too many others.
        if (distance <= nearestDistance && candidate.size() >= 4) {
            if (distance < nearestDistance)
                nearest.clear();
            nearest.push_back(code);
            nearestDistance = distance;
        }
    }
    return nearest;
}

LPCWSTR NewerWindowsFromSubsystemVersion(unsigned major, unsigned minor, int platformClass)
{
    // The versions of the Windows releases that raised it, oldest first.
    static const struct {
        unsigned major, minor;
        LPCWSTR name;
    } kReleases[] = {
        {5, 1, L"Windows XP"},
        {5, 2, L"Windows XP x64 and Server 2003"},
        {6, 0, L"Windows Vista"},
        {6, 1, L"Windows 7"},
        {6, 2, L"Windows 8"},
        {6, 3, L"Windows 8.1"},
        {10, 0, L"Windows 10"},
    };
    // The launcher runs on 32-bit XP (5.1); the oldest x64 Windows is XP x64 (5.2).
    unsigned oldest = platformClass == 2 ? 1 : 0;
    unsigned long version = (static_cast<unsigned long>(major) << 16) | minor;
    for (size_t i = 0; i < sizeof(kReleases) / sizeof(kReleases[0]); i++) {
        unsigned long release = (static_cast<unsigned long>(kReleases[i].major) << 16) | kReleases[i].minor;
        if (version <= release)
            return i <= oldest ? NULL : kReleases[i].name;
    }
    return L"";
}

LPCWSTR NameProblemFromName(LPCWSTR name)
{
    int length = lstrlenW(name);
    if (length == 0)
        return NULL;
    if (name[length - 1] == L'.')
        return L"ends with a dot, which Windows drops";
    if (name[length - 1] == L' ')
        return L"ends with a blank, which Windows drops";
    for (int i = 0; i < length; i++) {
        WCHAR c = name[i];
        if (c < 0x20 || (c != 0 && wcschr(L"<>:\"/\\|?*", c) != NULL))
            return L"holds a character that Windows forbids in names (< > : \" / \\ | ? * or a control character)";
    }
    // CON, PRN, AUX, NUL, COM1..9 and LPT1..9 name devices, with any extension.
    std::wstring base(name, std::find(name, name + length, L'.'));
    for (size_t i = 0; i < base.size(); i++)
        base[i] = FoldAscii(base[i]);
    static const WCHAR *const kDevices[] = {L"con", L"prn", L"aux", L"nul"};
    for (size_t i = 0; i < sizeof(kDevices) / sizeof(kDevices[0]); i++) {
        if (base == kDevices[i])
            return L"is a device name on Windows";
    }
    if (base.size() == 4 && (base.compare(0, 3, L"com") == 0 || base.compare(0, 3, L"lpt") == 0) &&
        base[3] >= L'1' && base[3] <= L'9')
        return L"is a device name on Windows";
    return NULL;
}

BOOL IsTextInCodePage(const BYTE *bytes, size_t size)
{
    if (size >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE)
        return FALSE;
    for (size_t i = 0; i < size; i++) {
        if (bytes[i] >= 0x80)
            return TRUE;
    }
    return FALSE;
}

int LongestRootForPath(size_t rootLength, size_t length)
{
    return static_cast<int>(MAX_PATH - 1) - static_cast<int>(length - rootLength);
}

// ---------------------------------------------------------------- the findings

static std::wstring Quoted(const std::wstring &text)
{
    return L"\"" + text + L"\"";
}

static std::wstring Number(size_t value)
{
    return std::to_wstring(value);
}

static std::wstring Hex(unsigned int value)
{
    WCHAR text[16];
    wsprintfW(text, L"0x%04x", value);
    return text;
}

static std::wstring FolderNameOf(int code)
{
    WCHAR name[LANGUAGE_FOLDER_NAME_SIZE];
    FolderNameFromLanguageCode(code, name);
    return name;
}

// Who uses a platform folder, as a user would say it.
static std::wstring UsersOf(int platformClass)
{
    return platformClass == 1 ? L"users of 32-bit Windows and of Windows on ARM" : L"users of 64-bit Windows (x64)";
}


static void AddFinding(std::vector<Finding> *findings, const char *id, int severity, int platformClass,
                       const std::wstring &folder, const std::wstring &message)
{
    Finding finding = {id, severity, platformClass, folder, message};
    findings->push_back(finding);
}

// Names in one folder that only differ in case: a Windows medium holds one of them.
static void FindCaseTwins(const std::vector<std::wstring> &names, const std::wstring &where, int platformClass,
                          std::vector<Finding> *findings)
{
    std::set<size_t> reported;
    for (size_t i = 0; i < names.size(); i++) {
        if (reported.count(i))
            continue;
        std::wstring twins = Quoted(names[i]);
        std::wstring first = names[i];  // the group is named by its first name in code order, whatever the listing
        size_t count = 1;
        for (size_t j = i + 1; j < names.size(); j++) {
            if (lstrcmpiW(names[i].c_str(), names[j].c_str()) == 0) {
                twins += L" and " + Quoted(names[j]);
                first = std::min(first, names[j]);
                reported.insert(j);
                count++;
            }
        }
        if (count > 1)
            AddFinding(findings, "case-twins", FINDING_ERROR, platformClass,
                       where.empty() ? first : where + L"\\" + first,
                       (where.empty() ? L"The package root" : where) + L" holds " + twins +
                           L", which differ only in letter case: a Windows medium keeps only one of them, so what "
                           L"users get depends on which; rename or remove all but one.");
    }
}

static void FindPlatformFolderProblems(const PlatformFacts &platform, const PlatformFacts &other,
                                       std::vector<Finding> *findings)
{
    int c = platform.platformClass;
    const std::wstring &folder = platform.folder;
    switch (platform.state) {
    case PLATFORM_FOLDER_MISSING:
        if (other.state != PLATFORM_FOLDER_MISSING)
            AddFinding(findings, "platform-folder-missing", FINDING_WARNING, c, folder,
                       L"There is no " + folder + L" folder: " + UsersOf(c) +
                           L" see an empty list and OK starts nothing; add " + folder +
                           L" with its language folders if the driver supports them.");
        break;
    case PLATFORM_FOLDER_IS_FILE:
        AddFinding(findings, "platform-folder-is-file", FINDING_ERROR, c, folder,
                   folder + L" is a file, not a folder: " + UsersOf(c) +
                       L" see an empty list and OK starts nothing; replace it with the folder.");
        break;
    case PLATFORM_FOLDER_UNREADABLE:
        AddFinding(findings, "platform-folder-unreadable", FINDING_ERROR, c, folder,
                   folder + L" cannot be listed (Windows error " + Number(platform.error) + L"): " + UsersOf(c) +
                       L" see an empty list; make it readable to everyone.");
        break;
    case PLATFORM_FOLDER_LISTING_FAILED:
        AddFinding(findings, "listing-failed", FINDING_ERROR, c, folder,
                   L"The listing of " + folder + L" stopped after " + Number(platform.items.size()) +
                       L" language folders (Windows error " + Number(platform.error) +
                       L"): the folders after them are not offered; check the medium and the folder.");
        break;
    case PLATFORM_FOLDER_LISTED:
        if (platform.items.empty())
            AddFinding(findings, "platform-folder-empty", FINDING_WARNING, c, folder,
                       folder + L" holds no language folder: " + UsersOf(c) +
                           L" see an empty list and OK starts nothing; put the language folders there.");
        break;
    }
}

// What an image that is no program is instead, as the tail of a sentence.
static std::wstring WhatImageIs(const ExecutableHeaderFacts &header)
{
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
    }
    return L"";
}

// A program whose header asks for a newer Windows than some of the platform's users have.
static void FindNewerWindows(const ItemFacts &item, const std::wstring &installer, int c, const std::wstring &where,
                             std::vector<Finding> *findings)
{
    LPCWSTR oldest = NewerWindowsFromSubsystemVersion(item.header.subsystemMajor, item.header.subsystemMinor, c);
    if (oldest == NULL)
        return;
    std::wstring version = Number(item.header.subsystemMajor) + L"." + Number(item.header.subsystemMinor);
    std::wstring who = oldest[0] ? L"Windows before " + std::wstring(oldest) + L" refuses to start it"
                                 : L"no Windows released so far (10 and 11 are 10.0) starts it";
    AddFinding(findings, "installer-needs-newer-windows", FINDING_WARNING, c, where,
               installer + L" asks in its header for Windows " + version + L" or newer: " + who +
                   L", so there OK on " + Quoted(item.folder) + L" starts nothing while the launcher runs from "
                   L"Windows XP on; link it for an older subsystem version, or tell users which Windows it needs.");
}

static void FindItemProblems(const PackageFacts &facts, const PlatformFacts &platform, std::vector<Finding> *findings,
                             std::set<std::wstring> *reportedDescriptions)
{
    int c = platform.platformClass;
    std::set<std::wstring> reportedInstallers;
    std::vector<std::wstring> english;
    for (size_t i = 0; i < platform.items.size(); i++) {
        const ItemFacts &item = platform.items[i];
        std::wstring where = platform.folder + L"\\" + item.folder;
        std::wstring installer = RelativePath(facts, item.installer);

        LPCWSTR problem = NameProblemFromName(item.folder.c_str());
        if (problem != NULL)
            AddFinding(findings, "name-not-on-windows", FINDING_ERROR, c, where,
                       L"The folder name " + Quoted(item.folder) + L" " + problem +
                           L": no Windows medium can hold it as it stands; rename it to its catalogue name.");

        if (item.code == LANGUAGE_CODE_ENGLISH) {
            english.push_back(item.folder);
            if (lstrcmpW(item.folder.c_str(), L"English") != 0) {
                BOOL caseOnly = FALSE;
                std::vector<int> meant = LanguageCodesFromNearName(item.folder.c_str(), &caseOnly);
                std::wstring guess;
                for (size_t m = 0; m < meant.size(); m++)
                    guess += (m == 0 ? L" It is probably meant to be " : m + 1 == meant.size() ? L" or " : L", ") +
                             Quoted(FolderNameOf(meant[m]));
                if (!meant.empty())
                    guess += caseOnly ? L" (the letter case differs; case counts)."
                             : meant.size() > 1 ? L" (equally near spellings)." : L" (a near spelling).";
                AddFinding(findings, "folder-counts-as-english", FINDING_WARNING, c, where,
                           Quoted(item.folder) + L" is not a catalogue folder name, so it is offered as English and "
                           L"starts " + installer + L", which " +
                               (ItemStarts(item) ? L"starts." : L"does not start.") + guess +
                               L" Use the exact catalogue name.");
            }
        }

        if (!reportedInstallers.count(item.installer)) {
            reportedInstallers.insert(item.installer);
            std::wstring subject = L"The item for " + Quoted(item.folder) + L" starts nothing: " + installer;
            if (item.installer.size() >= MAX_PATH)
                AddFinding(findings, "installer-path-too-long", FINDING_ERROR, c, where,
                           subject + L" has " + Number(item.installer.size()) +
                               L" characters and Windows starts no program from 260 on; use a shallower root or "
                               L"shorter names.");
            else if (item.installerState == INSTALLER_MISSING)
                AddFinding(findings, "installer-missing", FINDING_ERROR, c, where,
                           subject + L" is missing; put the installer there.");
            else if (item.installerState == INSTALLER_FOLDER)
                AddFinding(findings, "installer-is-folder", FINDING_ERROR, c, where,
                           subject + L" is a folder; put the installer there in its place.");
            else if (item.installerState == INSTALLER_EMPTY)
                AddFinding(findings, "installer-empty", FINDING_ERROR, c, where,
                           subject + L" is an empty file; copy the real installer there.");
            else if (item.installerState == INSTALLER_NOT_A_PROGRAM)
                AddFinding(findings, "installer-not-a-program", FINDING_ERROR, c, where,
                           subject + L" is not a Windows program" + WhatImageIs(item.header) +
                               L"; copy the real installer there.");
            else if (item.installerState == INSTALLER_WRONG_MACHINE)
                AddFinding(findings, "installer-wrong-machine", FINDING_ERROR, c, where,
                           subject + L" is a program for another processor (machine " +
                               Hex(item.header.machine) + L") that " + UsersOf(c) + L" cannot start; put the " +
                               (c == 1 ? L"32-bit (x86)" : L"x86 or x64") + L" installer there.");
            else if (item.installerState == INSTALLER_UNREADABLE)
                AddFinding(findings, "installer-unreadable", FINDING_ERROR, c, where,
                           subject + L" cannot be read; make it readable to everyone.");
            else
                FindNewerWindows(item, installer, c, where, findings);
        }

        if (reportedDescriptions->count(item.description))
            continue;
        reportedDescriptions->insert(item.description);
        std::wstring description = RelativePath(facts, item.description);
        // Both platforms' items of one folder name read one file: what is wrong with it is wrong for both.
        const PlatformFacts &other = facts.platforms[2 - c];
        bool shared = false;
        for (size_t j = 0; j < other.items.size(); j++)
            shared = shared || other.items[j].description == item.description;
        int dc = shared ? 0 : c;
        std::wstring both = shared ? L" (" + other.folder + L"\\" + item.folder + L" reads the same file, so " +
                                         UsersOf(1) + L" and " + UsersOf(2) + L" alike see this)"
                                   : L"";
        if (item.description.size() >= MAX_PATH)
            AddFinding(findings, "description-path-too-long", FINDING_WARNING, dc, where,
                       description + L" has " + Number(item.description.size()) +
                           L" characters and Windows reads no description file from 260 on: when " + where +
                           L" is listed last the caption is empty" + both + L"; use a shallower root or shorter names.");
        else if (!item.descriptionExists && c == 2)
            AddFinding(findings, "win64-without-description", FINDING_WARNING, c, where,
                       where + L" has no " + description +
                           L", where the title of 64-bit items is read: when it is listed last, 64-bit users see "
                           L"an empty caption; add the file below WIN32.");
        else if (item.title.empty())
            AddFinding(findings, "title-missing", FINDING_WARNING, dc, where,
                       description + (item.descriptionExists ? L" has no MODELTITLE in a [MODELINFO] section"
                                                              : L" is missing") +
                           L": when " + where + L" is listed last the caption is empty" + both +
                           L"; add [MODELINFO] MODELTITLE=<model> to it.");
        else if (item.descriptionInCodePage)
            AddFinding(findings, "title-in-code-page", FINDING_WARNING, dc, where,
                       description + L" holds letters outside ASCII without a UTF-16 byte order mark: Windows reads "
                       L"it in the system's ANSI code page, so the title (read here as " + Quoted(item.title) +
                           L") shows garbled where that code page differs; save it as UTF-16 LE with a byte order "
                           L"mark.");
        else if (item.storedTitleLength >= PATH_BUFFER_SIZE - 1 && item.storedTitleLength > item.title.size())
            AddFinding(findings, "title-cut", FINDING_WARNING, dc, where,
                       L"The title in " + description + L" has " + Number(item.storedTitleLength) +
                           L" characters; the caption shows only its first " + Number(item.title.size()) +
                           L". Shorten it.");
    }

    if (english.size() > 1) {
        std::wstring names;
        for (size_t i = 0; i < english.size(); i++)
            names += (i ? L", " : L"") + Quoted(english[i]);
        AddFinding(findings, "several-english-items", FINDING_WARNING, c, platform.folder,
                   platform.folder + L" offers English " + Number(english.size()) + L" times (" + names +
                       L"): users see the same name several times and each starts the English installer; rename or "
                       L"remove the folders that are not English.");
    }
}

// Languages offered for one platform and not the other.
static void FindOneSidedLanguages(const PackageFacts &facts, std::vector<Finding> *findings)
{
    const PlatformFacts &win32 = facts.platforms[0];
    const PlatformFacts &win64 = facts.platforms[1];
    if (win32.items.empty() || win64.items.empty())
        return;  // a missing or empty side has a finding of its own
    for (int side = 0; side < 2; side++) {
        const PlatformFacts &here = facts.platforms[side];
        const PlatformFacts &there = facts.platforms[1 - side];
        std::set<int> done;
        for (size_t i = 0; i < here.items.size(); i++) {
            int code = here.items[i].code;
            if (done.count(code))
                continue;
            done.insert(code);
            bool offered = false;
            for (size_t j = 0; j < there.items.size(); j++)
                offered = offered || there.items[j].code == code;
            if (!offered)
                AddFinding(findings, "language-on-one-platform", FINDING_WARNING, here.platformClass,
                           here.folder + L"\\" + here.items[i].folder,
                           FolderNameOf(code) + L" is offered below " + here.folder + L" but not below " +
                               there.folder + L", so " + UsersOf(there.platformClass) + L" cannot choose it; add it to " +
                               there.folder + L" or remove it from " + here.folder + L".");
        }
    }
}

static void FindDifferentTitles(const PackageFacts &facts, std::vector<Finding> *findings)
{
    std::map<std::wstring, std::wstring> firstFolderOfTitle;  // title -> a folder that has it
    std::vector<std::wstring> order;
    for (int side = 0; side < 2; side++) {
        const PlatformFacts &platform = facts.platforms[side];
        for (size_t i = 0; i < platform.items.size(); i++) {
            const ItemFacts &item = platform.items[i];
            if (item.title.empty() || firstFolderOfTitle.count(item.title))
                continue;
            firstFolderOfTitle[item.title] = L"WIN32\\" + item.folder;
            order.push_back(item.title);
        }
    }
    if (order.size() < 2)
        return;
    std::wstring titles;
    for (size_t i = 0; i < order.size() && i < 4; i++)
        titles += (i ? L", " : L"") + Quoted(order[i]) + L" in " + firstFolderOfTitle[order[i]];
    if (order.size() > 4)
        titles += L" and " + Number(order.size() - 4) + L" more";
    AddFinding(findings, "titles-differ", FINDING_WARNING, 0, L"",
               L"The model titles differ (" + titles +
                   L"): the caption shows the title of whichever folder the medium lists last, so it differs "
                   L"from NTFS, from a disc and from FAT or UDF (the report names each); give every DRVINFO.INI the "
                   L"same title.");
}

BOOL GetDeepestRoots(const PackageFacts &facts, int *installers, int *titles)
{
    size_t rootLength = facts.root.size();
    *installers = LongestRootForPath(rootLength, rootLength + 1 + lstrlenW(kLauncherName));
    *titles = *installers;
    BOOL any = FALSE;
    for (int side = 0; side < 2; side++) {
        const PlatformFacts &platform = facts.platforms[side];
        for (size_t i = 0; i < platform.items.size(); i++) {
            *installers = std::min(*installers, LongestRootForPath(rootLength, platform.items[i].installer.size()));
            *titles = std::min(*titles, LongestRootForPath(rootLength, platform.items[i].description.size()));
            any = TRUE;
        }
    }
    return any;
}

static void FindDepthLimits(const PackageFacts &facts, std::vector<Finding> *findings)
{
    size_t rootLength = facts.root.size();
    size_t launcherLength = rootLength + 1 + lstrlenW(kLauncherName);
    if (launcherLength >= MAX_PATH)
        AddFinding(findings, "launcher-path-too-long", FINDING_ERROR, 0, L"",
                   L"Here the launcher's own path has " + Number(launcherLength) +
                       L" characters; from 260 on it offers nothing at all; move the package to a shallower folder.");

    int installers, titles;
    if (!GetDeepestRoots(facts, &installers, &titles))
        return;
    AddFinding(findings, "deepest-root", FINDING_NOTE, 0, L"",
               L"Every installer still starts from a package root of up to " + Number(std::max(installers, 0)) +
                   L" characters, and every title is still read up to " + Number(std::max(titles, 0)) +
                   L" (this root has " + Number(rootLength) + L"): tell users to unpack the package no deeper.");
}

static void FindLauncher(const PackageFacts &facts, std::vector<Finding> *findings)
{
    if (facts.launcherExists)
        return;
    if (!facts.packageAbove.empty())
        AddFinding(findings, "root-below-package", FINDING_ERROR, 0, L"",
                   L"This folder holds no " + std::wstring(kLauncherName) + L", but " + facts.packageAbove +
                       L" above it holds one and a platform folder: this is a folder inside that package, not its "
                       L"root; check " + facts.packageAbove + L" instead.");
    else
        AddFinding(findings, "launcher-missing", FINDING_ERROR, 0, L"",
                   L"The package root holds no " + std::wstring(kLauncherName) +
                       L": users find nothing to start and are offered none of the items below; copy the launcher "
                       L"into the root.");
}

std::vector<Finding> FindPackageProblems(const PackageFacts &facts)
{
    std::vector<Finding> findings;
    FindLauncher(facts, &findings);
    const PlatformFacts &win32 = facts.platforms[0];
    const PlatformFacts &win64 = facts.platforms[1];
    if (win32.state == PLATFORM_FOLDER_MISSING && win64.state == PLATFORM_FOLDER_MISSING)
        AddFinding(&findings, "no-platform-folder", FINDING_ERROR, 0, L"",
                   L"The package has neither WIN32 nor WIN64: every user sees an empty list and OK starts nothing; "
                   L"put the language folders into WIN32 (32-bit Windows, ARM64) and WIN64 (x64).");

    std::vector<std::wstring> platformNames;
    for (size_t i = 0; i < facts.names.size(); i++) {
        if (lstrcmpiW(facts.names[i].c_str(), L"WIN32") == 0 || lstrcmpiW(facts.names[i].c_str(), L"WIN64") == 0)
            platformNames.push_back(facts.names[i]);
    }
    FindCaseTwins(platformNames, L"", 0, &findings);
    FindDifferentTitles(facts, &findings);
    FindDepthLimits(facts, &findings);

    std::set<std::wstring> reportedDescriptions;
    for (int side = 0; side < 2; side++) {
        const PlatformFacts &platform = facts.platforms[side];
        FindPlatformFolderProblems(platform, facts.platforms[1 - side], &findings);
        FindCaseTwins(platform.names, platform.folder, platform.platformClass, &findings);
        for (size_t i = 0; i < platform.items.size(); i++)
            FindCaseTwins(platform.items[i].names, platform.folder + L"\\" + platform.items[i].folder,
                          platform.platformClass, &findings);
        FindItemProblems(facts, platform, &findings, &reportedDescriptions);
    }
    FindOneSidedLanguages(facts, &findings);
    FindIdentityProblems(facts, &findings);
    FindAutoPlayProblems(facts, &findings);

    AddFinding(&findings, "nothing-on-9x", FINDING_NOTE, 0, L"",
               L"Windows 95, 98 and Me get an empty list: the launcher offers nothing on that family.");
    // Errors first: they are what must be fixed before shipping.
    std::stable_sort(findings.begin(), findings.end(),
                     [](const Finding &a, const Finding &b) { return a.severity < b.severity; });
    return findings;
}
