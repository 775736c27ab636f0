// What the medium a package ships on adds to the findings: a disc image or a
// zip is read on the Linux side (kit/medium/), which hands the checker a
// file of the medium's own findings and of the names Windows shows there.
#ifndef SETUPCHECK_MEDIUM_FINDINGS_H
#define SETUPCHECK_MEDIUM_FINDINGS_H

#include <windows.h>

#include <string>
#include <vector>

#include "Findings.h"
#include "PackageFacts.h"

// One line of the file: three tab-separated fields, either a finding (its id,
// the path it is about relative to the root or empty, its message) or one of
// the facts below (`volume`, `tree-name`, `unpack-root`, `listed`, `medium`,
// `link`, `zip-entry`).
struct MediumFacts {
    std::vector<Finding> findings;      // the medium's own findings
    std::wstring volume;                // `volume`: the names Windows reads there, said for a person
    std::vector<std::wstring> shownPaths;  // `tree-name`: a path as Windows shows it...
    std::vector<std::wstring> treeNames;   // ...and the tree's name for it, empty when the medium keeps none
    std::wstring unpackRoot;            // `unpack-root`: where the package is unpacked by default...
    std::wstring unpackBy;              // ...and who puts it there
    std::vector<std::wstring> listedFolders;  // `listed`: a folder below the root...
    std::vector<std::wstring> listedNames;    // ...and a name in it, in the medium's own order
    std::wstring mediumFile;            // `medium`: the image or zip file, as a full Windows path...
    std::wstring mediumRoot;            // ...and the package root's path inside it, empty for its top
    // `link`: a symbolic link below the root that the host shows as what it
    // points to (Wine 8 hides a link to a file), relative to the root.
    std::vector<std::wstring> links;
    // `zip-entry`: an entry the unpacker wrote, relative to the zip's top, in
    // the zip's order, and whether the entry is a folder (`folder`) or a file.
    std::vector<std::wstring> zipEntries;
    std::vector<bool> zipEntryIsFolder;
};

// Parses the file's text. FALSE, with `*error` naming the line, when a line has
// no three fields or a finding id the checker does not know.
BOOL ParseMediumFindings(const std::wstring &text, MediumFacts *medium, std::wstring *error);

// Reads the file at `path` (UTF-8) and parses it.
BOOL ReadMediumFindings(LPCWSTR path, MediumFacts *medium, std::wstring *error);

// The catalogue code a folder that Windows shows as `shown` has in the tree:
// that of `treeName`, or when the medium keeps no tree name, that of the
// catalogue name ISO 9660 makes `shown` of (upper case, cut to 8 or more
// characters); else the code of `shown` itself.
int MeantLanguageCode(LPCWSTR shown, LPCWSTR treeName);

// Puts the platform's items in the order the medium records their folders
// (`listed` lines for that platform folder), where a host lists them in
// another: Wine lists every folder by name. Items the medium does not name
// keep their order, after the others. Nothing changes without such lines.
void OrderItemsAsListed(const MediumFacts &medium, PlatformFacts *platform);

// Adds the medium file's links to those the package's own listing found, each once.
void AddMediumLinks(const MediumFacts &medium, PackageFacts *facts);

// Entry paths (with folders below them implied) that are one name in a
// Windows folder but differ as written: a `zip-case-twins` finding for each
// group, named by the path the zip gives first. Twins below twin folders are
// the folders' finding, named once.
void FindZipCaseTwins(const std::vector<std::wstring> &entries, const std::vector<bool> &isFolder,
                      std::vector<Finding> *findings);

// The medium's own findings, the zip's case twins, the language folders Windows shows under other
// names than the tree's, and the default unpack root against the deepest root
// the package allows. The package's findings that follow from a changed list
// are folded into the medium's finding that names the cause; what only
// Windows XP meets is left out when the package supports nothing before Vista.
void FindMediumProblems(const PackageFacts &facts, const MediumFacts &medium, std::vector<Finding> *findings);

#endif
