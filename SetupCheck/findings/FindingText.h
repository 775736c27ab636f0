// The pieces the findings' messages are made of, so that every message names
// a thing the same way.
#ifndef SETUPCHECK_FINDING_TEXT_H
#define SETUPCHECK_FINDING_TEXT_H

#include <windows.h>

#include <string>
#include <vector>

#include "package/PlatformClasses.h"

// `text` in double quotes.
std::wstring Quoted(const std::wstring &text);

std::wstring Number(size_t value);

// "0x8664".
std::wstring Hex(unsigned int value);

// The catalogue's folder name of `code`.
std::wstring FolderNameOf(int code);

// Who uses a platform folder, as a user would say it.
std::wstring UsersOf(PlatformClass platformClass);

// The names one after another: "a", "a and b", "a, b or c" with `last` " or ".
std::wstring JoinNames(const std::vector<std::wstring> &names, LPCWSTR last);

// The same, each name quoted.
std::wstring QuotedNames(const std::vector<std::wstring> &names, LPCWSTR last);

// The places of one finding as its message lists them: all of a few, else
// the first ones and how many more.
std::wstring PlaceList(const std::vector<std::wstring> &names);

#endif
