/*
 * Moves whole files to and from strings, looping because one ReadFile or WriteFile call may
 * transfer less than asked. Both writers go through WriteAllBytes. Replacing a file truncates it
 * on opening, so a failed write leaves it partial.
 */
#include "WholeFile.h"

#include "OwnedHandle.h"

BOOL ReadWholeFile(LPCWSTR path, size_t limit, std::string *bytes)
{
    bytes->clear();
    OwnedFile file(CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL));
    if (!file.IsValid())
        return FALSE;
    LARGE_INTEGER size;
    if (!GetFileSizeEx(file.Get(), &size))
        return FALSE;
    // Checked before the resize, so that an oversized file costs no memory; exactly `limit` bytes
    // still pass.
    if (static_cast<ULONGLONG>(size.QuadPart) > limit) {
        SetLastError(ERROR_FILE_TOO_LARGE);
        return FALSE;
    }
    bytes->resize(static_cast<size_t>(size.QuadPart));
    size_t done = 0;
    while (done < bytes->size()) {
        DWORD read = 0;
        if (!ReadFile(file.Get(), &(*bytes)[done], static_cast<DWORD>(bytes->size() - done), &read, NULL))
            return FALSE;
        if (read == 0)
            break;
        done += read;
    }
    // A file that shrank while it was read is what was there.
    bytes->resize(done);
    return TRUE;
}

BOOL WriteAllBytes(HANDLE file, const void *bytes, size_t size)
{
    const char *at = static_cast<const char *>(bytes);
    size_t done = 0;
    while (done < size) {
        DWORD written = 0;
        // Zero bytes written counts as failure, or the loop might never end.
        if (!WriteFile(file, at + done, static_cast<DWORD>(size - done), &written, NULL) || written == 0)
            return FALSE;
        done += written;
    }
    return TRUE;
}

BOOL WriteWholeFile(LPCWSTR path, const std::string &bytes)
{
    HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE)
        return FALSE;
    BOOL written = WriteAllBytes(file, bytes.data(), bytes.size());
    // Closing is part of writing: a full disk may show only there.
    return CloseHandle(file) && written;
}

BOOL AppendLineToFile(LPCWSTR path, const std::string &line)
{
    // FILE_APPEND_DATA without GENERIC_WRITE puts each write at the current end, even after
    // another writer has extended the file.
    OwnedFile file(CreateFileW(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL, OPEN_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, NULL));
    if (!file.IsValid())
        return FALSE;
    // Joined first, so that the line and its end go out in one WriteFile call unless that call
    // falls short.
    std::string text = line + "\n";
    return WriteAllBytes(file.Get(), text.data(), text.size());
}
