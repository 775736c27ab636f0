// JSON values as text: the one writer of the checker's report and SARIF log,
// the probe's lines and the test helpers' records. Objects and arrays are
// built by the caller, which knows their layout; the values come from here.
#ifndef COMMON_JSON_TEXT_H
#define COMMON_JSON_TEXT_H

#include <windows.h>

#include <string>

// `text` as a quoted JSON string: quotes and backslashes escaped, control
// characters as \u00xx, everything else as it is.
std::wstring JsonString(const std::wstring &text);

// The same JSON string, as UTF-8.
std::string JsonUtf8String(const std::wstring &text);

// `text` as a JSON string, or null when it is empty.
std::wstring JsonStringOrNull(const std::wstring &text);

// A whole number in decimal.
std::wstring JsonNumber(long long value);

// true or false.
std::wstring JsonBool(bool value);

// Appends `value` to the object or array text `json` ("{" or "[" and what
// follows), with a comma when it is not the first.
void AppendJsonValue(std::wstring *json, const std::wstring &value);

#endif
