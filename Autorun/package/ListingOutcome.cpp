#include "package/ListingOutcome.h"

#include "catalogue/LanguageCatalogue.h"

void InitListingOutcome(int systemCode, ListingOutcome *outcome)
{
    outcome->systemCode = systemCode;
    outcome->preselection = LANGUAGE_CODE_ENGLISH;
    outcome->captionFolder[0] = L'\0';
}

void UpdateListingOutcome(LPCWSTR folderName, int code, ListingOutcome *outcome)
{
    if (code == outcome->systemCode)
        outcome->preselection = code;
    lstrcpynW(outcome->captionFolder, folderName, MAX_PATH);
}

BOOL FormatItemInstallerPath(LPCWSTR root, int code, PlatformClass platformClass, WCHAR out[PATH_BUFFER_SIZE])
{
    WCHAR folderName[LANGUAGE_FOLDER_NAME_SIZE];
    FolderNameFromLanguageCode(code, folderName);
    return FormatInstallerPath(root, folderName, platformClass, out);
}
