// The end-to-end helper programs' JSON lines: strings as the checker writes
// them (JsonUtf8String), and writing the lines out.
#ifndef E2E_JSON_TEXT_H
#define E2E_JSON_TEXT_H

#include <windows.h>

#include <string>

#include "TextCoding.h"

// Writes all of `text` to `file`; FALSE when a write fails.
BOOL WriteAllText(HANDLE file, const std::string &text);

// Appends `line` and a line end to the file at `path`, creating it when missing.
BOOL AppendLineToFile(LPCWSTR path, const std::string &line);

#endif
