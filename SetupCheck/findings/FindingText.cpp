/*
 * Builds the pieces of text that the findings' messages are joined from: quoted names, numbers,
 * lists, and the names of folders and users. QuotedNames and PlaceList both join through
 * JoinNames. No function keeps state, and an empty list gives an empty text.
 */
#include "FindingText.h"

#include "WindowsReading.h"
#include "catalogue/LanguageCatalogue.h"

std::wstring Quoted(const std::wstring &text)
{
    return L"\"" + text + L"\"";
}

std::wstring Number(size_t value)
{
    return std::to_wstring(value);
}

std::wstring Hex(unsigned int value)
{
    WCHAR text[16];
    wsprintfW(text, L"0x%04x", value);
    return text;
}

std::wstring FolderNameOf(int code)
{
    WCHAR name[LANGUAGE_FOLDER_NAME_SIZE];
    FolderNameFromLanguageCode(code, name);
    return name;
}

std::wstring UsersOf(PlatformClass platformClass)
{
    return L"users of " + std::wstring(WindowsOfPlatformClass(platformClass));
}

std::wstring JoinNames(const std::vector<std::wstring> &names, LPCWSTR last)
{
    std::wstring out;
    for (size_t i = 0; i < names.size(); i++)
        out += (i == 0 ? L"" : (i + 1 == names.size() ? last : L", ")) + names[i];
    return out;
}

std::wstring QuotedNames(const std::vector<std::wstring> &names, LPCWSTR last)
{
    std::vector<std::wstring> quoted;
    for (const std::wstring &name : names)
        quoted.push_back(Quoted(name));
    return JoinNames(quoted, last);
}

std::wstring PlaceList(const std::vector<std::wstring> &names)
{
    static const size_t kListed = 4;
    // Five names are still listed whole, so the remainder is at least two: six names give "a, b,
    // c, d and 2 more".
    if (names.size() <= kListed + 1)
        return JoinNames(names, L" and ");
    return JoinNames(std::vector<std::wstring>(names.begin(), names.begin() + kListed), L", ") + L" and " +
           std::to_wstring(names.size() - kListed) + L" more";
}
