// The names the launcher's list shows for the catalogue's languages, read from
// a Setup.exe's own resources.
#ifndef SETUPCHECK_DISPLAY_NAMES_H
#define SETUPCHECK_DISPLAY_NAMES_H

#include <windows.h>

#include <string>

enum { CATALOGUE_SIZE = 27 };

struct DisplayNames {
    bool loaded;                         // false: no launcher found, folder names stand in
    std::wstring launcher;               // the Setup.exe they were read from
    std::wstring english[CATALOGUE_SIZE];  // in English (United States), index 0 is code 151
    std::wstring shown[CATALOGUE_SIZE];    // in the user-interface language Windows picks
};

// Reads the names from the launcher at `launcherPath`, or fills in the folder
// names when it cannot be loaded.
void GetDisplayNames(LPCWSTR launcherPath, DisplayNames *names);

// The English name of the catalogue language `code`.
const std::wstring &EnglishName(const DisplayNames &names, int code);

#endif
