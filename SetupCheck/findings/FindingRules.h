// The findings the checker knows: for each id its severity, the medium it is
// reported on, the findings whose cause it names where both are met, and the
// sentence the package authors' guide gives it (Markdown). The SARIF log's
// rules come from this table, and every finding takes its severity from it;
// the guide's findings table is held to it by a test.
#ifndef SETUPCHECK_FINDING_RULES_H
#define SETUPCHECK_FINDING_RULES_H

#include <stddef.h>

#include "FindingIds.h"  // made by the build from the table: FINDING_CASE_TWINS for "case-twins"...

// No finding.
static const FindingId FINDING_NONE = FINDING_RULE_COUNT;

enum FindingSeverity {
    FINDING_ERROR = 0,  // a user gets a wrong or dead choice
    FINDING_WARNING,    // likely unintended
    FINDING_NOTE
};

// Where a finding can be met: on every medium, or only on a tree, a disc
// image or a zip (a finding about how that medium is made or unpacked).
enum FindingMedium {
    ON_EVERY_MEDIUM = 0,
    ON_TREE,
    ON_DISC,
    ON_ZIP
};

// The findings a finding supersedes: those whose cause it names.
struct FindingSet {
    FindingId first = FINDING_NONE, second = FINDING_NONE;
};

struct FindingRule {
    const char *id;
    FindingSeverity severity;
    FindingMedium medium;
    // Where it covers their places, these are not reported beside it. None for most.
    FindingSet supersedes;
    const char *help;  // the guide's "What it means", in Markdown (ASCII)
};

// Every rule, each id once, in the order of FindingId; `*count` receives how many.
const FindingRule *GetFindingRules(size_t *count);

// The rule of `finding`; for FINDING_NONE one with an empty id.
const FindingRule &FindingRuleOf(FindingId finding);

// "error", "warning" or "note".
const char *SeverityName(FindingSeverity severity);

#endif
