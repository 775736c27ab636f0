/*
 * Turns a dialog of another process into JSON text and makes a pick in its combo box.
 * DescribeDialog gathers rectangles, focus, combo items and child controls, then joins them into
 * one string. Control contents are read with messages sent through SendAcross and
 * GetWindowTextAcross, while geometry, styles and focus come from direct window queries.
 * SelectItemLikeUser changes the same combo that DescribeDialog reports, so a description taken
 * before a pick doesn't show it.
 */
#include "DialogReading.h"

#include "JsonText.h"
#include "ProbeWindows.h"
#include "res/resource.h"

std::wstring JsonRect(const RECT &rect)
{
    return L"[" + JsonNumber(rect.left) + L"," + JsonNumber(rect.top) + L"," + JsonNumber(rect.right) + L"," +
           JsonNumber(rect.bottom) + L"]";
}

// An unanswered CB_GETCOUNT gives CB_ERR (-1), so the loop doesn't run and the result is "[]".
static std::wstring DescribeComboItems(HWND combo)
{
    std::wstring out = L"[";
    LRESULT count = SendAcross(combo, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; i++) {
        LRESULT length = SendAcross(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0);
        // CB_GETLBTEXTLEN leaves out the terminator: length 5 needs 6 characters. The zero fill
        // keeps the text terminated, and empty when the length is 0 or CB_ERR.
        std::vector<WCHAR> text(length > 0 ? length + 1 : 1, L'\0');
        if (length > 0)
            SendAcross(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text.data()));
        LRESULT data = SendAcross(combo, CB_GETITEMDATA, static_cast<WPARAM>(i), 0);
        AppendJsonValue(&out, L"{\"text\":" + JsonString(text.data()) + L",\"data\":" +
                               JsonNumber(static_cast<int>(data)) + L"}");
    }
    return out + L"]";
}

// A focused control may itself have id 0; only `focus` being non-NULL tells that from no focus.
int GetFocusedControlId(DWORD threadId, HWND *focus)
{
    GUITHREADINFO info = {};
    // GetGUIThreadInfo fails unless cbSize is set first.
    info.cbSize = sizeof(info);
    *focus = NULL;
    if (!GetGUIThreadInfo(threadId, &info) || info.hwndFocus == NULL)
        return 0;
    *focus = info.hwndFocus;
    return static_cast<int>(GetWindowLongW(info.hwndFocus, GWL_ID));
}

static BOOL CALLBACK AppendChildDescription(HWND child, LPARAM context)
{
    std::wstring *out = reinterpret_cast<std::wstring *>(context);
    RECT rect;
    GetWindowRect(child, &rect);
    AppendJsonValue(out, L"{\"id\":" + JsonNumber(static_cast<int>(GetWindowLongW(child, GWL_ID))) +
                          L",\"class\":" + JsonString(GetClassText(child)) +
                          L",\"text\":" + JsonString(GetWindowTextAcross(child)) +
                          L",\"style\":" + JsonNumber(static_cast<DWORD>(GetWindowLongW(child, GWL_STYLE))) +
                          L",\"exstyle\":" + JsonNumber(static_cast<DWORD>(GetWindowLongW(child, GWL_EXSTYLE))) +
                          L",\"rect\":" + JsonRect(rect) + L"}");
    // TRUE keeps the enumeration going; FALSE would end it at this child.
    return TRUE;
}

static SIZE GetScreenSize(void)
{
    // An information context is enough to query the size in pixels; having been created, it is
    // freed with DeleteDC, not ReleaseDC.
    HDC screen = CreateICW(L"DISPLAY", NULL, NULL, NULL);
    SIZE size = {GetDeviceCaps(screen, HORZRES), GetDeviceCaps(screen, VERTRES)};
    DeleteDC(screen);
    return size;
}

std::wstring DescribeDialog(HWND dialog)
{
    RECT window;
    GetWindowRect(dialog, &window);
    WINDOWINFO info = {};
    info.cbSize = sizeof(info);
    // rcClient is in screen coordinates, unlike GetClientRect's result, so it compares directly
    // with the window rectangle.
    GetWindowInfo(dialog, &info);
    HWND combo = GetDlgItem(dialog, IDC_LANGUAGE_LIST);
    HWND focus;
    int focusId = GetFocusedControlId(GetWindowThreadProcessId(dialog, NULL), &focus);
    SIZE screen = GetScreenSize();
    std::wstring children = L"[";
    // Also visits children of children, and returns only when done, so passing the local string's
    // address is sound.
    EnumChildWindows(dialog, AppendChildDescription, reinterpret_cast<LPARAM>(&children));
    children += L"]";

    return L"\"caption\":" + JsonString(GetWindowTextAcross(dialog)) +
           L",\"items\":" + DescribeComboItems(combo) +
           L",\"selection\":" + JsonNumber(static_cast<int>(SendAcross(combo, CB_GETCURSEL, 0, 0))) +
           L",\"prompt\":" + JsonString(GetWindowTextAcross(GetDlgItem(dialog, IDC_LANGUAGE_PROMPT))) +
           L",\"ok\":" + JsonString(GetWindowTextAcross(GetDlgItem(dialog, IDOK))) +
           L",\"cancel\":" + JsonString(GetWindowTextAcross(GetDlgItem(dialog, IDCANCEL))) +
           L",\"window_rect\":" + JsonRect(window) +
           L",\"client_rect\":" + JsonRect(info.rcClient) +
           L",\"screen\":[" + JsonNumber(screen.cx) + L"," + JsonNumber(screen.cy) + L"]" +
           L",\"style\":" + JsonNumber(static_cast<DWORD>(GetWindowLongW(dialog, GWL_STYLE))) +
           L",\"exstyle\":" + JsonNumber(static_cast<DWORD>(GetWindowLongW(dialog, GWL_EXSTYLE))) +
           L",\"focus\":" + JsonNumber(focusId) +
           L",\"controls\":" + children;
}

int SelectItemLikeUser(HWND dialog, int code)
{
    HWND combo = GetDlgItem(dialog, IDC_LANGUAGE_LIST);
    LRESULT count = SendAcross(combo, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; i++) {
        // With item data 0, 9, 12 and code 12, index 2 is selected. Without a match the selection
        // stays as it was.
        if (static_cast<int>(SendAcross(combo, CB_GETITEMDATA, static_cast<WPARAM>(i), 0)) != code)
            continue;
        SendAcross(combo, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
        // CB_SETCURSEL sends no CBN_SELCHANGE itself, so it is sent here, after the selection a
        // handler may read has changed.
        SendAcross(dialog, WM_COMMAND, MAKEWPARAM(IDC_LANGUAGE_LIST, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
        break;
    }
    // Asked afresh, since the dialog's handler may have moved the selection; -1 means none or no
    // answer.
    return static_cast<int>(SendAcross(combo, CB_GETCURSEL, 0, 0));
}
