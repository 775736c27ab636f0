// The medium findings file that kit/check-package.sh writes for a disc image,
// a stick's image, a zip or a folder checked --as-written: the facts the
// medium's own findings and the package's findings on that medium follow from.
#ifndef SETUPCHECK_MEDIUM_FILE_H
#define SETUPCHECK_MEDIUM_FILE_H

#include <windows.h>

#include <string>
#include <vector>

#include "Findings.h"
#include "PackageFacts.h"

// One line of the file: three tab-separated fields, a fact's kind (below), the
// path it is about (relative to the root, or empty) and its value. The file
// holds facts only: the checker decides every finding from them.
struct MediumFacts {
    std::wstring kind;                  // `medium-kind`: "disc", "stick" or "zip"; empty when not said
    std::wstring listing;               // `listing`: "written" (FAT, UDF) or "by-name" (Joliet, ISO 9660),
                                        // the order of the `listed` lines; empty when not said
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
    // `zip-link`: an entry stored as a symbolic link, relative to the zip's top, and its target.
    std::vector<std::wstring> zipLinks;
    std::vector<std::wstring> zipLinkTargets;
    // `zip-left-out`: an entry the unpacker did not write, and why: `absolute`,
    // `drive` or `dots` (its name, as stored, climbs out of the folder),
    // `method N` or `strong-encryption` (what Windows' unpacker refuses), `password`.
    std::vector<std::wstring> leftOut;
    std::vector<std::wstring> leftOutWhy;
    // `zip-code-page-name`: an entry whose name is stored without the UTF-8 flag.
    std::vector<std::wstring> codePageNames;

    // An image's volumes. `shown-volume`: the one Windows reads ("udf",
    // "joliet", "iso9660"; a stick's "FAT12", "FAT16", "FAT32"); `iso-names`:
    // how ISO 9660 names are recorded there ("with-case", "short": upper case
    // and 8.3, "upper"); `udf-revision`: the UDF volume's ("2.50"), empty for
    // none; `other-volume`: the ISO 9660 part beside the UDF volume, as named
    // ("Joliet", "ISO 9660"), empty for none; `has-volume` `rock-ridge`: the
    // Rock Ridge names that Linux shows.
    std::wstring shownVolume;
    std::wstring isoNames;
    std::wstring udfRevision;
    std::wstring otherVolume;
    bool rockRidge = false;
    // `joliet-limit`: the name length the tool that wrote the Joliet volume
    // kept to, 0 without one; `joliet-name`: a Joliet name the tree names
    // longer (its name there), or with nothing else on the image naming it,
    // one of at least Joliet's own length (an empty tree name).
    unsigned jolietLimit = 0;
    std::vector<std::wstring> jolietNames;
    std::vector<std::wstring> jolietTreeNames;
    // Where the UDF volume and the other differ: `volumes-differ` `paths`
    // (not the same paths as written in the same order) and `contents` (other
    // files and folders as Windows compares names, or of other sizes; for
    // ISO 9660 names, other depths); `udf-only` and `other-only`: paths one
    // holds and the other not, as Windows compares names, sorted;
    // `other-not-udf`: the other's paths that UDF does not hold as written.
    bool udfPathsDiffer = false;
    bool udfContentsDiffer = false;
    std::vector<std::wstring> onlyOnUdf;
    std::vector<std::wstring> onlyOnOther;
    std::vector<std::wstring> otherNotOnUdf;
};

// Parses the file's text. false, with `*error` naming the line, when a line has
// no three fields, is of a kind the checker does not know, or has a value its kind does not take.
bool ParseMediumFindings(const std::wstring &text, MediumFacts *medium, std::wstring *error);

// Reads the file at `path` (UTF-8) and parses it.
BOOL ReadMediumFindings(LPCWSTR path, MediumFacts *medium, std::wstring *error);

// Puts the platform's items in the order the medium records their folders
// (`listed` lines for that platform folder), where a host lists them in
// another: Wine lists every folder by name. Items the medium does not name
// keep their order, after the others. Nothing changes without such lines.
void OrderItemsAsListed(const MediumFacts &medium, PlatformFacts *platform);

// What the items' order says of the medium's: `asWritten` (the root is said to
// list in the order written) with the order the file hands on (`listing`,
// `listed`), where this system lists by name (`sortedHere`) or not.
MediumListing ListingOfMedium(const MediumFacts &medium, bool asWritten, bool sortedHere);

// Makes the file's facts relative to `folder`, the medium's folder that holds
// the package: paths below it lose it, paths elsewhere are dropped; the unpack
// root and the root inside the medium file go one folder down. The facts of
// the medium as a whole (its volumes, the zip's entries) stay as it names them.
void RebaseMediumFacts(const std::wstring &folder, MediumFacts *medium);

// The top's AutoPlay facts as the package in `folder` sees them: open= naming
// `folder`'s Setup.exe starts this package's launcher.
void AdoptAutoPlayOfTop(const std::wstring &folder, AutoPlayFacts *autoPlay);

// Adds the medium file's links to those the package's own listing found, each once.
void AddMediumLinks(const MediumFacts &medium, PackageFacts *facts);

#endif
