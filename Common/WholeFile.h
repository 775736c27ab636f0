// Whole files read and written at once: the branding's input and output, the
// checker's medium facts, the test helpers' records.
#ifndef COMMON_WHOLE_FILE_H
#define COMMON_WHOLE_FILE_H

#include <windows.h>

#include <string>

// The bytes of the file at `path` into `bytes`. FALSE when it cannot be
// opened or read, or holds more than `limit` bytes; GetLastError says why
// (ERROR_FILE_TOO_LARGE for the limit).
BOOL ReadWholeFile(LPCWSTR path, size_t limit, std::string *bytes);

// Writes all `size` bytes at `bytes` to `file`; FALSE when a write fails.
BOOL WriteAllBytes(HANDLE file, const void *bytes, size_t size);

// The file at `path`, replaced or created, holding `bytes`; FALSE when it
// cannot be written whole.
BOOL WriteWholeFile(LPCWSTR path, const std::string &bytes);

// Appends `line` and a line end to the file at `path`, creating it when
// missing, shared with other writers that append.
BOOL AppendLineToFile(LPCWSTR path, const std::string &line);

#endif
