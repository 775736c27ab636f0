#include "package/PackagePaths.h"

void DirectoryFromModuleFileName(LPCWSTR path, DWORD length, WCHAR destination[PATH_BUFFER_SIZE])
{
    destination[0] = L'\0';
    // A cut path names a parent of the package; XP does not even terminate it.
    if (length == 0 || length >= MODULE_PATH_SIZE)
        return;

    DWORD start = (length >= 2 && path[1] == L':') ? 2 : 0;
    DWORD end = start;  // one past the last separator, or start when there is none
    for (DWORD i = start; i < length; i++) {
        if (path[i] == L'\\' || path[i] == L'/')
            end = i + 1;
    }

    DWORD n = 0;
    for (; n < end; n++)
        destination[n] = path[n];
    if (n > 0 && destination[n - 1] == L'\\')
        n--;
    destination[n] = L'\0';
}

void GetModuleDirectory(WCHAR destination[PATH_BUFFER_SIZE])
{
    WCHAR path[MODULE_PATH_SIZE];
    DWORD length = GetModuleFileNameW(GetModuleHandleW(NULL), path, MODULE_PATH_SIZE);
    DirectoryFromModuleFileName(path, length, destination);
}

BOOL FormatSearchPattern(LPCWSTR root, PlatformClass platformClass, WCHAR out[PATH_BUFFER_SIZE])
{
    out[0] = L'\0';
    if (root[0] == L'\0')
        return FALSE;
    if (platformClass == PLATFORM_CLASS_WIN32)
        wsprintfW(out, L"%s\\WIN32\\*", root);
    else if (platformClass == PLATFORM_CLASS_WIN64)
        wsprintfW(out, L"%s\\WIN64\\*", root);
    return out[0] != L'\0';
}

void FormatDescriptionPath(LPCWSTR root, LPCWSTR folderName, WCHAR out[PATH_BUFFER_SIZE])
{
    wsprintfW(out, L"%s\\WIN32\\%s\\DRVINFO.INI", root, folderName);
}

BOOL FormatInstallerPath(LPCWSTR root, LPCWSTR folderName, PlatformClass platformClass, WCHAR out[PATH_BUFFER_SIZE])
{
    out[0] = L'\0';
    if (root[0] == L'\0')
        return FALSE;
    if (platformClass == PLATFORM_CLASS_WIN32)
        wsprintfW(out, L"%s\\Win32\\%s\\Install.exe", root, folderName);
    else if (platformClass == PLATFORM_CLASS_WIN64)
        wsprintfW(out, L"%s\\Win64\\%s\\Install.exe", root, folderName);
    return out[0] != L'\0';
}
