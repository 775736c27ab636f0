// UTF-16 text from and as UTF-8 bytes, as the console programs, the report
// and the test helpers write and read it.
#ifndef COMMON_TEXT_CODING_H
#define COMMON_TEXT_CODING_H

#include <windows.h>

#include <string>

// `text` as UTF-8, as the system converts it (a lone surrogate becomes U+FFFD).
std::string Utf8FromWide(const std::wstring &text);

// The `size` bytes at `bytes` decoded as UTF-8 into `text`, a sequence that
// is no UTF-8 as U+FFFD; FALSE when there was such a sequence.
BOOL WideFromUtf8(const char *bytes, size_t size, std::wstring *text);

// `text`, one byte a character: for the ids and state names the report names.
std::wstring WideFromAscii(const char *text);

#endif
