// The console programs' options that take a value, read one way by all of them.
#ifndef COMMON_COMMAND_LINE_H
#define COMMON_COMMAND_LINE_H

#include <windows.h>

#include <string>

enum OptionMatch {
    OPTION_OTHER = 0,   // another argument
    OPTION_VALUE,       // the option, with its value
    OPTION_NO_VALUE     // the option, last on the command line and without a value
};

// Whether argv[*index] is the option `name` ("--out") with a value, given as
// "--out VALUE" or as "--out=VALUE": `value` receives the value, and *index
// moves to the value's argument when it is the next one.
OptionMatch MatchOptionValue(int argc, const wchar_t *const *argv, int *index, LPCWSTR name, std::wstring *value);

// The same for any of the `count` options `names`: `*which` receives the
// index in `names` of the one argv[*index] is, when it is one.
OptionMatch MatchOneOfOptions(int argc, const wchar_t *const *argv, int *index, const LPCWSTR *names, size_t count,
                              size_t *which, std::wstring *value);

#endif
