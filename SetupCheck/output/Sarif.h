// The findings as a SARIF 2.1.0 log, the format code-scanning services read:
// one rule per finding id the checker knows, one result per finding, each
// located below the package root.
#ifndef SETUPCHECK_SARIF_H
#define SETUPCHECK_SARIF_H

#include <windows.h>

#include <string>
#include <vector>

#include "Findings.h"
#include "PackageFacts.h"

// Where the log's locations are relative to, and what they lie in.
struct SarifOrigin {
    std::wstring folder;      // the folder the check runs from (in CI the repository's root), full
    std::wstring mediumFile;  // the disc image or zip the root was read from, full; empty for a tree
    std::wstring mediumRoot;  // the package root's path inside it (backslashes), empty for its top
    std::wstring guide;       // the package authors' guide, full: the tool's informationUri
};

// The log of `findings` on the package of `facts`, by the checker of
// `version`. Each result points at the file a finding is about (or the folder
// where it is missing; the root's Setup.exe for the whole package), with the
// line: relative to %SRCROOT%, the folder the check runs from, when the
// package lies below it, else to PACKAGEROOT; in a disc image or zip, as an
// artifact nested in the image's or zip's file.
std::wstring FormatSarifLog(const PackageFacts &facts, const std::vector<Finding> &findings, LPCWSTR version,
                            const SarifOrigin &origin);
std::wstring FormatSarifLog(const PackageFacts &facts, const std::vector<Finding> &findings, LPCWSTR version);

// A path below the package root (backslashes) as a relative URI reference:
// forward slashes, and every byte of its UTF-8 but letters, digits and - . _ ~
// percent-encoded. The root itself, the empty path, is "".
std::wstring UriFromRelativePath(const std::wstring &path);

// A full Windows path ("Z:\dir", "\\server\share\dir") as a file URI that ends
// in a slash, so that relative references resolve below it.
std::wstring FileUriFromFolderPath(const std::wstring &path);

// The rule's sentence without Markdown, and its first part: up to the first
// colon outside parentheses, as a sentence of its own.
std::wstring PlainTextFromMarkdown(const char *markdown);
std::wstring ShortTextFromMarkdown(const char *markdown);

#endif
