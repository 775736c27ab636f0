// Rules over a single name in a package: what a Windows medium cannot hold,
// what a tool left, and the catalogue or platform folder a name that is
// neither probably meant.
#ifndef SETUPCHECK_NAME_RULES_H
#define SETUPCHECK_NAME_RULES_H

#include <windows.h>

#include <string>
#include <vector>

#include "package/PlatformClass.h"

// The catalogue names a folder name that counts as English probably meant:
// its code when the name differs only in case (`*caseOnly` TRUE), else the
// codes of the names at the fewest edits, at most two; none when no catalogue
// name is that close. Several codes are equally near ones, in code order.
std::vector<int> LanguageCodesFromNearName(LPCWSTR name, BOOL *caseOnly);

// A name one or two edits (letter case ignored) from `wanted` but not
// `wanted` itself in any case.
BOOL IsNearName(const std::wstring &name, LPCWSTR wanted);

// The name of the platform folder of `platformClass`: "WIN32" or "WIN64".
LPCWSTR PlatformFolderName(PlatformClass platformClass);

// The platform class whose folder `name` names, letter case ignored as the
// launcher's look-up ignores it; PLATFORM_CLASS_NONE for every other name.
PlatformClass PlatformClassOfFolderName(LPCWSTR name);

// The platform class a path below the root (backslashes) is about: WIN32 or
// WIN64 below those folders, else PLATFORM_CLASS_NONE.
PlatformClass PlatformClassOfPath(const std::wstring &path);

// The platform class a root folder's name probably meant when it is not
// WIN32 or WIN64 itself ("x64", "AMD64", "Win64 " mean WIN64; "x86", "i386"
// mean WIN32); PLATFORM_CLASS_NONE for every other name.
PlatformClass PlatformClassFromNearName(LPCWSTR name);

// Whether a folder is left by a tool and belongs in no package: a version
// control's (.svn, .git, CVS...) or the one macOS zips add (__MACOSX).
BOOL IsToolFolderName(LPCWSTR name);

// Why a Windows medium cannot hold an entry of this name (a trailing dot or
// blank, a character Windows forbids, a device name), or NULL when it can.
LPCWSTR NameProblemFromName(LPCWSTR name);

#endif
