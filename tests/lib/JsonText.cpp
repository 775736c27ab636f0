#include "JsonText.h"

BOOL WriteAllText(HANDLE file, const std::string &text)
{
    size_t done = 0;
    while (done < text.size()) {
        DWORD written = 0;
        if (!WriteFile(file, text.data() + done, static_cast<DWORD>(text.size() - done), &written, NULL) || written == 0)
            return FALSE;
        done += written;
    }
    return TRUE;
}

BOOL AppendLineToFile(LPCWSTR path, const std::string &line)
{
    HANDLE file = CreateFileW(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE)
        return FALSE;
    BOOL ok = WriteAllText(file, line + "\n");
    CloseHandle(file);
    return ok;
}
