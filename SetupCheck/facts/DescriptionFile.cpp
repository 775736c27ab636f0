#include "DescriptionFile.h"

#include "NameRules.h"

static std::wstring Trimmed(const std::wstring &text)
{
    size_t first = text.find_first_not_of(L" \t");
    if (first == std::wstring::npos)
        return L"";
    return text.substr(first, text.find_last_not_of(L" \t") - first + 1);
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
