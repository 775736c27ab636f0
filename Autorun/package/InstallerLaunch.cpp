#include "package/InstallerLaunch.h"

#include "catalogue/LanguageCatalogue.h"
#include "dialog/LanguageList.h"
#include "package/PackagePaths.h"
#include "package/PlatformClass.h"
#include "res/resource.h"

void LaunchInstaller(HWND dialog)
{
    int platformClass = GetPlatformClass();
    WCHAR root[PATH_BUFFER_SIZE];
    GetModuleDirectory(root);
    int code = GetSelectedItemData(dialog, IDC_LANGUAGE_LIST);

    WCHAR folderName[LANGUAGE_FOLDER_NAME_SIZE];
    FolderNameFromLanguageCode(code, folderName);

    WCHAR path[PATH_BUFFER_SIZE];
    if (FormatInstallerPath(path, root, folderName, platformClass))
        RunProgram(path);
}

void FormatCommandLine(LPWSTR out, LPCWSTR path)
{
    wsprintfW(out, L"\"%s\"", path);
}

int RunProgram(LPCWSTR path)
{
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};

    // CreateProcessW may write into the command line, so it lives in our buffer.
    WCHAR commandLine[PATH_BUFFER_SIZE];
    FormatCommandLine(commandLine, path);
    if (!CreateProcessW(NULL, commandLine, NULL, NULL, FALSE, 0, NULL, NULL, &startup, &process))
        return 0;
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    return 1;
}
