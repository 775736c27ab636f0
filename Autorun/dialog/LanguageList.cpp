#include "dialog/LanguageList.h"

#include "package/PackagePaths.h"

void AddLanguageItem(HWND dialog, int control, HMODULE module, int code)
{
    WCHAR name[PATH_BUFFER_SIZE];
    // An id the resource language leaves without text loads as the empty text.
    name[0] = L'\0';
    LoadStringW(module, static_cast<UINT>(code), name, PATH_BUFFER_SIZE);
    LRESULT index = SendDlgItemMessageW(dialog, control, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
    if (index < 0)
        return;  // refused: the language is simply not offered
    SendDlgItemMessageW(dialog, control, CB_SETITEMDATA, static_cast<WPARAM>(index), static_cast<LPARAM>(code));
}

void SelectItemByData(HWND dialog, int control, int value)
{
    LRESULT count = SendDlgItemMessageW(dialog, control, CB_GETCOUNT, 0, 0);
    SendDlgItemMessageW(dialog, control, CB_SETCURSEL, 0, 0);
    for (LRESULT i = 0; i < count; i++) {
        LRESULT data = SendDlgItemMessageW(dialog, control, CB_GETITEMDATA, static_cast<WPARAM>(i), 0);
        if (static_cast<int>(data) == value) {
            SendDlgItemMessageW(dialog, control, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
            return;
        }
    }
}

int GetSelectedItemData(HWND dialog, int control)
{
    LRESULT index = SendDlgItemMessageW(dialog, control, CB_GETCURSEL, 0, 0);
    if (index < 0)
        return -1;
    return static_cast<int>(SendDlgItemMessageW(dialog, control, CB_GETITEMDATA, static_cast<WPARAM>(index), 0));
}
