#include "JsonText.h"

#include "TextCoding.h"

std::wstring JsonString(const std::wstring &text)
{
    std::wstring out = L"\"";
    for (size_t i = 0; i < text.size(); i++) {
        WCHAR c = text[i];
        if (c == L'"' || c == L'\\') {
            out += L'\\';
            out += c;
        } else if (c < 0x20) {
            WCHAR escaped[8];
            wsprintfW(escaped, L"\\u%04x", c);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + L"\"";
}

std::string JsonUtf8String(const std::wstring &text)
{
    return Utf8FromWide(JsonString(text));
}

std::wstring JsonStringOrNull(const std::wstring &text)
{
    return text.empty() ? L"null" : JsonString(text);
}

std::wstring JsonNumber(long long value)
{
    return std::to_wstring(value);
}

std::wstring JsonBool(bool value)
{
    return value ? L"true" : L"false";
}

void AppendJsonValue(std::wstring *json, const std::wstring &value)
{
    if (json->size() > 1)
        *json += L",";
    *json += value;
}
