#include "AutoPlay.h"

#include <shellapi.h>

#include "DescriptionFile.h"
#include "FileReading.h"
#include "PackageFacts.h"
#include "TextCoding.h"
#include "WindowsReading.h"
#include "package/PackagePaths.h"

static const WCHAR kAutoPlayFile[] = L"autorun.inf";
static const WCHAR kAutoPlaySection[] = L"autorun";

static BOOL IsBlank(WCHAR c)
{
    return c == L' ' || c == L'\t';
}

static std::wstring Trimmed(const std::wstring &text)
{
    size_t start = 0, end = text.size();
    while (start < end && IsBlank(text[start]))
        start++;
    while (end > start && IsBlank(text[end - 1]))
        end--;
    return text.substr(start, end - start);
}

// A path on the disc as autorun.inf writes it, relative to the disc's root.
static std::wstring BelowRoot(std::wstring path)
{
    for (size_t i = 0; i < path.size(); i++) {
        if (path[i] == L'/')
            path[i] = L'\\';
    }
    for (;;) {
        if (path.compare(0, 1, L"\\") == 0)
            path.erase(0, 1);
        else if (path.compare(0, 2, L".\\") == 0)
            path.erase(0, 2);
        else
            return path;
    }
}

BOOL ProgramFromAutoPlayCommand(LPCWSTR command, std::wstring *program)
{
    std::wstring text = Trimmed(command);
    std::wstring first;
    if (!text.empty() && text[0] == L'"') {
        size_t close = text.find(L'"', 1);
        first = text.substr(1, close == std::wstring::npos ? std::wstring::npos : close - 1);
    } else {
        size_t blank = 0;
        while (blank < text.size() && !IsBlank(text[blank]))
            blank++;
        first = text.substr(0, blank);
    }
    *program = BelowRoot(Trimmed(first));
    return !program->empty();
}

BOOL IconFromAutoPlayValue(LPCWSTR value, std::wstring *file, int *index)
{
    std::wstring text = Trimmed(value);
    *index = 0;
    // The index follows the last comma, when only a number follows it.
    size_t comma = text.find_last_of(L',');
    if (comma != std::wstring::npos) {
        std::wstring number = Trimmed(text.substr(comma + 1));
        size_t digits = number.compare(0, 1, L"-") == 0 ? 1 : 0;
        bool numeric = number.size() > digits && number.size() - digits <= 6;
        for (size_t i = digits; numeric && i < number.size(); i++)
            numeric = number[i] >= L'0' && number[i] <= L'9';
        if (numeric) {
            *index = _wtoi(number.c_str());
            text = Trimmed(text.substr(0, comma));
        }
    }
    if (text.size() >= 2 && text[0] == L'"' && text.back() == L'"')
        text = text.substr(1, text.size() - 2);
    *file = BelowRoot(Trimmed(text));
    return !file->empty();
}

BOOL WindowsMissesSection(const BYTE *bytes, size_t size, LPCWSTR section)
{
    int encoding = DescriptionEncodingFromBytes(bytes, size);
    if (encoding == DESCRIPTION_UTF16BE_MARK || encoding == DESCRIPTION_UTF16_WITHOUT_MARK)
        return TRUE;
    if (encoding != DESCRIPTION_UTF8_MARK)
        return FALSE;
    // Behind the mark, only a header on line 1 is missed.
    size_t at = 3;
    while (at < size && (bytes[at] == ' ' || bytes[at] == '\t'))
        at++;
    if (at >= size || bytes[at] != '[')
        return FALSE;
    size_t start = ++at;
    while (at < size && bytes[at] != ']' && bytes[at] != '\r' && bytes[at] != '\n')
        at++;
    if (at >= size || bytes[at] != ']')
        return FALSE;
    // Section names compare case-blind; an ASCII name is all a profile section needs here.
    size_t length = static_cast<size_t>(lstrlenW(section));
    if (at - start != length)
        return FALSE;
    for (size_t i = 0; i < length; i++) {
        WCHAR a = static_cast<WCHAR>(bytes[start + i]), b = section[i];
        if (a >= L'A' && a <= L'Z')
            a = static_cast<WCHAR>(a - L'A' + L'a');
        if (b >= L'A' && b <= L'Z')
            b = static_cast<WCHAR>(b - L'A' + L'a');
        if (a != b)
            return FALSE;
    }
    return TRUE;
}

BOOL IsLabelInCodePage(const BYTE *bytes, size_t size, const std::wstring &label, BOOL *inUtf8)
{
    *inUtf8 = FALSE;
    bool outsideAscii = false;
    for (WCHAR c : label)
        outsideAscii = outsideAscii || c >= 0x80;
    if (!outsideAscii || (size >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE))
        return FALSE;
    size_t mark = size >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF ? 3 : 0;
    std::wstring text;
    *inUtf8 = WideFromUtf8(reinterpret_cast<const char *>(bytes + mark), size - mark, &text);
    return TRUE;
}

// Whether Windows misses the file's [autorun] section, which Wine finds.
static BOOL IsAutoPlaySectionHidden(const std::wstring &path)
{
    // The mark or the NULs that hide the section stand in its first bytes.
    std::vector<BYTE> bytes = ReadFileStart(path.c_str(), 256);
    return WindowsMissesSection(bytes.data(), bytes.size(), kAutoPlaySection) != FALSE;
}

// Whether `path` and the root's launcher are one file, compared as Windows
// looks names up on a disc: case-blind.
static BOOL IsLauncher(LPCWSTR root, const std::wstring &path)
{
    WCHAR full[PATH_BUFFER_SIZE], launcher[PATH_BUFFER_SIZE];
    std::wstring launcherPath = std::wstring(root) + L"\\" + kLauncherName;
    DWORD length = GetFullPathNameW(path.c_str(), PATH_BUFFER_SIZE, full, NULL);
    DWORD launcherLength = GetFullPathNameW(launcherPath.c_str(), PATH_BUFFER_SIZE, launcher, NULL);
    return length > 0 && length < PATH_BUFFER_SIZE && launcherLength > 0 && launcherLength < PATH_BUFFER_SIZE &&
           lstrcmpiW(full, launcher) == 0;
}

static std::wstring ReadValue(LPCWSTR key, const std::wstring &path)
{
    WCHAR value[PATH_BUFFER_SIZE];
    GetPrivateProfileStringW(kAutoPlaySection, key, L"", value, PATH_BUFFER_SIZE, path.c_str());
    return value;
}

static BOOL HasSection(const std::wstring &path)
{
    WCHAR names[4096];
    DWORD length = GetPrivateProfileSectionNamesW(names, 4096, path.c_str());
    for (DWORD at = 0; at < length && names[at] != L'\0'; at += lstrlenW(names + at) + 1) {
        if (lstrcmpiW(names + at, kAutoPlaySection) == 0)
            return TRUE;
    }
    return FALSE;
}

// Whether Windows gets an icon from the file at `path`, at `index`.
static BOOL ExtractsIcon(const std::wstring &path, int index)
{
    if (!IsFile(path))
        return FALSE;
    HICON icon = NULL;
    UINT extracted = ExtractIconExW(path.c_str(), index, &icon, NULL, 1);
    if (icon != NULL)
        DestroyIcon(icon);
    return extracted != 0 && extracted != UINT_MAX && icon != NULL;
}

void GetAutoPlayFacts(LPCWSTR root, const std::vector<std::wstring> &rootNames, AutoPlayFacts *facts)
{
    *facts = AutoPlayFacts();
    for (size_t i = 0; i < rootNames.size() && facts->file.empty(); i++) {
        if (lstrcmpiW(rootNames[i].c_str(), kAutoPlayFile) == 0)
            facts->file = rootNames[i];
    }
    if (facts->file.empty())
        return;
    std::wstring path = std::wstring(root) + L"\\" + facts->file;
    if (!IsFile(path)) {
        // A folder of that name is no autorun.inf, and no file of that name can stand beside it.
        if (IsFolder(path))
            facts->folderInTheWay = facts->file;
        facts->file.clear();
        return;
    }
    // What Windows reads: the section behind a UTF-8 mark on line 1 is not there.
    facts->markHidesSection = IsAutoPlaySectionHidden(path);
    if (facts->markHidesSection)
        return;
    facts->hasSection = HasSection(path);
    LPCWSTR openKey = L"open";
    facts->open = ReadValue(openKey, path);
    if (facts->open.empty()) {
        openKey = L"shellexecute";
        facts->open = ReadValue(openKey, path);
    }
    facts->icon = ReadValue(L"icon", path);
    // What a reader is pointed at: the line of each key.
    std::wstring text = DescriptionTextFromBytes(ReadFileStart(path.c_str(), 65536));
    facts->sectionLine = ProfileKeyLine(text, kAutoPlaySection, NULL);
    facts->openLine = ProfileKeyLine(text, kAutoPlaySection, openKey);
    facts->iconLine = ProfileKeyLine(text, kAutoPlaySection, L"icon");
    facts->label = ReadValue(L"label", path);
    std::vector<BYTE> bytes = ReadFileStart(path.c_str(), 65536);
    BOOL inUtf8 = FALSE;
    facts->labelInCodePage = IsLabelInCodePage(bytes.data(), bytes.size(), facts->label, &inUtf8) != FALSE;
    facts->labelInUtf8 = inUtf8 != FALSE;

    if (ProgramFromAutoPlayCommand(facts->open.c_str(), &facts->program)) {
        std::wstring program = std::wstring(root) + L"\\" + facts->program;
        facts->programState = !IsFile(program)           ? AUTOPLAY_PROGRAM_MISSING
                              : IsLauncher(root, program) ? AUTOPLAY_PROGRAM_LAUNCHER
                                                          : AUTOPLAY_PROGRAM_OTHER;
    }
    if (IconFromAutoPlayValue(facts->icon.c_str(), &facts->iconFile, &facts->iconIndex))
        facts->iconResolves = ExtractsIcon(std::wstring(root) + L"\\" + facts->iconFile, facts->iconIndex);
}
