#include "WindowsReading.h"

#include "SystemLibrary.h"
#include "TextCoding.h"
#include "package/PlatformClass.h"

// Zero bytes at even and at odd offsets.
static void CountZeros(const BYTE *bytes, size_t size, size_t zeros[2])
{
    zeros[0] = zeros[1] = 0;
    for (size_t i = 0; i < size; i++)
        zeros[i % 2] += bytes[i] == 0 ? 1 : 0;
}

DescriptionEncoding DescriptionEncodingFromBytes(const BYTE *bytes, size_t size)
{
    if (size >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE)
        return DESCRIPTION_UTF16LE_MARK;
    if (size >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF)
        return DESCRIPTION_UTF8_MARK;
    if (size >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF)
        return DESCRIPTION_UTF16BE_MARK;
    // UTF-16 has a zero in every other byte of its ASCII letters, and a
    // description file is mostly those (a long title in another script
    // still leaves a quarter); a text file in a code page has none at all.
    size_t zeros[2];
    CountZeros(bytes, size, zeros);
    size_t pairs = size / 2;
    if (pairs >= 2 && (zeros[0] * 4 > pairs || zeros[1] * 4 > pairs))
        return DESCRIPTION_UTF16_WITHOUT_MARK;
    return DESCRIPTION_ANSI;
}

BOOL WindowsReadsEncodingOtherwise(DescriptionEncoding encoding)
{
    return encoding == DESCRIPTION_UTF8_MARK || encoding == DESCRIPTION_UTF16BE_MARK;
}

BOOL IsEncodingMisread(DescriptionEncoding encoding)
{
    return encoding != DESCRIPTION_ANSI && encoding != DESCRIPTION_UTF16LE_MARK;
}

std::wstring WrittenTextFromBytes(const BYTE *bytes, size_t size, DescriptionEncoding encoding)
{
    if (encoding == DESCRIPTION_UTF8_MARK) {
        std::wstring wide;
        WideFromUtf8(reinterpret_cast<const char *>(bytes) + 3, size - 3, &wide);
        return wide;
    }
    size_t zeros[2];
    CountZeros(bytes, size, zeros);
    // Big-endian puts the zero of an ASCII letter first.
    bool bigEndian = encoding == DESCRIPTION_UTF16BE_MARK || zeros[0] > zeros[1];
    size_t start = encoding == DESCRIPTION_UTF16BE_MARK ? 2 : 0;
    std::wstring wide;
    for (size_t i = start; i + 1 < size; i += 2)
        wide += static_cast<WCHAR>(bigEndian ? (bytes[i] << 8) | bytes[i + 1] : bytes[i] | (bytes[i + 1] << 8));
    return wide;
}

std::wstring WindowsProfileTextFromBytes(const BYTE *bytes, size_t size)
{
    if (size == 0)
        return L"";
    const char *text = reinterpret_cast<const char *>(bytes);
    int length = MultiByteToWideChar(CP_ACP, 0, text, static_cast<int>(size), NULL, 0);
    std::wstring wide(static_cast<size_t>(length), L'\0');
    if (length > 0)
        MultiByteToWideChar(CP_ACP, 0, text, static_cast<int>(size), &wide[0], length);
    return wide;
}

LPCWSTR WindowsOfPlatformClass(PlatformClass platformClass)
{
    return platformClass == PLATFORM_CLASS_WIN32 ? L"32-bit Windows and Windows 10 on ARM"
                              : L"64-bit Windows (x64) and Windows 11 on ARM";
}

BOOL ListsFoldersByNameHere(void)
{
    // ntdll is in every process: its handle is not counted, and not freed.
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll != NULL && GetLibraryCall<const char *(*)(void)>(ntdll, "wine_get_version") != NULL;
}
