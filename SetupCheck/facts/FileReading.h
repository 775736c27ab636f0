// What a path names and the first bytes of a file, read only.
#ifndef SETUPCHECK_FILE_READING_H
#define SETUPCHECK_FILE_READING_H

#include <windows.h>
#include <stdint.h>

#include <string>
#include <vector>

// Whether `path` names a file (not a folder).
BOOL IsFile(const std::wstring &path);

// Whether `path` names a folder.
BOOL IsFolder(const std::wstring &path);

// The file's first bytes, up to `limit`; none when it cannot be opened, those
// read before an error when reading stops.
std::vector<BYTE> ReadFileStart(LPCWSTR path, DWORD limit);

// Up to `limit` bytes of the file from `offset`: fewer at its end, none when
// it cannot be opened or the offset lies past its end.
std::vector<BYTE> ReadFileAt(LPCWSTR path, uint64_t offset, DWORD limit);

#endif
