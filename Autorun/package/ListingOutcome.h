// What the dialog makes of the language folders as they are listed: the
// language it preselects and the folder whose title becomes its caption.
#ifndef AUTORUN_LISTING_OUTCOME_H
#define AUTORUN_LISTING_OUTCOME_H

#include <windows.h>

#include "package/PackagePaths.h"

struct ListingOutcome {
    int systemCode;                 // the running system's language
    int preselection;               // the code the list selects when an item has it
    WCHAR captionFolder[MAX_PATH];  // the folder listed last; empty while none is
};

// The outcome before any folder is listed, on a system of `systemCode`:
// English preselected, no caption folder.
void InitListingOutcome(int systemCode, ListingOutcome *outcome);

// Adds the folder listed next: the system's language is preselected once a
// folder of it is listed, and the caption is the title of the folder listed last.
void UpdateListingOutcome(LPCWSTR folderName, int code, ListingOutcome *outcome);

// The installer an item of `code` starts: the catalogue's folder of the code
// (not the folder listed) below the platform folder of `platformClass`.
// Returns FALSE, writing the empty text, for PLATFORM_CLASS_NONE or an empty root.
BOOL FormatItemInstallerPath(LPCWSTR root, int code, PlatformClass platformClass, WCHAR out[PATH_BUFFER_SIZE]);

#endif
