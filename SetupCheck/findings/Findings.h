// What is wrong with a package: each finding has a stable id, a severity and
// one sentence on what a user would see and how to fix it.
#ifndef SETUPCHECK_FINDINGS_H
#define SETUPCHECK_FINDINGS_H

#include <windows.h>

#include <string>
#include <vector>

#include "FindingRules.h"
#include "PackageFacts.h"

// Where a finding points a reader: the file it is about, or the folder where
// that file is missing, and the line in it.
struct FindingPlace {
    std::wstring folder;   // relative to the root; empty for the root
    std::wstring file;     // the file, relative to the root; empty: the folder itself
    unsigned line;         // the line of the key in a description file or autorun.inf, else 1
};

struct Finding {
    FindingId rule;
    const char *id;              // the rule's id and severity
    FindingSeverity severity;
    PlatformClass platformClass;     // PLATFORM_CLASS_NONE when the finding is about the whole package
    std::wstring folder;   // the folder it is about, relative to the root; empty for none
    std::wstring message;
    std::wstring file;     // the file it is about, relative to the root; empty: the folder
    unsigned line = 1;     // the line in that file
    // One cause met in several places is one finding, whose message lists
    // them; these are its places after the first (`folder`, `file`, `line`).
    std::vector<FindingPlace> morePlaces;
    // The places whose findings this one names the cause of: a finding there
    // of an id this one's row supersedes is not reported.
    std::vector<std::wstring> covers;

    Finding() : rule(FINDING_NONE), id(""), severity(FINDING_NOTE), platformClass(PLATFORM_CLASS_NONE) {}
    Finding(FindingId findingRule, PlatformClass findingClass, const std::wstring &findingFolder,
            const std::wstring &findingMessage)
        : rule(findingRule), id(FindingRuleOf(findingRule).id), severity(FindingRuleOf(findingRule).severity),
          platformClass(findingClass), folder(findingFolder), message(findingMessage)
    {
    }
};

// Every finding about the package: errors, then warnings, then notes.
std::vector<Finding> FindPackageProblems(const PackageFacts &facts);

// Whether `by` says the cause of `other`: the table says `by`'s rule
// supersedes `other`'s, and `other` is about a place `by` covers.
bool IsSupersededBy(const Finding &other, const Finding &by);

// Drops the findings that another one supersedes and those that the table
// reports on another medium than `medium`, then sorts them by severity.
void SettleFindings(PackageMedium medium, std::vector<Finding> *findings);

// Puts errors first, then warnings, then notes, each in the order found:
// errors are what must be fixed before shipping.
void SortBySeverity(std::vector<Finding> *findings);

// How many of the findings have `severity`.
size_t CountFindings(const std::vector<Finding> &findings, FindingSeverity severity);

// The longest package root, in characters, at which a path of `length`
// characters under `rootLength` characters of root still stays below MAX_PATH.
int LongestRootForPath(size_t rootLength, size_t length);

// The longest package roots, in characters, at which every installer still
// starts and every title is still read (the launcher's own path included);
// false when no item is listed.
bool GetDeepestRoots(const PackageFacts &facts, int *installers, int *titles);

// Adds a finding of `id` with the severity the table of findings gives it.
Finding &AddRuleFinding(FindingId id, PlatformClass platformClass, const std::wstring &folder,
                        const std::wstring &message, std::vector<Finding> *findings);

#endif
