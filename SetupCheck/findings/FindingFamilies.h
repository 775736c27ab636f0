// The families of findings that FindPackageProblems gathers, each over the
// facts it is about. Each adds its findings to `findings`; those said once
// for many places add to `groups` instead.
#ifndef SETUPCHECK_FINDING_FAMILIES_H
#define SETUPCHECK_FINDING_FAMILIES_H

#include <set>
#include <string>
#include <vector>

#include "Findings.h"
#include "PlaceGroups.h"

// Names in one folder (`where`, relative to the root) that differ only in
// case: a Windows medium holds one of them.
void FindCaseTwins(const std::vector<std::wstring> &names, const std::wstring &where, PlatformClass platformClass,
                   std::vector<Finding> *findings);

// A platform folder that is missing, misnamed, a file, unreadable, cut short or empty.
void FindPlatformFolderProblems(const PackageFacts &facts, const PlatformFacts &platform, const PlatformFacts &other,
                                std::vector<Finding> *findings);

// Languages offered for one platform and not the other.
void FindOneSidedLanguages(const PackageFacts &facts, std::vector<Finding> *findings);

// Titles that differ between folders, so that the caption depends on the medium.
void FindDifferentTitles(const PackageFacts &facts, std::vector<Finding> *findings);

// Each item of `platform`: its folder's name, its installer, and its description
// file unless `reportedDescriptions` holds it already (it receives it).
void FindItemProblems(const PackageFacts &facts, const PlatformFacts &platform, std::vector<Finding> *findings,
                      std::set<std::wstring> *reportedDescriptions, std::vector<PlaceGroup> *groups);

// The launcher's signature and names, and the signatures of the installers
// it starts without a prompt of their own.
void FindIdentityProblems(const PackageFacts &facts, std::vector<Finding> *findings);

// The root's autorun.inf, which AutoPlay reads from a disc; a missing one
// matters on a disc (a warning) and may on a tree (a note), never on a zip.
void FindAutoPlayProblems(const PackageFacts &facts, std::vector<Finding> *findings);

#endif
