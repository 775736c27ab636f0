#include "package/LanguageDiscovery.h"

#include "catalogue/LanguageCatalogue.h"

BOOL IsLanguageFolderEntry(DWORD attributes, LPCWSTR name)
{
    // Hidden, system and read-only folders count like any other.
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
        return FALSE;
    return lstrcmpW(name, L".") != 0 && lstrcmpW(name, L"..") != 0;
}

void EnumLanguageFolders(LPCWSTR root, PlatformClass platformClass, LANGUAGEFOLDERPROC proc, LPARAM param)
{
    WCHAR pattern[PATH_BUFFER_SIZE];
    if (!FormatSearchPattern(root, platformClass, pattern))
        return;

    WIN32_FIND_DATAW entry;
    HANDLE listing = FindFirstFileW(pattern, &entry);
    if (listing == INVALID_HANDLE_VALUE)
        return;
    // The listing ends at its end and on any error alike.
    do {
        if (IsLanguageFolderEntry(entry.dwFileAttributes, entry.cFileName))
            proc(entry.cFileName, LanguageCodeFromFolderName(entry.cFileName), param);
    } while (FindNextFileW(listing, &entry));
    FindClose(listing);
}

void GetModelTitle(LPCWSTR root, LPCWSTR folderName, WCHAR title[PATH_BUFFER_SIZE])
{
    WCHAR descriptionPath[PATH_BUFFER_SIZE];
    FormatDescriptionPath(root, folderName, descriptionPath);
    GetPrivateProfileStringW(L"MODELINFO", L"MODELTITLE", L"", title, PATH_BUFFER_SIZE, descriptionPath);
}
