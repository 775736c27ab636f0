/*
 * Builds a full path in the system folder and loads the DLL from there.
 */
#include "SystemLibrary.h"

OwnedModule LoadSystemLibrary(LPCWSTR name)
{
    WCHAR path[MAX_PATH];
    UINT length = GetSystemDirectoryW(path, MAX_PATH);
    size_t nameLength = lstrlenW(name);
    // The sum leaves out the terminator, so `>=` keeps lstrcpyW inside `path`.
    if (length == 0 || nameLength == 0 || length + 1 + nameLength >= MAX_PATH || wcspbrk(name, L"\\/:") != NULL)
        return OwnedModule();
    path[length] = L'\\';
    lstrcpyW(path + length + 1, name);
    return OwnedModule(LoadLibraryExW(path, NULL, LOAD_WITH_ALTERED_SEARCH_PATH));
}
