// Lists the language folders the package offers for the running platform.
#ifndef AUTORUN_LANGUAGE_DISCOVERY_H
#define AUTORUN_LANGUAGE_DISCOVERY_H

#include <windows.h>

// Adds one list item per folder below the platform folder, sets the caption to
// the model title of the last folder found, and preselects the system language
// (English when the package does not offer it).
void FillLanguageList(HWND dialog);

// Whether a listing entry is a language folder: a folder other than "." and "..".
BOOL IsLanguageFolderEntry(DWORD attributes, LPCWSTR name);

#endif
