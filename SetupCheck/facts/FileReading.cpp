#include "FileReading.h"

#include <algorithm>

#include "OwnedHandle.h"

BOOL IsFile(const std::wstring &path)
{
    DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

BOOL IsFolder(const std::wstring &path)
{
    DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::vector<BYTE> ReadFileStart(LPCWSTR path, DWORD limit)
{
    return ReadFileAt(path, 0, limit);
}

std::vector<BYTE> ReadFileAt(LPCWSTR path, uint64_t offset, DWORD limit)
{
    std::vector<BYTE> bytes;
    OwnedFile file(CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL));
    if (!file.IsValid())
        return bytes;
    LARGE_INTEGER size = {}, at = {};
    at.QuadPart = static_cast<LONGLONG>(offset);
    if (GetFileSizeEx(file.Get(), &size) && static_cast<uint64_t>(size.QuadPart) > offset &&
        SetFilePointerEx(file.Get(), at, NULL, FILE_BEGIN))
        bytes.resize(static_cast<size_t>(std::min<LONGLONG>(size.QuadPart - at.QuadPart, limit)));
    DWORD total = 0;
    while (total < bytes.size()) {
        DWORD read = 0;
        if (!ReadFile(file.Get(), bytes.data() + total, static_cast<DWORD>(bytes.size()) - total, &read, NULL) || read == 0)
            break;
        total += read;
    }
    bytes.resize(total);
    return bytes;
}
