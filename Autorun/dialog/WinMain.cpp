// Program entry of the driver setup launcher.
#include <windows.h>
#include <commctrl.h>

#include "dialog/SetupDialog.h"
#include "res/resource.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    InitCommonControls();
    DialogBoxParamW(instance, MAKEINTRESOURCEW(IDD_SETUP_DIALOG), NULL, SetupDialogProc, 0);
    // Failures are never reported: the exit code is 0 on every path.
    return 0;
}
