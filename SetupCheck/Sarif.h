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

// The log of `findings` on the package of `facts`, by the checker of `version`.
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
