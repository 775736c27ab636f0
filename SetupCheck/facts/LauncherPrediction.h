// What the launcher's dialog will show for a platform's items: the item it
// preselects and the caption, on each kind of medium, by the launcher's own
// rules over the listing (package/ListingOutcome).
#ifndef SETUPCHECK_LAUNCHER_PREDICTION_H
#define SETUPCHECK_LAUNCHER_PREDICTION_H

#include <windows.h>

#include <string>

#include "DisplayNames.h"
#include "MediumOrder.h"
#include "PackageFacts.h"

// The code of the item the list preselects on a system whose language has
// `systemCode`; -1 when the list is empty.
int PreselectedCode(const PlatformFacts &platform, int systemCode, const DisplayNames &names);

// The caption the dialog ends up with; FALSE when no item is listed and the
// template's text stays.
BOOL PredictCaption(const PlatformFacts &platform, std::wstring *caption);

// The caption the launcher shows on the system the checker runs on: this
// system's own listing order and reading of the titles (under Wine, Wine's);
// FALSE when no item is listed.
BOOL PredictCaptionHere(const PlatformFacts &platform, std::wstring *caption);

// The caption on a medium that lists its folders in `order` (MediumOrder),
// and the folder it is the title of; FALSE when no item is listed.
BOOL PredictMediumCaption(const PlatformFacts &platform, MediumOrder order, std::wstring *caption, std::wstring *folder);

#endif
