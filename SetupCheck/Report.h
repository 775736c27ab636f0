// The checker's report: what the launcher will offer and start on each
// platform, and the findings, as text for a person or as JSON.
#ifndef SETUPCHECK_REPORT_H
#define SETUPCHECK_REPORT_H

#include <windows.h>

#include <string>
#include <vector>

#include "Findings.h"
#include "MediumOrder.h"
#include "PackageFacts.h"

enum { CATALOGUE_SIZE = 27 };

// The display names the launcher shows, read from a Setup.exe's own resources.
struct DisplayNames {
    bool loaded;                         // false: no launcher found, folder names stand in
    std::wstring launcher;               // the Setup.exe they were read from
    std::wstring english[CATALOGUE_SIZE];  // in English (United States), index 0 is code 151
    std::wstring shown[CATALOGUE_SIZE];    // in the user-interface language Windows picks
};

// Reads the names from the launcher at `launcherPath`, or fills in the folder
// names when it cannot be loaded.
void GetDisplayNames(LPCWSTR launcherPath, DisplayNames *names);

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

// The root's Setup.exe as one JSON object (its names, version and signer),
// or null without one; the JSON report and the SARIF log both carry it.
std::wstring JsonLauncherIdentity(const PackageFacts &facts);

std::wstring FormatTextReport(const PackageFacts &facts, const std::vector<Finding> &findings,
                              const DisplayNames &names);
std::wstring FormatJsonReport(const PackageFacts &facts, const std::vector<Finding> &findings,
                              const DisplayNames &names);

#endif
