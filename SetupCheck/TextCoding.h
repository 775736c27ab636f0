// UTF-16 text from and as UTF-8 bytes, and as JSON strings: one writer for the report,
// the SARIF log, the console streams and the test helpers.
#ifndef SETUPCHECK_TEXT_CODING_H
#define SETUPCHECK_TEXT_CODING_H

#include <windows.h>

#include <string>

// `text` as UTF-8, as the system converts it (a lone surrogate becomes U+FFFD).
std::string Utf8FromWide(const std::wstring &text);

// The `size` bytes at `bytes` decoded as UTF-8 into `text`, a sequence that
// is no UTF-8 as U+FFFD; FALSE when there was such a sequence.
BOOL WideFromUtf8(const char *bytes, size_t size, std::wstring *text);

// `text` as a quoted JSON string: quotes and backslashes escaped, control
// characters as \u00xx, everything else as it is.
std::wstring JsonString(const std::wstring &text);

// The same JSON string, as UTF-8.
std::string JsonUtf8String(const std::wstring &text);

// `text`, one byte a character: for the ids and state names the report names.
std::wstring WideFromAscii(const char *text);

#endif
