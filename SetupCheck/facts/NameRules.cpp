#include "NameRules.h"

#include <algorithm>

#include "catalogue/LanguageCatalogue.h"
#include "package/PlatformClass.h"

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

BOOL IsNearName(const std::wstring &name, LPCWSTR wanted)
{
    return lstrcmpiW(name.c_str(), wanted) != 0 && EditDistance(name, wanted) <= 2;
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

LPCWSTR PlatformFolderName(PlatformClass platformClass)
{
    return platformClass == PLATFORM_CLASS_WIN64 ? L"WIN64" : L"WIN32";
}

PlatformClass PlatformClassOfFolderName(LPCWSTR name)
{
    for (PlatformClass platformClass : {PLATFORM_CLASS_WIN32, PLATFORM_CLASS_WIN64}) {
        if (lstrcmpiW(name, PlatformFolderName(platformClass)) == 0)
            return platformClass;
    }
    return PLATFORM_CLASS_NONE;
}

PlatformClass PlatformClassOfPath(const std::wstring &path)
{
    return PlatformClassOfFolderName(path.substr(0, path.find(L'\\')).c_str());
}

PlatformClass PlatformClassFromNearName(LPCWSTR name)
{
    if (PlatformClassOfFolderName(name) != PLATFORM_CLASS_NONE)
        return PLATFORM_CLASS_NONE;  // the launcher finds these, whatever their case
    static const struct {
        PlatformClass platformClass;
        const WCHAR *names[10];
    } kMeant[] = {
        {PLATFORM_CLASS_WIN32,
         {L"win32", L"x86", L"i386", L"i686", L"32bit", L"win32bit", L"windows32", L"w32", L"winx86", L"32"}},
        {PLATFORM_CLASS_WIN64,
         {L"win64", L"x64", L"amd64", L"x8664", L"64bit", L"win64bit", L"windows64", L"w64", L"winx64", L"64"}},
    };
    std::wstring squeezed = SqueezedName(name);
    for (const auto &meant : kMeant) {
        for (const WCHAR *meantName : meant.names) {
            if (squeezed == meantName)
                return meant.platformClass;
        }
    }
    return PLATFORM_CLASS_NONE;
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
