#include "ConsoleText.h"

#include "TextCoding.h"

void WriteText(DWORD stream, const std::wstring &text)
{
    HANDLE out = GetStdHandle(stream);
    DWORD mode, written;
    if (GetConsoleMode(out, &mode)) {
        WriteConsoleW(out, text.c_str(), static_cast<DWORD>(text.size()), &written, NULL);
        return;
    }
    std::string bytes = Utf8FromWide(text);
    WriteFile(out, bytes.data(), static_cast<DWORD>(bytes.size()), &written, NULL);
}
