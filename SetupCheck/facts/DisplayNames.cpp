#include "DisplayNames.h"

#include "OwnedHandle.h"
#include "catalogue/LanguageCatalogue.h"
#include "package/PackagePaths.h"

// String `id` of `module` in exactly `language`, or the empty text.
static std::wstring LoadStringInLanguage(HMODULE module, UINT id, WORD language)
{
    // Strings live in blocks of 16; each entry is a length and that many characters.
    HRSRC block = FindResourceExW(module, RT_STRING, MAKEINTRESOURCEW(id / 16 + 1), language);
    if (block == NULL)
        return L"";
    HGLOBAL loaded = LoadResource(module, block);
    const WCHAR *data = loaded ? static_cast<const WCHAR *>(LockResource(loaded)) : NULL;
    DWORD size = SizeofResource(module, block) / sizeof(WCHAR);
    if (data == NULL)
        return L"";
    DWORD at = 0;
    for (UINT i = 0; i < id % 16; i++) {
        if (at >= size)
            return L"";
        at += 1 + data[at];
    }
    if (at >= size || at + 1 + data[at] > size)
        return L"";
    return std::wstring(data + at + 1, data[at]);
}

void GetDisplayNames(LPCWSTR launcherPath, DisplayNames *names)
{
    names->launcher = launcherPath;
    // As data only: nothing of the file runs.
    OwnedModule library(LoadLibraryExW(launcherPath, NULL, LOAD_LIBRARY_AS_DATAFILE));
    HMODULE module = library.Get();
    names->loaded = module != NULL && FindResourceExW(module, RT_STRING,
                                                      MAKEINTRESOURCEW(LANGUAGE_CODE_FIRST / 16 + 1),
                                                      MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US)) != NULL;
    for (int i = 0; i < CATALOGUE_SIZE; i++) {
        int code = LANGUAGE_CODE_FIRST + i;
        if (names->loaded) {
            names->english[i] = LoadStringInLanguage(module, code, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US));
            WCHAR shown[PATH_BUFFER_SIZE];
            shown[0] = L'\0';
            LoadStringW(module, code, shown, PATH_BUFFER_SIZE);
            names->shown[i] = shown;
        } else {
            WCHAR folderName[LANGUAGE_FOLDER_NAME_SIZE];
            FolderNameFromLanguageCode(code, folderName);
            names->english[i] = folderName;
            names->shown[i] = folderName;
        }
    }
}

const std::wstring &EnglishName(const DisplayNames &names, int code)
{
    return names.english[code - LANGUAGE_CODE_FIRST];
}
