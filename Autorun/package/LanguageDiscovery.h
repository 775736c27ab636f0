// Lists the language folders the package offers for the running platform.
#ifndef AUTORUN_LANGUAGE_DISCOVERY_H
#define AUTORUN_LANGUAGE_DISCOVERY_H

#include <windows.h>

#include "package/PackagePaths.h"

// Called once per language folder, in the order the file system lists them:
// `folderName` exactly as listed, `code` what the catalogue makes of it.
typedef void(CALLBACK *LANGUAGEFOLDERPROC)(LPCWSTR folderName, int code, LPARAM param);

// Lists the folders directly below the platform folder of `platformClass` and
// hands each language folder to `proc`. Nothing is listed for
// PLATFORM_CLASS_NONE or an empty root; a listing that fails part-way ends
// there, as at its end.
void EnumLanguageFolders(LPCWSTR root, PlatformClass platformClass, LANGUAGEFOLDERPROC proc, LPARAM param);

// The model title of a language folder as listed; the empty text when the
// description file, its section or its key is missing.
void GetModelTitle(LPCWSTR root, LPCWSTR folderName, WCHAR title[PATH_BUFFER_SIZE]);

// Whether a listing entry is a language folder: a folder other than "." and "..".
BOOL IsLanguageFolderEntry(DWORD attributes, LPCWSTR name);

#endif
