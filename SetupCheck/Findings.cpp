#include "Findings.h"

#include <algorithm>
#include <map>
#include <set>

#include <string.h>

#include "FindingRules.h"
#include "InstallerFile.h"
#include "MediumOrder.h"
#include "WindowsReading.h"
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

// The versions of the Windows releases that raised the subsystem version, oldest first.
static const struct {
    unsigned version;  // 0xMMmm
    LPCWSTR name;
    LPCWSTR shortName;  // as --oldest-windows takes it
} kReleases[] = {
    {0x0501, L"Windows XP", L"XP"},
    {0x0502, L"Windows XP x64 and Server 2003", L"XP64"},
    {0x0600, L"Windows Vista", L"Vista"},
    {0x0601, L"Windows 7", L"7"},
    {0x0602, L"Windows 8", L"8"},
    {0x0603, L"Windows 8.1", L"8.1"},
    {0x0A00, L"Windows 10", L"10"},
};

LPCWSTR NewerWindowsFromSubsystemVersion(unsigned major, unsigned minor, int platformClass, unsigned oldest)
{
    // The launcher runs on 32-bit XP (5.1); the oldest x64 Windows is XP x64 (5.2).
    unsigned floor = std::max(platformClass == 2 ? 0x0502u : 0x0501u, oldest);
    unsigned long version = (static_cast<unsigned long>(major) << 16) | minor;
    for (size_t i = 0; i < sizeof(kReleases) / sizeof(kReleases[0]); i++) {
        unsigned long release =
            (static_cast<unsigned long>(kReleases[i].version >> 8) << 16) | (kReleases[i].version & 0xFF);
        if (version <= release)
            return kReleases[i].version <= floor ? NULL : kReleases[i].name;
    }
    return L"";
}

unsigned WindowsVersionFromName(LPCWSTR name)
{
    for (size_t i = 0; i < sizeof(kReleases) / sizeof(kReleases[0]); i++) {
        if (lstrcmpiW(name, kReleases[i].shortName) == 0)
            return kReleases[i].version;
    }
    if (lstrcmpiW(name, L"11") == 0)
        return 0x0A00;  // Windows 11 is 10.0 to a program's header
    // A version as headers write it: "6.1".
    unsigned major = 0, minor = 0;
    const WCHAR *p = name;
    for (; *p >= L'0' && *p <= L'9' && major < 100; p++)
        major = major * 10 + static_cast<unsigned>(*p - L'0');
    if (p == name || *p != L'.' || major < 4 || major > 10)
        return 0;
    const WCHAR *digits = ++p;
    for (; *p >= L'0' && *p <= L'9' && minor < 100; p++)
        minor = minor * 10 + static_cast<unsigned>(*p - L'0');
    return p == digits || *p != L'\0' || minor > 99 ? 0 : (major << 8) | minor;
}

std::wstring WindowsNameFromVersion(unsigned version)
{
    for (size_t i = 0; i < sizeof(kReleases) / sizeof(kReleases[0]); i++) {
        if (kReleases[i].version == version)
            return kReleases[i].name;
    }
    return L"Windows " + std::to_wstring(version >> 8) + L"." + std::to_wstring(version & 0xFF);
}

// Letters folded, and the blanks, dots, dashes and underscores that authors
// put between them dropped.
static std::wstring SqueezedName(LPCWSTR name)
{
    std::wstring out;
    for (; *name; name++) {
        if (!wcschr(L" ._-", *name))
            out += FoldAscii(*name);
    }
    return out;
}

int PlatformClassFromNearName(LPCWSTR name)
{
    if (lstrcmpiW(name, L"WIN32") == 0 || lstrcmpiW(name, L"WIN64") == 0)
        return 0;  // the launcher finds these, whatever their case
    static const WCHAR *const kMeant[2][10] = {
        {L"win32", L"x86", L"i386", L"i686", L"32bit", L"win32bit", L"windows32", L"w32", L"winx86", L"32"},
        {L"win64", L"x64", L"amd64", L"x8664", L"64bit", L"win64bit", L"windows64", L"w64", L"winx64", L"64"},
    };
    std::wstring squeezed = SqueezedName(name);
    for (int c = 0; c < 2; c++) {
        for (size_t i = 0; i < sizeof(kMeant[c]) / sizeof(kMeant[c][0]); i++) {
            if (squeezed == kMeant[c][i])
                return c + 1;
        }
    }
    return 0;
}

BOOL IsToolFolderName(LPCWSTR name)
{
    static const WCHAR *const kToolFolders[] = {L".svn", L".git", L".hg", L".bzr", L"CVS", L"__MACOSX"};
    for (size_t i = 0; i < sizeof(kToolFolders) / sizeof(kToolFolders[0]); i++) {
        if (lstrcmpiW(name, kToolFolders[i]) == 0)
            return TRUE;
    }
    return FALSE;
}

static std::wstring Trimmed(const std::wstring &text)
{
    size_t first = text.find_first_not_of(L" \t");
    if (first == std::wstring::npos)
        return L"";
    return text.substr(first, text.find_last_not_of(L" \t") - first + 1);
}

// A name one or two edits from `wanted` but not `wanted` itself (in any case).
static bool IsNearName(const std::wstring &name, LPCWSTR wanted)
{
    return lstrcmpiW(name.c_str(), wanted) != 0 && EditDistance(name, wanted) <= 2;
}

void GetDescriptionKeys(const std::wstring &text, DescriptionKeys *keys)
{
    *keys = DescriptionKeys();
    enum { OTHER_SECTION, TITLE_SECTION, NEAR_SECTION } section = OTHER_SECTION;
    unsigned number = 0;
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find(L'\n', start);
        if (end == std::wstring::npos)
            end = text.size();
        std::wstring line = Trimmed(text.substr(start, end - start));
        start = end + 1;
        number++;
        if (!line.empty() && line.back() == L'\r')
            line = Trimmed(line.substr(0, line.size() - 1));
        if (line.empty() || line[0] == L';')
            continue;
        if (line[0] == L'[') {
            std::wstring name = Trimmed(line.substr(1, line.find(L']') == std::wstring::npos ? std::wstring::npos
                                                                                              : line.find(L']') - 1));
            section = OTHER_SECTION;
            if (lstrcmpiW(name.c_str(), L"MODELINFO") == 0) {
                section = TITLE_SECTION;
                if (keys->sectionLine == 0)
                    keys->sectionLine = number;
            } else if (IsNearName(name, L"MODELINFO")) {
                section = NEAR_SECTION;
                if (keys->nearSection.empty()) {
                    keys->nearSection = name;
                    keys->nearSectionLine = number;
                }
            }
            continue;
        }
        size_t equals = line.find(L'=');
        if (equals == std::wstring::npos || section == OTHER_SECTION)
            continue;
        std::wstring key = Trimmed(line.substr(0, equals));
        if (section == TITLE_SECTION && lstrcmpiW(key.c_str(), L"MODELTITLE") == 0) {
            if (keys->titleLine == 0)
                keys->titleLine = number;
        } else if (keys->nearKey.empty() && IsNearName(key, L"MODELTITLE")) {
            keys->nearKey = key;
            keys->nearKeyLine = number;
        }
    }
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
    return L"users of " + std::wstring(WindowsOfPlatformClass(platformClass));
}


Finding &AddRuleFinding(std::vector<Finding> *findings, const char *id, int platformClass, const std::wstring &folder,
                        const std::wstring &message)
{
    const FindingRule *rule = FindingRuleFromId(id);
    findings->push_back(Finding(rule->id, rule->severity, platformClass, folder, message));
    return findings->back();
}

// One cause met at several places, gathered so that it is said once.
struct PlaceGroup {
    std::wstring key;        // the finding's id and what its places share
    const char *id;
    int platformClass;       // 0 when the places are on both platforms
    std::wstring one, many;  // what follows the list of places, for one place and for several
    std::vector<std::wstring> names;  // each place as the message names it
    std::vector<FindingPlace> places;
};

static void AddToGroup(std::vector<PlaceGroup> *groups, const std::wstring &key, const char *id, int platformClass, const std::wstring &one, const std::wstring &many,
                       const std::wstring &name, const FindingPlace &place)
{
    size_t at = 0;
    while (at < groups->size() && (*groups)[at].key != key)
        at++;
    if (at == groups->size()) {
        PlaceGroup group = {key, id, platformClass, one, many, {}, {}};
        groups->push_back(group);
    }
    PlaceGroup &group = (*groups)[at];
    if (group.platformClass != platformClass)
        group.platformClass = 0;
    group.names.push_back(name);
    group.places.push_back(place);
}

// The places of a group as the message lists them: all of a few, else the
// first ones and how many more.
std::wstring PlaceList(const std::vector<std::wstring> &names)
{
    static const size_t kListed = 4;
    size_t listed = names.size() > kListed + 1 ? kListed : names.size();
    std::wstring out;
    for (size_t i = 0; i < listed; i++)
        out += (i == 0 ? L"" : (i + 1 == names.size() ? L" and " : L", ")) + names[i];
    if (listed < names.size())
        out += L" and " + std::to_wstring(names.size() - listed) + L" more";
    return out;
}

static void AddGroupedFindings(const std::vector<PlaceGroup> &groups, std::vector<Finding> *findings)
{
    for (size_t i = 0; i < groups.size(); i++) {
        const PlaceGroup &group = groups[i];
        std::wstring message = PlaceList(group.names) + (group.names.size() == 1 ? group.one : group.many);
        // What a list starts with, a sentence starts with too.
        if (!message.empty() && message[0] >= L'a' && message[0] <= L'z')
            message[0] = static_cast<WCHAR>(message[0] - L'a' + L'A');
        Finding &finding = AddRuleFinding(findings, group.id, group.platformClass,
                                      group.places[0].folder, message);
        finding.file = group.places[0].file;
        finding.line = group.places[0].line;
        finding.morePlaces.assign(group.places.begin() + 1, group.places.end());
    }
}

static FindingPlace Place(const std::wstring &folder, const std::wstring &file, unsigned line = 1)
{
    FindingPlace place = {folder, file, line ? line : 1};
    return place;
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
            if (IsSameNtfsName(names[i].c_str(), names[j].c_str())) {
                twins += L" and " + Quoted(names[j]);
                first = std::min(first, names[j]);
                reported.insert(j);
                count++;
            }
        }
        if (count > 1)
            AddRuleFinding(findings, "case-twins", platformClass,
                       where.empty() ? first : where + L"\\" + first,
                       (where.empty() ? L"The package root" : where) + L" holds " + twins +
                           L", which differ only in letter case: a Windows medium keeps only one of them, so what "
                           L"users get depends on which; rename or remove all but one.");
    }
}

static void FindPlatformFolderProblems(const PackageFacts &facts, const PlatformFacts &platform,
                                       const PlatformFacts &other, std::vector<Finding> *findings)
{
    int c = platform.platformClass;
    const std::wstring &folder = platform.folder;
    const std::vector<std::wstring> &misnamed = facts.misnamedPlatforms[c - 1];
    switch (platform.state) {
    case PLATFORM_FOLDER_MISSING:
        if (!misnamed.empty()) {
            std::wstring names;
            for (size_t i = 0; i < misnamed.size(); i++)
                names += (i == 0 ? L"" : i + 1 == misnamed.size() ? L" or " : L", ") + Quoted(misnamed[i]);
            AddRuleFinding(findings, "platform-folder-misnamed", c, misnamed[0],
                       L"There is no " + folder + L" folder, but the root holds " + names + L", which is probably "
                       L"meant to be it: the launcher looks for " + folder + L" alone, so " + UsersOf(c) +
                           L" see an empty list and OK starts nothing; rename " + Quoted(misnamed[0]) + L" to " +
                           folder + L".");
        } else if (other.state != PLATFORM_FOLDER_MISSING) {
            Finding &f = AddRuleFinding(findings, "platform-folder-missing", c, folder,
                                    L"There is no " + folder + L" folder: " + UsersOf(c) +
                                        L" see an empty list and OK starts nothing; add " + folder +
                                        L" with its language folders if the driver supports them.");
            // Nothing of that name is there to point at: the package's launcher is.
            if (facts.launcherExists)
                f.file = kLauncherName;
        }
        break;
    case PLATFORM_FOLDER_IS_FILE:
        AddRuleFinding(findings, "platform-folder-is-file", c, folder,
                   folder + L" is a file, not a folder: " + UsersOf(c) +
                       L" see an empty list and OK starts nothing; replace it with the folder.");
        break;
    case PLATFORM_FOLDER_UNREADABLE:
        AddRuleFinding(findings, "platform-folder-unreadable", c, folder,
                   folder + L" cannot be listed (Windows error " + Number(platform.error) + L"): " + UsersOf(c) +
                       L" see an empty list; make it readable to everyone.");
        break;
    case PLATFORM_FOLDER_LISTING_FAILED:
        AddRuleFinding(findings, "listing-failed", c, folder,
                   L"The listing of " + folder + L" stopped after " + Number(platform.items.size()) +
                       L" language folders (Windows error " + Number(platform.error) +
                       L"): the folders after them are not offered; check the medium and the folder.");
        break;
    case PLATFORM_FOLDER_LISTED:
        if (platform.items.empty())
            AddRuleFinding(findings, "platform-folder-empty", c, folder,
                       folder + L" holds no language folder: " + UsersOf(c) +
                           L" see an empty list and OK starts nothing; put the language folders there.");
        break;
    }
}

// What an image that is no program is instead, as the tail of a sentence.
static std::wstring WhatImageIs(const ExecutableHeaderFacts &header, uint64_t fileSize)
{
    if (ExecutableKindFromFacts(&header) == EXECUTABLE_KIND_PROGRAM && ExecutableCutShort(&header, fileSize))
        return L": it is cut short (a truncated copy or download), its sections end at byte " +
               std::to_wstring(static_cast<unsigned long long>(header.sectionsEnd)) + L" of a file of " +
               std::to_wstring(static_cast<unsigned long long>(fileSize)) +
               L" bytes, and Windows refuses it as \"not a valid Win32 application\"";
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
static void FindNewerWindows(const PackageFacts &facts, const ItemFacts &item, const std::wstring &installer, int c,
                             const std::wstring &where, std::vector<PlaceGroup> *groups)
{
    LPCWSTR refused = NewerWindowsFromSubsystemVersion(item.header.subsystemMajor, item.header.subsystemMinor, c,
                                                       facts.oldestWindows);
    if (refused == NULL)
        return;
    std::wstring version = Number(item.header.subsystemMajor) + L"." + Number(item.header.subsystemMinor);
    std::wstring oldest = facts.oldestWindows ? WindowsNameFromVersion(facts.oldestWindows) +
                                                    L" on, the oldest Windows the package supports (--oldest-windows)"
                                              : std::wstring(L"Windows XP on");
    std::wstring who = refused[0] ? L"Windows before " + std::wstring(refused) + L" refuses to start "
                                  : L"no Windows released so far (10 and 11 are 10.0) starts ";
    std::wstring advice = L"link it for an older subsystem version, or tell users which Windows it needs (and say "
                          L"so with --oldest-windows).";
    AddToGroup(groups, L"installer-needs-newer-windows " + version, "installer-needs-newer-windows", c,
               L" asks in its header for Windows " + version + L" or newer: " + who + L"it, so there OK on " +
                   Quoted(item.folder) + L" starts nothing while the launcher runs from " + oldest + L"; " + advice,
               L" ask in their headers for Windows " + version + L" or newer: " + who +
                   L"them, so there OK on their items starts nothing while the launcher runs from " + oldest +
                   L"; link them for an older subsystem version, or tell users which Windows they need (and say so "
                   L"with --oldest-windows).",
               installer, Place(where, installer));
}

// The line a description finding points at: the key, else what stands for it.
static unsigned DescriptionLine(const DescriptionKeys &keys)
{
    return keys.titleLine ? keys.titleLine
           : keys.nearKeyLine ? keys.nearKeyLine
           : keys.sectionLine ? keys.sectionLine
                              : keys.nearSectionLine;
}

// Why a description file that is there gives no title, as the tail of a sentence about it.
static std::wstring WhyNoTitle(const DescriptionKeys &keys)
{
    if (keys.titleLine)
        return L" has MODELTITLE= with nothing after it (line " + Number(keys.titleLine) + L")";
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
    }
    return L"";
}

static void FindDescriptionProblems(const PackageFacts &facts, const PlatformFacts &platform, const ItemFacts &item,
                                    std::vector<Finding> *findings, std::vector<PlaceGroup> *groups)
{
    int c = platform.platformClass;
    std::wstring where = platform.folder + L"\\" + item.folder;
    std::wstring description = RelativePath(facts, item.description);
    // Both platforms' items of one folder name read one file: what is wrong with it is wrong for both.
    const PlatformFacts &other = facts.platforms[2 - c];
    bool shared = false;
    for (size_t j = 0; j < other.items.size(); j++)
        shared = shared || other.items[j].description == item.description;
    int dc = shared ? 0 : c;
    std::wstring both = shared ? L" (" + other.folder + L"\\" + item.folder +
                                     L" reads the same file, so users of 32-bit and of 64-bit Windows, on ARM too, "
                                     L"alike see this)"
                               : L"";
    // A file below WIN64, which nothing reads, is where the author put the title.
    std::wstring misplaced = L"WIN64\\" + item.folder + L"\\DRVINFO.INI";
    FindingPlace place = Place(item.descriptionExists ? where : platform.folder + L"\\" + item.folder,
                               item.descriptionExists ? description : std::wstring(), DescriptionLine(item.keys));
    if (!item.descriptionExists && item.win64Description)
        place = Place(where, misplaced, DescriptionLine(item.keys));

    if (item.description.size() >= MAX_PATH) {
        AddRuleFinding(findings, "description-path-too-long", dc, where,
                   description + L" has " + Number(item.description.size()) +
                       L" characters and Windows reads no description file from 260 on: when " + where +
                       L" is listed last the caption is empty" + both + L"; use a shallower root or shorter names.");
    } else if (!item.descriptionExists && item.win64Description) {
        // Every title is read below WIN32; a whole set of files below WIN64 is one mistake.
        const char *id = c == 2 && !shared ? "win64-without-description" : "title-missing";
        AddToGroup(groups, L"below-win64 " + std::wstring(id, id + strlen(id)), id, dc,
                   L" sits below WIN64, where the launcher reads no description file: it reads the title of " +
                       where + L" from " + description + L", which is missing, so the caption is empty when that "
                       L"folder is listed last; move the file to " + description + L".",
                   L" sit below WIN64, where the launcher reads no description file: it reads every title from "
                   L"WIN32\\<folder>\\DRVINFO.INI, which is missing there, so the caption is empty when one of "
                   L"those folders is listed last; move the files below WIN32 (WIN64\\<folder>\\DRVINFO.INI to "
                   L"WIN32\\<folder>\\DRVINFO.INI).",
                   misplaced, place);
    } else if (!item.descriptionExists && c == 2) {
        AddRuleFinding(findings, "win64-without-description", c, where,
                   where + L" has no " + description +
                       L", where the title of 64-bit items is read: when it is listed last, 64-bit users see an empty "
                       L"caption; add the file below WIN32.");
    } else if (!DescriptionEncodingProblem(item).empty()) {
        Finding &f = AddRuleFinding(findings, "description-encoding", dc, where,
                                description + DescriptionEncodingProblem(item) +
                                    (item.title.empty() ? L": when " + where + L" is listed last the caption is empty"
                                                        : std::wstring()) +
                                    both + L"; save it as UTF-16 LE with its byte-order mark (Notepad's \"UTF-16 "
                                    L"LE\"), which every Windows reads alike.");
        f.file = place.file;
        f.line = place.line;
    } else if (item.title.empty()) {
        Finding &f = AddRuleFinding(findings, "title-missing", dc, where,
                                description + (item.descriptionExists ? WhyNoTitle(item.keys) : L" is missing") +
                                    L": when " + where + L" is listed last the caption is empty" + both +
                                    (item.descriptionExists && item.keys.titleLine
                                         ? L"; write the model's name after MODELTITLE=."
                                         : L"; add [MODELINFO] MODELTITLE=<model> to it."));
        f.file = place.file;
        f.line = place.line;
    } else if (item.descriptionInCodePage) {
        AddToGroup(groups, L"title-in-code-page", "title-in-code-page", dc,
                   L" holds letters outside ASCII without a UTF-16 byte order mark: Windows reads it in the "
                   L"system's ANSI code page, so the title (read here as " + Quoted(item.title) +
                       L") shows garbled where that code page differs; save it as UTF-16 LE with a byte order mark.",
                   L" hold letters outside ASCII without a UTF-16 byte order mark: Windows reads them in the "
                   L"system's ANSI code page, so their titles (the first read here as " + Quoted(item.title) +
                       L") show garbled where that code page differs; save them as UTF-16 LE with a byte order mark.",
                   description, place);
    } else if (item.storedTitleLength >= PATH_BUFFER_SIZE - 1 && item.storedTitleLength > item.title.size()) {
        Finding &f = AddRuleFinding(findings, "title-cut", dc, where,
                                L"The title in " + description + L" has " + Number(item.storedTitleLength) +
                                    L" characters; the caption shows only its first " + Number(item.title.size()) +
                                    L". Shorten it.");
        f.file = place.file;
        f.line = place.line;
    }
}

static void FindItemProblems(const PackageFacts &facts, const PlatformFacts &platform, std::vector<Finding> *findings,
                             std::set<std::wstring> *reportedDescriptions, std::vector<PlaceGroup> *groups)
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
            AddRuleFinding(findings, "name-not-on-windows", c, where,
                       L"The folder name " + Quoted(item.folder) + L" in " + platform.folder + L" " + problem +
                           L": no Windows medium can hold it as it stands; rename it to its catalogue name.");

        // A tool's folder is one mistake, whatever else the launcher makes of it.
        if (IsToolFolderName(item.folder.c_str())) {
            AddRuleFinding(findings, "tool-folder", c, where,
                       Quoted(item.folder) + L" in " + platform.folder + L" is a folder that a tool leaves (version "
                       L"control, or macOS's zipper), not a language: the launcher lists it all the same, as an "
                       L"English item that starts " + installer + L"; remove it from the package.");
            continue;
        }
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
                AddRuleFinding(findings, "folder-counts-as-english", c, where,
                           Quoted(item.folder) + L" is not a catalogue folder name, so it is offered as English and "
                           L"starts " + installer + L", which " +
                               (ItemStarts(item) ? L"starts." : L"does not start.") + guess +
                               L" Use the exact catalogue name.");
            }
        }

        if (!reportedInstallers.count(item.installer)) {
            reportedInstallers.insert(item.installer);
            std::wstring subject = L"The item for " + Quoted(item.folder) + L" starts nothing: " + installer;
            size_t before = findings->size();
            if (item.installer.size() >= MAX_PATH)
                AddRuleFinding(findings, "installer-path-too-long", c, where,
                           subject + L" has " + Number(item.installer.size()) +
                               L" characters and Windows starts no program from 260 on; use a shallower root or "
                               L"shorter names.");
            else if (item.installerState == INSTALLER_MISSING)
                AddRuleFinding(findings, "installer-missing", c, where,
                           subject + L" is missing; put the installer there.");
            else if (item.installerState == INSTALLER_FOLDER)
                AddRuleFinding(findings, "installer-is-folder", c, where,
                           subject + L" is a folder; put the installer there in its place.");
            else if (item.installerState == INSTALLER_EMPTY)
                AddRuleFinding(findings, "installer-empty", c, where,
                           subject + L" is an empty file; copy the real installer there.");
            else if (item.installerState == INSTALLER_NOT_A_PROGRAM)
                AddRuleFinding(findings, "installer-not-a-program", c, where,
                           subject + L" is not a Windows program" + WhatImageIs(item.header, item.installerSize) +
                               L"; copy the real installer there.");
            else if (item.installerState == INSTALLER_WRONG_MACHINE)
                AddRuleFinding(findings, "installer-wrong-machine", c, where,
                           subject + L" is a program for another processor (machine " +
                               Hex(item.header.machine) + L") that " + UsersOf(c) + L" cannot start; put the " +
                               (c == 1 ? L"32-bit (x86)" : L"x86 or x64") + L" installer there.");
            else if (item.installerState == INSTALLER_UNREADABLE)
                AddRuleFinding(findings, "installer-unreadable", c, where,
                           subject + L" cannot be read; make it readable to everyone.");
            else
                FindNewerWindows(facts, item, installer, c, where, groups);
            // The installer is the file the finding is about; a missing one is pointed at by its item's folder.
            for (size_t f = before; f < findings->size(); f++) {
                if (item.installerState != INSTALLER_MISSING || item.installer.size() >= MAX_PATH)
                    (*findings)[f].file = installer;
            }
        }

        if (reportedDescriptions->count(item.description))
            continue;
        reportedDescriptions->insert(item.description);
        FindDescriptionProblems(facts, platform, item, findings, groups);
    }

    if (english.size() > 1) {
        std::wstring names;
        for (size_t i = 0; i < english.size(); i++)
            names += (i ? L", " : L"") + Quoted(english[i]);
        AddRuleFinding(findings, "several-english-items", c, platform.folder,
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
            if (offered)
                continue;
            // A misspelt folder on the other side is the cause: the finding points at it.
            std::wstring cause;
            for (size_t j = 0; j < there.items.size() && cause.empty(); j++) {
                BOOL caseOnly = FALSE;
                const ItemFacts &item = there.items[j];
                if (item.code == LANGUAGE_CODE_ENGLISH &&
                    LanguageCodesFromNearName(item.folder.c_str(), &caseOnly) == std::vector<int>(1, code))
                    cause = L" (" + there.folder + L"\\" + item.folder + L" there counts as English: see "
                            L"folder-counts-as-english)";
            }
            AddRuleFinding(findings, "language-on-one-platform", here.platformClass,
                       here.folder + L"\\" + here.items[i].folder,
                       FolderNameOf(code) + L" is offered below " + here.folder + L" but not below " + there.folder +
                           cause + L", so " + UsersOf(there.platformClass) + L" cannot choose it; " +
                           (cause.empty() ? L"add it to " + there.folder + L" or remove it from " + here.folder
                                          : L"rename that folder") + L".");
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
    AddRuleFinding(findings, "titles-differ", 0, L"",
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
        AddRuleFinding(findings, "launcher-path-too-long", 0, L"",
                   L"Here the launcher's own path has " + Number(launcherLength) +
                       L" characters; from 260 on it offers nothing at all; move the package to a shallower folder.");

    int installers, titles;
    if (!GetDeepestRoots(facts, &installers, &titles))
        return;
    AddRuleFinding(findings, "deepest-root", 0, L"",
               L"Every installer still starts from a package root of up to " + Number(std::max(installers, 0)) +
                   L" characters, and every title is still read up to " + Number(std::max(titles, 0)) +
                   L" (this root has " + Number(rootLength) + L"): tell users to unpack the package no deeper.");
}

// Symbolic links: Windows media hold none, and each tool that masters a disc or
// zips the tree makes something else of them.
static void FindLinks(const PackageFacts &facts, std::vector<Finding> *findings)
{
    for (size_t i = 0; i < facts.links.size(); i++)
        AddRuleFinding(findings, "symbolic-link", 0, facts.links[i],
                   facts.links[i] + L" is a symbolic link: no Windows medium holds one, and the tools that master a "
                   L"disc or zip the tree each make something else of it (an empty file, nothing, or a small file "
                   L"holding the link's target, as zip -y stores it), so what users get is not what is checked "
                   L"here; put the file or folder itself there.")
            .file = facts.links[i];  // the link itself, whatever it points to
}

static void FindLauncher(const PackageFacts &facts, std::vector<Finding> *findings)
{
    if (facts.launcherExists)
        return;
    if (!facts.packageBelow.empty())
        AddRuleFinding(findings, "package-one-folder-down", 0, facts.packageBelow,
                   L"This folder holds no " + std::wstring(kLauncherName) + L" and no platform folder, but the "
                   L"folder " + Quoted(facts.packageBelow) + L" in it holds both: the package's root is " +
                       facts.root + L"\\" + facts.packageBelow + L", one folder down; check that folder instead, and "
                       L"put its contents at the top of a disc or zip, where users look for " + kLauncherName + L".");
    else if (!facts.packageAbove.empty())
        AddRuleFinding(findings, "root-below-package", 0, L"",
                   L"This folder holds no " + std::wstring(kLauncherName) + L", but " + facts.packageAbove +
                       L" above it holds one and a platform folder: this is a folder inside that package, not its "
                       L"root; check " + facts.packageAbove + L" instead.");
    else
        AddRuleFinding(findings, "launcher-missing", 0, L"",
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
    if (win32.state == PLATFORM_FOLDER_MISSING && win64.state == PLATFORM_FOLDER_MISSING &&
        facts.misnamedPlatforms[0].empty() && facts.misnamedPlatforms[1].empty() && facts.packageBelow.empty())
        AddRuleFinding(&findings, "no-platform-folder", 0, L"",
                   L"The package has neither WIN32 nor WIN64: every user sees an empty list and OK starts nothing; "
                   L"put the language folders into WIN32 (" + std::wstring(WindowsOfPlatformClass(1)) + L") and WIN64 (" +
                       WindowsOfPlatformClass(2) + L").");

    std::vector<std::wstring> platformNames;
    for (size_t i = 0; i < facts.names.size(); i++) {
        if (lstrcmpiW(facts.names[i].c_str(), L"WIN32") == 0 || lstrcmpiW(facts.names[i].c_str(), L"WIN64") == 0)
            platformNames.push_back(facts.names[i]);
    }
    FindCaseTwins(platformNames, L"", 0, &findings);
    FindDifferentTitles(facts, &findings);
    FindDepthLimits(facts, &findings);

    std::set<std::wstring> reportedDescriptions;
    std::vector<PlaceGroup> groups;
    for (int side = 0; side < 2; side++) {
        const PlatformFacts &platform = facts.platforms[side];
        FindPlatformFolderProblems(facts, platform, facts.platforms[1 - side], &findings);
        FindCaseTwins(platform.names, platform.folder, platform.platformClass, &findings);
        for (size_t i = 0; i < platform.items.size(); i++)
            FindCaseTwins(platform.items[i].names, platform.folder + L"\\" + platform.items[i].folder,
                          platform.platformClass, &findings);
        FindItemProblems(facts, platform, &findings, &reportedDescriptions, &groups);
    }
    AddGroupedFindings(groups, &findings);
    FindOneSidedLanguages(facts, &findings);
    FindIdentityProblems(facts, &findings);
    FindAutoPlayProblems(facts, &findings);
    FindLinks(facts, &findings);

    AddRuleFinding(&findings, "nothing-on-9x", 0, L"",
               L"Windows 95, 98 and Me get an empty list: the launcher offers nothing on that family.");
    // Errors first: they are what must be fixed before shipping.
    std::stable_sort(findings.begin(), findings.end(),
                     [](const Finding &a, const Finding &b) { return a.severity < b.severity; });
    return findings;
}
