#include "package/LanguageDiscovery.h"

#include "catalogue/LanguageCatalogue.h"
#include "dialog/LanguageList.h"
#include "package/PackagePaths.h"
#include "package/PlatformClass.h"
#include "res/resource.h"

BOOL IsLanguageFolderEntry(DWORD attributes, LPCWSTR name)
{
    // Hidden, system and read-only folders count like any other.
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
        return FALSE;
    return lstrcmpW(name, L".") != 0 && lstrcmpW(name, L"..") != 0;
}

void FillLanguageList(HWND dialog)
{
    int platformClass = GetPlatformClass();
    int systemCode = LanguageCodeFromSystem();
    int preselection = LANGUAGE_CODE_ENGLISH;

    WCHAR root[PATH_BUFFER_SIZE];
    GetModuleDirectory(root);

    WCHAR pattern[PATH_BUFFER_SIZE];
    if (FormatSearchPattern(pattern, root, platformClass)) {
        WIN32_FIND_DATAW entry;
        HANDLE listing = FindFirstFileW(pattern, &entry);
        if (listing != INVALID_HANDLE_VALUE) {
            do {
                if (!IsLanguageFolderEntry(entry.dwFileAttributes, entry.cFileName))
                    continue;
                int code = LanguageCodeFromFolderName(entry.cFileName);
                if (code == systemCode)
                    preselection = systemCode;
                AddLanguageItem(dialog, IDC_LANGUAGE_LIST, GetModuleHandleW(NULL), code);

                WCHAR descriptionPath[PATH_BUFFER_SIZE];
                FormatDescriptionPath(descriptionPath, root, entry.cFileName);
                WCHAR title[PATH_BUFFER_SIZE];
                GetPrivateProfileStringW(L"MODELINFO", L"MODELTITLE", L"", title, PATH_BUFFER_SIZE, descriptionPath);
                SetWindowTextW(dialog, title);
            } while (FindNextFileW(listing, &entry));
            FindClose(listing);
        }
    }

    SelectItemByData(dialog, IDC_LANGUAGE_LIST, preselection);
}
