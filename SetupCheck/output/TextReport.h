// The checker's report as text for a person: what the launcher will offer and
// start on each platform, the captions and preselection, and the findings.
#ifndef SETUPCHECK_TEXT_REPORT_H
#define SETUPCHECK_TEXT_REPORT_H

#include <string>
#include <vector>

#include "DisplayNames.h"
#include "Findings.h"
#include "PackageFacts.h"

std::wstring FormatTextReport(const PackageFacts &facts, const std::vector<Finding> &findings,
                              const DisplayNames &names);

#endif
