#include "DescriptionFile.h"

#include <vector>

#include "NameRules.h"
#include "OwnedHandle.h"
#include "WholeFile.h"
#include "WindowsReading.h"
#include "package/LanguageDiscovery.h"

static std::wstring Trimmed(const std::wstring &text)
{
    size_t first = text.find_first_not_of(L" \t");
    if (first == std::wstring::npos)
        return L"";
    return text.substr(first, text.find_last_not_of(L" \t") - first + 1);
}

// One line of a profile file that the profile read looks at: a section header or a key.
struct ProfileLine {
    unsigned number;    // from 1
    std::wstring text;  // trimmed, without its line end; never empty
};

// The text's section headers and keys, as the profile read takes them: blank
// lines and comments left out.
static std::vector<ProfileLine> ProfileLines(const std::wstring &text)
{
    std::vector<ProfileLine> lines;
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
        if (!line.empty() && line[0] != L';')
            lines.push_back(ProfileLine{number, line});
    }
    return lines;
}

// The name of a section header line ("[name]"), trimmed.
static std::wstring SectionName(const std::wstring &line)
{
    size_t close = line.find(L']');
    return Trimmed(line.substr(1, close == std::wstring::npos ? std::wstring::npos : close - 1));
}

void GetDescriptionKeys(const std::wstring &text, DescriptionKeys *keys)
{
    *keys = DescriptionKeys();
    enum { OTHER_SECTION, TITLE_SECTION, LATER_TITLE_SECTION, NEAR_SECTION } section = OTHER_SECTION;
    for (const ProfileLine &profileLine : ProfileLines(text)) {
        const std::wstring &line = profileLine.text;
        unsigned number = profileLine.number;
        if (line[0] == L'[') {
            std::wstring name = SectionName(line);
            section = OTHER_SECTION;
            if (lstrcmpiW(name.c_str(), L"MODELINFO") == 0) {
                section = keys->sectionLine == 0 ? TITLE_SECTION : LATER_TITLE_SECTION;
                if (keys->sectionLine == 0)
                    keys->sectionLine = number;
                else if (keys->secondSectionLine == 0)
                    keys->secondSectionLine = number;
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
        } else if (section == LATER_TITLE_SECTION && lstrcmpiW(key.c_str(), L"MODELTITLE") == 0) {
            if (keys->laterTitleLine == 0)
                keys->laterTitleLine = number;
        } else if (keys->nearKey.empty() && IsNearName(key, L"MODELTITLE")) {
            keys->nearKey = key;
            keys->nearKeyLine = number;
        }
    }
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

BOOL IsProfilePathTooLong(size_t length)
{
    return length >= MAX_PATH;
}

size_t GetStoredTitleLength(LPCWSTR descriptionPath)
{
    static const DWORD kRoom = 32768;
    std::vector<WCHAR> title(kRoom);
    return GetPrivateProfileStringW(L"MODELINFO", L"MODELTITLE", L"", title.data(), kRoom, descriptionPath);
}

// A new temporary file at `path` holding the `size` bytes at `data`.
static BOOL WriteNewTemporaryFile(const std::wstring &path, const void *data, DWORD size)
{
    OwnedFile file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, NULL, CREATE_NEW, FILE_ATTRIBUTE_TEMPORARY, NULL));
    return file.IsValid() && WriteAllBytes(file.Get(), data, size);
}

BOOL ReadTitleFromText(const std::wstring &text, std::wstring *title, size_t *storedLength)
{
    static const WCHAR folderName[] = L"F";
    WCHAR temp[MAX_PATH], unique[MAX_PATH];
    if (GetTempPathW(MAX_PATH, temp) == 0 || GetTempFileNameW(temp, L"chk", 0, unique) == 0)
        return FALSE;
    // A fresh name each time: a profile reader may keep a file it read before.
    std::wstring root = unique;
    DeleteFileW(root.c_str());
    std::wstring platform = root + L"\\WIN32", folder = platform + L"\\" + folderName;
    std::wstring copy = folder + L"\\DRVINFO.INI";
    std::wstring marked = L"\xFEFF" + text;
    BOOL ok = CreateDirectoryW(root.c_str(), NULL) && CreateDirectoryW(platform.c_str(), NULL) &&
              CreateDirectoryW(folder.c_str(), NULL) &&
              WriteNewTemporaryFile(copy, marked.data(), static_cast<DWORD>(marked.size() * sizeof(WCHAR)));
    if (ok) {
        WCHAR read[PATH_BUFFER_SIZE];
        GetModelTitle(root.c_str(), folderName, read);
        *title = read;
        *storedLength = GetStoredTitleLength(copy.c_str());
    }
    DeleteFileW(copy.c_str());
    RemoveDirectoryW(folder.c_str());
    RemoveDirectoryW(platform.c_str());
    RemoveDirectoryW(root.c_str());
    return ok;
}

unsigned ProfileKeyLine(const std::wstring &text, LPCWSTR section, LPCWSTR key)
{
    bool inSection = false;
    for (const ProfileLine &line : ProfileLines(text)) {
        if (line.text[0] == L'[') {
            inSection = lstrcmpiW(SectionName(line.text).c_str(), section) == 0;
            if (inSection && key == NULL)
                return line.number;
            continue;
        }
        size_t equals = line.text.find(L'=');
        if (inSection && key != NULL && equals != std::wstring::npos &&
            lstrcmpiW(Trimmed(line.text.substr(0, equals)).c_str(), key) == 0)
            return line.number;
    }
    return 0;
}

std::wstring DescriptionTextFromBytes(const std::vector<BYTE> &bytes)
{
    if (bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE)
        return std::wstring(reinterpret_cast<const WCHAR *>(bytes.data() + 2), (bytes.size() - 2) / sizeof(WCHAR));
    return WindowsProfileTextFromBytes(bytes.data(), bytes.size());
}
