// What is wrong with a package: each finding has a stable id, a severity and
// one sentence on what a user would see and how to fix it.
#ifndef SETUPCHECK_FINDINGS_H
#define SETUPCHECK_FINDINGS_H

#include <windows.h>

#include <string>
#include <vector>

#include "PackageFacts.h"

enum FindingSeverity {
    FINDING_ERROR = 0,  // a user gets a wrong or dead choice
    FINDING_WARNING,    // likely unintended
    FINDING_NOTE
};

// Where a finding points a reader: the file it is about, or the folder where
// that file is missing, and the line in it.
struct FindingPlace {
    std::wstring folder;   // relative to the root; empty for the root
    std::wstring file;     // the file, relative to the root; empty: the folder itself
    unsigned line;         // the line of the key in a description file, else 1
};

struct Finding {
    const char *id;
    int severity;
    int platformClass;     // 0 when the finding is about the whole package
    std::wstring folder;   // the folder it is about, relative to the root; empty for none
    std::wstring message;
    std::wstring file;     // the file it is about, relative to the root; empty: the folder
    unsigned line = 1;     // the line in that file
    // One cause met in several places is one finding, whose message lists
    // them; these are its places after the first (`folder`, `file`, `line`).
    std::vector<FindingPlace> morePlaces;

    Finding() : id(""), severity(FINDING_NOTE), platformClass(0) {}
    Finding(const char *findingId, int findingSeverity, int findingClass, const std::wstring &findingFolder,
            const std::wstring &findingMessage)
        : id(findingId), severity(findingSeverity), platformClass(findingClass), folder(findingFolder),
          message(findingMessage)
    {
    }
};

// Every finding about the package: errors, then warnings, then notes.
std::vector<Finding> FindPackageProblems(const PackageFacts &facts);

// The catalogue names a folder name that counts as English probably meant:
// its code when the name differs only in case (`*caseOnly` TRUE), else the
// codes of the names at the fewest edits, at most two; none when no catalogue
// name is that close. Several codes are equally near ones, in code order.
std::vector<int> LanguageCodesFromNearName(LPCWSTR name, BOOL *caseOnly);

// The oldest Windows that starts a program whose header asks for subsystem
// version `major`.`minor`, when that is newer than the oldest Windows of
// `platformClass` the package supports: the launcher's own (XP, 5.1; for
// class 2 XP x64, 5.2), or `oldest` (0xMMmm, as --oldest-windows gives it)
// when that is newer. NULL when every one of them starts it; "" when no
// Windows released (up to 10.0) does.
LPCWSTR NewerWindowsFromSubsystemVersion(unsigned major, unsigned minor, int platformClass, unsigned oldest = 0);

// The version (0xMMmm) a --oldest-windows value names: "XP", "Vista", "7",
// "8", "8.1", "10" or a version such as "6.1"; 0 for anything else.
unsigned WindowsVersionFromName(LPCWSTR name);

// The Windows release of a version (0xMMmm) for a person: "Windows 7".
std::wstring WindowsNameFromVersion(unsigned version);

// The platform class a root folder's name probably meant when it is not
// WIN32 or WIN64 itself ("x64", "AMD64", "Win64 " mean 2; "x86", "i386" mean
// 1); 0 for every other name.
int PlatformClassFromNearName(LPCWSTR name);

// Whether a folder is left by a tool and belongs in no package: a version
// control's (.svn, .git, CVS...) or the one macOS zips add (__MACOSX).
BOOL IsToolFolderName(LPCWSTR name);

// Why a Windows medium cannot hold an entry of this name (a trailing dot or
// blank, a character Windows forbids, a device name), or NULL when it can.
LPCWSTR NameProblemFromName(LPCWSTR name);

// Whether a description file's bytes are read through the system's ANSI code
// page with letters outside ASCII in them: no UTF-16 byte order mark, and a
// byte of 0x80 or more (UTF-8 without a mark among them).
BOOL IsTextInCodePage(const BYTE *bytes, size_t size);

// The longest package root, in characters, at which a path of `length`
// characters under `rootLength` characters of root still stays below MAX_PATH.
int LongestRootForPath(size_t rootLength, size_t length);

// The longest package roots, in characters, at which every installer still
// starts and every title is still read (the launcher's own path included);
// FALSE when no item is listed.
BOOL GetDeepestRoots(const PackageFacts &facts, int *installers, int *titles);

// Adds a finding of `id` with the severity the table of findings gives it.
Finding &AddRuleFinding(std::vector<Finding> *findings, const char *id, int platformClass, const std::wstring &folder,
                        const std::wstring &message);

// The places of one finding as its message lists them: all of a few, else
// the first ones and how many more.
std::wstring PlaceList(const std::vector<std::wstring> &names);

// The launcher's signature and names, and the signatures of the installers
// it starts without a prompt of their own.
void FindIdentityProblems(const PackageFacts &facts, std::vector<Finding> *findings);

// The root's autorun.inf, which AutoPlay reads from a disc; a missing one
// matters on a disc (a warning) and may on a tree (a note), never on a zip.
void FindAutoPlayProblems(const PackageFacts &facts, std::vector<Finding> *findings);

// Where the title sits in a description file's text (decoded), line by line as
// the profile read takes it: section and key names case-blind and trimmed.
void GetDescriptionKeys(const std::wstring &text, DescriptionKeys *keys);

// "error", "warning" or "note".
const char *SeverityName(int severity);

#endif
