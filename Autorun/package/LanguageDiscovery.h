// Lists the language folders the package offers for the running platform.
#ifndef AUTORUN_LANGUAGE_DISCOVERY_H
#define AUTORUN_LANGUAGE_DISCOVERY_H

#include <windows.h>

// Called once per language folder, in the order the file system lists them:
// `folderName` exactly as listed, `code` what the catalogue makes of it.
typedef void(CALLBACK *LANGUAGEFOLDERPROC)(LPCWSTR folderName, int code, LPARAM param);

// Lists the folders directly below the platform folder of `platformClass` and
// hands each language folder to `proc`. Returns ERROR_SUCCESS when the listing
// ran to its end, ERROR_NOT_SUPPORTED when there is no platform folder to list
// (class 0, empty root), or the error that stopped the listing; the folders
// handed over before an error stand.
DWORD EnumLanguageFolders(LPCWSTR root, int platformClass, LANGUAGEFOLDERPROC proc, LPARAM param);

// The model title of a language folder as listed (PATH_BUFFER_SIZE); the empty
// text when the description file, its section or its key is missing.
void GetModelTitle(LPCWSTR root, LPCWSTR folderName, LPWSTR title);

// Adds one list item per folder below the platform folder, sets the caption to
// the model title of the last folder found, and preselects the system language
// (English when the package does not offer it).
void FillLanguageList(HWND dialog);

// Whether a listing entry is a language folder: a folder other than "." and "..".
BOOL IsLanguageFolderEntry(DWORD attributes, LPCWSTR name);

#endif
