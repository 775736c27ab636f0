// The demo package's Install.exe: says which language folder and platform
// folder it was started from, so that the demo shows what OK chose.
#include <windows.h>

// Copies the name of the folder that holds `path` (before its last separator
// `end`) into `name`, and returns where that folder's name begins.
static int FolderNameBefore(LPCWSTR path, int end, LPWSTR name, int size)
{
    int start = end;
    while (start > 0 && path[start - 1] != L'\\' && path[start - 1] != L'/')
        start--;
    lstrcpynW(name, path + start, (end - start + 1 < size) ? end - start + 1 : size);
    return start > 0 ? start - 1 : 0;
}

static int LastSeparator(LPCWSTR path)
{
    int last = 0;
    for (int i = 0; path[i] != L'\0'; i++) {
        if (path[i] == L'\\' || path[i] == L'/')
            last = i;
    }
    return last;
}

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    WCHAR path[MAX_PATH];
    DWORD length = GetModuleFileNameW(NULL, path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        path[0] = L'\0';

    WCHAR language[MAX_PATH];
    WCHAR platform[MAX_PATH];
    int languageEnd = LastSeparator(path);
    int platformEnd = FolderNameBefore(path, languageEnd, language, MAX_PATH);
    FolderNameBefore(path, platformEnd, platform, MAX_PATH);
    path[languageEnd] = L'\0';

    WCHAR text[1024];
    wsprintfW(text, L"Installer for %s (%s)\n\nStarted from:\n%s", language, platform, path);
    MessageBoxW(NULL, text, L"Driver installer", MB_OK | MB_ICONINFORMATION);
    return 0;
}
