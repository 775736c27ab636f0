#include "CommandLine.h"

OptionMatch MatchOptionValue(int argc, const wchar_t *const *argv, int *index, LPCWSTR name, std::wstring *value)
{
    std::wstring arg = argv[*index], option = name;
    if (arg.compare(0, option.size() + 1, option + L"=") == 0) {
        *value = arg.substr(option.size() + 1);
        return OPTION_VALUE;
    }
    if (arg != option)
        return OPTION_OTHER;
    if (*index + 1 >= argc)
        return OPTION_NO_VALUE;
    *value = argv[++*index];
    return OPTION_VALUE;
}

OptionMatch MatchOneOfOptions(int argc, const wchar_t *const *argv, int *index, const LPCWSTR *names, size_t count,
                              size_t *which, std::wstring *value)
{
    for (*which = 0; *which < count; ++*which) {
        OptionMatch match = MatchOptionValue(argc, argv, index, names[*which], value);
        if (match != OPTION_OTHER)
            return match;
    }
    return OPTION_OTHER;
}
