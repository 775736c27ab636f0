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

struct Finding {
    const char *id;
    int severity;
    int platformClass;     // 0 when the finding is about the whole package
    std::wstring folder;   // the folder it is about, relative to the root; empty for none
    std::wstring message;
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
// `platformClass` the launcher runs on (XP, 5.1; for class 2 XP x64, 5.2);
// NULL when every one of them starts it; "" when no Windows released (up to
// 10.0) does.
LPCWSTR NewerWindowsFromSubsystemVersion(unsigned major, unsigned minor, int platformClass);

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
void AddRuleFinding(std::vector<Finding> *findings, const char *id, int platformClass, const std::wstring &folder,
                    const std::wstring &message);

// The launcher's signature and names, and the signatures of the installers
// it starts without a prompt of their own.
void FindIdentityProblems(const PackageFacts &facts, std::vector<Finding> *findings);

// The root's autorun.inf, which AutoPlay reads from a disc; a missing one
// matters on a disc (a warning) and may on a tree (a note), never on a zip.
void FindAutoPlayProblems(const PackageFacts &facts, std::vector<Finding> *findings);

// "error", "warning" or "note".
const char *SeverityName(int severity);

#endif
