// Small JSON writer for the end-to-end helper programs: UTF-16 in, UTF-8 out.
#ifndef E2E_JSON_TEXT_H
#define E2E_JSON_TEXT_H

#include <windows.h>

#include <string>

// `text` as a quoted JSON string in UTF-8; control characters and quotes escaped.
std::string JsonStringFromWide(const std::wstring &text);

// "left,top,right,bottom" as a JSON array.
std::string JsonArrayFromRect(const RECT &rect);

// Writes all of `text` to `file`; FALSE when a write fails.
BOOL WriteAllText(HANDLE file, const std::string &text);

// Appends `line` and a line end to the file at `path`, creating it when missing.
BOOL AppendLineToFile(LPCWSTR path, const std::string &line);

#endif
