/*
 * Converts text by asking the system for the size first, then filling a string of that size; ASCII
 * is widened byte by byte.
 */
#include "TextCoding.h"

std::string Utf8FromWide(const std::wstring &text)
{
    if (text.empty())
        return std::string();
    int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), NULL, 0, NULL, NULL);
    if (size <= 0)
        return std::string();
    std::string bytes(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &bytes[0], size, NULL, NULL);
    return bytes;
}

BOOL WideFromUtf8(const char *bytes, size_t size, std::wstring *text)
{
    text->clear();
    if (size == 0)
        return TRUE;
    int length = static_cast<int>(size);
    // This strict pass only detects bad sequences; the lenient calls below still fill `text`, so
    // FALSE can come with decoded text.
    BOOL valid = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes, length, NULL, 0) > 0;
    int wide = MultiByteToWideChar(CP_UTF8, 0, bytes, length, NULL, 0);
    if (wide <= 0)
        return FALSE;
    text->resize(static_cast<size_t>(wide));
    MultiByteToWideChar(CP_UTF8, 0, bytes, length, &(*text)[0], wide);
    return valid;
}

std::wstring WideFromAscii(const char *text)
{
    std::wstring wide;
    // Without the unsigned step, a signed char 0xE9 would widen to 0xFFE9.
    for (; *text; text++)
        wide += static_cast<WCHAR>(static_cast<unsigned char>(*text));
    return wide;
}
