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

void EnumLanguageFolders(LPCWSTR root, int platformClass, LANGUAGEFOLDERPROC proc, LPARAM param)
{
    WCHAR pattern[PATH_BUFFER_SIZE];
    if (!FormatSearchPattern(pattern, root, platformClass))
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

void GetModelTitle(LPCWSTR root, LPCWSTR folderName, LPWSTR title)
{
    WCHAR descriptionPath[PATH_BUFFER_SIZE];
    FormatDescriptionPath(descriptionPath, root, folderName);
    GetPrivateProfileStringW(L"MODELINFO", L"MODELTITLE", L"", title, PATH_BUFFER_SIZE, descriptionPath);
}

// What the listing hands to the dialog while the list is filled.
struct FillState {
    HWND dialog;
    int systemCode;
    int preselection;
    WCHAR lastFolderName[MAX_PATH];  // empty until a folder is listed
};

static void CALLBACK AddListedLanguage(LPCWSTR folderName, int code, LPARAM param)
{
    FillState *state = reinterpret_cast<FillState *>(param);
    if (code == state->systemCode)
        state->preselection = state->systemCode;
    AddLanguageItem(state->dialog, IDC_LANGUAGE_LIST, GetModuleHandleW(NULL), code);
    lstrcpynW(state->lastFolderName, folderName, MAX_PATH);
}

void FillLanguageList(HWND dialog)
{
    int platformClass = GetPlatformClass();
    WCHAR root[PATH_BUFFER_SIZE];
    FillState state = {dialog, LanguageCodeFromSystem(), LANGUAGE_CODE_ENGLISH, L""};
    GetModuleDirectory(root);

    EnumLanguageFolders(root, platformClass, AddListedLanguage, reinterpret_cast<LPARAM>(&state));
    SelectItemByData(dialog, IDC_LANGUAGE_LIST, state.preselection);

    // Only the last listed folder's title stays in the caption, so only its
    // description file is read: on a disc or a share every open costs a seek.
    if (state.lastFolderName[0] != L'\0') {
        WCHAR title[PATH_BUFFER_SIZE];
        GetModelTitle(root, state.lastFolderName, title);
        SetWindowTextW(dialog, title);
    }
}
