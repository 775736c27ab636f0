// The checker's report as one JSON object: what the launcher will offer and
// start on each platform, and the findings.
#ifndef SETUPCHECK_JSON_REPORT_H
#define SETUPCHECK_JSON_REPORT_H

#include <string>
#include <vector>

#include "DisplayNames.h"
#include "Findings.h"
#include "PackageFacts.h"

// The root's Setup.exe as one JSON object (its names, version and signer),
// or null without one; the JSON report and the SARIF log both carry it.
std::wstring JsonLauncherIdentity(const PackageFacts &facts);

std::wstring FormatJsonReport(const PackageFacts &facts, const std::vector<Finding> &findings,
                              const DisplayNames &names);

#endif
