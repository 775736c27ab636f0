// The launcher's dialog as a user sees it, read from outside as JSON, and
// a pick made in it as a user makes one.
#ifndef DIALOGPROBE_DIALOG_READING_H
#define DIALOGPROBE_DIALOG_READING_H

#include <windows.h>

#include <string>

// A rectangle as the JSON array [left,top,right,bottom].
std::wstring JsonRect(const RECT &rect);

// The id of the control that has the focus in the thread's windows (0 for
// none), and the control in `focus`.
int GetFocusedControlId(DWORD threadId, HWND *focus);

// Everything the user can see of the dialog, as members of a JSON object.
std::wstring DescribeDialog(HWND dialog);

// Picks the first item carrying `code` the way a user's pick arrives: the
// selection changes and the dialog hears CBN_SELCHANGE. The selection after it.
int SelectItemLikeUser(HWND dialog, int code);

#endif
