// What the medium a package ships on adds to the findings: a disc image or a
// zip is read on the Linux side (kit/medium/), which hands the checker a
// file of facts: the names Windows shows there, the volumes and how they
// differ, what the unpacker left out and why (MediumFile); these are the
// findings made from them.
#ifndef SETUPCHECK_MEDIUM_FINDINGS_H
#define SETUPCHECK_MEDIUM_FINDINGS_H

#include <windows.h>

#include <string>
#include <vector>

#include "Findings.h"
#include "MediumFile.h"
#include "PackageFacts.h"

// The catalogue code a folder that Windows shows as `shown` has in the tree:
// that of `treeName`, or when the medium keeps no tree name, that of the
// catalogue name ISO 9660 makes `shown` of (upper case, cut to 8 or more
// characters); else the code of `shown` itself.
int MeantLanguageCode(LPCWSTR shown, LPCWSTR treeName);

// Entry paths (with folders below them implied) that are one name in a
// Windows folder but differ as written: a `zip-case-twins` finding for each
// group, named by the path the zip gives first. Twins below twin folders are
// the folders' finding, named once.
void FindZipCaseTwins(const std::vector<std::wstring> &entries, const std::vector<bool> &isFolder,
                      std::vector<Finding> *findings);

// The medium's own findings: the disc's mastering (Joliet names cut, a UDF
// volume XP does not read or that differs from the ISO 9660 part), what the
// unpacker left out, names stored in a code page, the zip's case twins and
// links, the language folders Windows shows under other names than the
// tree's, and the default unpack root against the deepest root the package
// allows. The package's findings that follow from one of these are dropped
// for the one that names the cause (SettleFindings); what only Windows XP
// meets is left out when the package supports nothing before Vista.
void FindMediumProblems(const PackageFacts &facts, const MediumFacts &medium, std::vector<Finding> *findings);

#endif
