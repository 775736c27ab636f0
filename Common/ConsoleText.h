// Text for the console programs' standard output and error streams.
#ifndef COMMON_CONSOLE_TEXT_H
#define COMMON_CONSOLE_TEXT_H

#include <windows.h>

#include <string>

// Writes `text` to the stream (STD_OUTPUT_HANDLE, STD_ERROR_HANDLE): to a
// console as it is, or as UTF-8 to a file or pipe.
void WriteText(DWORD stream, const std::wstring &text);

#endif
