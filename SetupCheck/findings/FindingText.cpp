#include "FindingText.h"

#include "WindowsReading.h"
#include "catalogue/LanguageCatalogue.h"

const WCHAR kLauncherName[] = L"Setup.exe";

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

std::wstring UsersOf(int platformClass)
{
    return L"users of " + std::wstring(WindowsOfPlatformClass(platformClass));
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
