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

// Adds one list item per folder below the platform folder, sets the caption to
// the model title of the last folder found, and preselects the system language
// (English when the package does not offer it).
void FillLanguageList(HWND dialog);

// Starts "Install.exe" of the selected language from the running platform's
// folder; does nothing on the 9x family or without a package root.
void LaunchInstaller(HWND dialog);

#endif
