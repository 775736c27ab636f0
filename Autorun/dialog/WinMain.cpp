// Program entry of the driver setup launcher.
#include <windows.h>
#include <commctrl.h>

#include "dialog/SetupDialog.h"
#include "res/resource.h"

#ifndef LOAD_LIBRARY_SEARCH_SYSTEM32
#define LOAD_LIBRARY_SEARCH_SYSTEM32 0x00000800
#endif

typedef BOOL(WINAPI *SetDefaultDllDirectoriesProc)(DWORD);

// The launcher runs elevated from folders others can write (downloads, shares):
// DLLs loaded by name after start-up must come from the system folder, never
// from the package. Looked up at run time, as systems before Windows 8 (without
// KB2533623) lack the call and must still start the launcher.
static void RestrictDllSearchPath(void)
{
    FARPROC proc = GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "SetDefaultDllDirectories");
    if (proc != NULL)
        reinterpret_cast<SetDefaultDllDirectoriesProc>(reinterpret_cast<void(WINAPI *)(void)>(proc))(
            LOAD_LIBRARY_SEARCH_SYSTEM32);
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    RestrictDllSearchPath();
    InitCommonControls();
    DialogBoxParamW(instance, MAKEINTRESOURCEW(IDD_SETUP_DIALOG), NULL, SetupDialogProc, 0);
    // Failures are never reported: the exit code is 0 on every path.
    return 0;
}
