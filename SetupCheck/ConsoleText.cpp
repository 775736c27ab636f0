#include "ConsoleText.h"

void WriteText(DWORD stream, const std::wstring &text)
{
    HANDLE out = GetStdHandle(stream);
    DWORD mode, written;
    if (GetConsoleMode(out, &mode)) {
        WriteConsoleW(out, text.c_str(), static_cast<DWORD>(text.size()), &written, NULL);
        return;
    }
    int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), NULL, 0, NULL, NULL);
    std::string bytes(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), &bytes[0], size, NULL, NULL);
    WriteFile(out, bytes.data(), static_cast<DWORD>(bytes.size()), &written, NULL);
}
