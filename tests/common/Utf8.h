// UTF-16 text as UTF-8, so that test failures print readable texts.
#ifndef TESTS_UTF8_H
#define TESTS_UTF8_H

#include <windows.h>

#include <string>

inline std::string Utf8(const std::wstring &text)
{
    if (text.empty())
        return std::string();
    int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), NULL, 0, NULL, NULL);
    std::string out(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &out[0], size, NULL, NULL);
    return out;
}

#endif
