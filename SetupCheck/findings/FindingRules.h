// The findings the checker knows: for each id its severity and the sentence
// the package authors' guide gives it (Markdown). The SARIF log's rules come
// from this table, and every finding takes its severity from it; the
// guide's findings table is held to it by a test.
#ifndef SETUPCHECK_FINDING_RULES_H
#define SETUPCHECK_FINDING_RULES_H

#include <stddef.h>

enum FindingSeverity {
    FINDING_ERROR = 0,  // a user gets a wrong or dead choice
    FINDING_WARNING,    // likely unintended
    FINDING_NOTE
};

struct FindingRule {
    const char *id;
    FindingSeverity severity;
    const char *help;  // the guide's "What it means", in Markdown (ASCII)
};

// Every rule, each id once; `*count` receives how many.
const FindingRule *GetFindingRules(size_t *count);

// The rule of `id`, or NULL for an id the table does not hold.
const FindingRule *FindingRuleFromId(const char *id);

// "error", "warning" or "note".
const char *SeverityName(FindingSeverity severity);

#endif
