// A whole file's bytes, for tests that compare or parse files.
#ifndef TESTS_FILE_BYTES_H
#define TESTS_FILE_BYTES_H

#include <windows.h>

#include <string>

// The bytes of the file at `path`; empty when it cannot be opened.
inline std::string ReadFileBytes(LPCWSTR path)
{
    std::string bytes;
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL);
    if (file == INVALID_HANDLE_VALUE)
        return bytes;
    char chunk[65536];
    DWORD read = 0;
    while (ReadFile(file, chunk, sizeof(chunk), &read, NULL) && read > 0)
        bytes.append(chunk, read);
    CloseHandle(file);
    return bytes;
}

#endif
