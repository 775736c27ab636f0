#include "dialog/SetupDialog.h"

#include "dialog/LanguageList.h"
#include "package/PackagePaths.h"
#include "res/resource.h"

int CenteredOrigin(int start, int extent, int size)
{
    return start + (extent - size) / 2;
}

void CenterWindow(HWND window)
{
    RECT rect;
    GetWindowRect(window, &rect);
    int width = rect.right - rect.left;
    int height = rect.bottom - rect.top;

    int x, y;
    HWND parent = GetParent(window);
    if (parent != NULL) {
        RECT outer;
        GetWindowRect(parent, &outer);
        x = CenteredOrigin(outer.left, outer.right - outer.left, width);
        y = CenteredOrigin(outer.top, outer.bottom - outer.top, height);
    } else {
        HDC screen = CreateICW(L"DISPLAY", NULL, NULL, NULL);
        if (screen == NULL)
            return;  // no screen size to centre on: leave the window where it is
        x = CenteredOrigin(0, GetDeviceCaps(screen, HORZRES), width);
        y = CenteredOrigin(0, GetDeviceCaps(screen, VERTRES), height);
        DeleteDC(screen);
    }
    MoveWindow(window, x, y, width, height, TRUE);
}

void SetTextFromResource(HWND dialog, int control, HMODULE module, UINT id)
{
    WCHAR text[PATH_BUFFER_SIZE];
    text[0] = L'\0';
    LoadStringW(module, id, text, PATH_BUFFER_SIZE);
    SetDlgItemTextW(dialog, control, text);
}

void OnInitDialog(HWND dialog)
{
    CenterWindow(dialog);
    FillLanguageList(dialog);
    SetTextFromResource(dialog, IDC_LANGUAGE_PROMPT, GetModuleHandleW(NULL), IDS_SELECT_LANGUAGE);
    SetTextFromResource(dialog, IDOK, GetModuleHandleW(NULL), IDS_OK);
    SetTextFromResource(dialog, IDCANCEL, GetModuleHandleW(NULL), IDS_CANCEL);
}

INT_PTR CALLBACK SetupDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG:
        OnInitDialog(dialog);
        return FALSE;  // no focus is asked for or set
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK:
            LaunchInstaller(dialog);
            EndDialog(dialog, 0);
            return TRUE;
        case IDCANCEL:
            EndDialog(dialog, 0);
            return TRUE;
        }
        return FALSE;
    }
    return FALSE;
}
