// The drop-down list that holds the offered languages and the user's choice.
// Each item's text is a display name and its item data the LanguageCode.
#ifndef AUTORUN_LANGUAGE_LIST_H
#define AUTORUN_LANGUAGE_LIST_H

#include <windows.h>

// Adds the display name of `code` (string resource `code` of `module`) at its
// sorted place, carrying `code` as item data. Duplicates are allowed.
void AddLanguageItem(HWND dialog, int control, HMODULE module, int code);

// Selects the first item, in sorted order, whose data equals `value`, else the
// first item; an empty list is left without a selection.
void SelectItemByData(HWND dialog, int control, int value);

// Item data of the current selection; -1 when nothing is selected.
int GetSelectedItemData(HWND dialog, int control);

#endif
