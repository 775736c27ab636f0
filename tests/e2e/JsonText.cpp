/*
 * Builds JSON text as UTF-8 bytes and writes such bytes to files or other handles. Strings are
 * encoded by hand, one code point at a time, and come back with their quotes, ready to be joined
 * into a larger object. Appending opens the file for a single line and hands it to the same write
 * loop that serves handles already open.
 */
#include "JsonText.h"

#include <cstdio>

std::string JsonStringFromWide(const std::wstring &text)
{
    std::string out = "\"";
    for (size_t i = 0; i < text.size(); i++) {
        unsigned int c = text[i];
        // Pairs of surrogates make one code point.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
            // Each half carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
            // 0x1F600. The second half is then skipped, or it would be encoded again.
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            i++;
        }
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char escaped[8];
            // The escape takes six characters and a NUL, which fits the eight.
            snprintf(escaped, sizeof(escaped), "\\u%04x", c);
            out += escaped;
        } else if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            // The lead byte tells the length and each further byte carries six bits: 0xE7 becomes
            // C3 A7.
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    out += '"';
    return out;
}

std::string JsonArrayFromRect(const RECT &rect)
{
    // Four numbers of at most 11 characters, three commas, two brackets and the NUL need 50 bytes
    // at most.
    char text[64];
    snprintf(text, sizeof(text), "[%ld,%ld,%ld,%ld]", rect.left, rect.top, rect.right, rect.bottom);
    return text;
}

BOOL WriteAllText(HANDLE file, const std::string &text)
{
    size_t done = 0;
    while (done < text.size()) {
        DWORD written = 0;
        // A write may take only part of the text, so the loop goes on from `done`. A success that
        // wrote nothing counts as failure, or the loop would never end.
        if (!WriteFile(file, text.data() + done, static_cast<DWORD>(text.size() - done), &written, NULL) || written == 0)
            return FALSE;
        done += written;
    }
    return TRUE;
}

BOOL AppendLineToFile(LPCWSTR path, const std::string &line)
{
    // With append access alone, each write lands at the file's current end, even if another
    // program has added to it since the open.
    HANDLE file = CreateFileW(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE)
        return FALSE;
    BOOL ok = WriteAllText(file, line + "\n");
    CloseHandle(file);
    return ok;
}
