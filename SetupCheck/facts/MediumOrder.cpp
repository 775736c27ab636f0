#include "MediumOrder.h"

#include <algorithm>

// The system's own upper-case table, from which a volume's $UpCase is written
// when it is formatted: one entry per code unit, the same in every locale, and
// none that maps a letter outside ASCII into it (dotless i stays).
extern "C" WCHAR NTAPI RtlUpcaseUnicodeChar(WCHAR c);

static WCHAR UpperCodeUnit(WCHAR c)
{
    return RtlUpcaseUnicodeChar(c);
}

static int CompareCodeUnits(LPCWSTR a, LPCWSTR b, bool upper)
{
    for (;; a++, b++) {
        WCHAR x = upper ? UpperCodeUnit(*a) : *a;
        WCHAR y = upper ? UpperCodeUnit(*b) : *b;
        // The terminator is the lowest unit: a name that starts another comes first.
        if (x != y)
            return x < y ? -1 : 1;
        if (x == L'\0')
            return 0;
    }
}

int CompareNtfsNames(LPCWSTR a, LPCWSTR b)
{
    int order = CompareCodeUnits(a, b, true);
    return order != 0 ? order : CompareCodeUnits(a, b, false);
}

BOOL IsSameNtfsName(LPCWSTR a, LPCWSTR b)
{
    return CompareCodeUnits(a, b, true) == 0;
}

int CompareDiscNames(LPCWSTR a, LPCWSTR b)
{
    return CompareCodeUnits(a, b, false);
}

std::vector<size_t> ListingOrderOnMedium(const std::vector<std::wstring> &names, MediumOrder order)
{
    std::vector<size_t> listed(names.size());
    for (size_t i = 0; i < names.size(); i++)
        listed[i] = i;
    std::stable_sort(listed.begin(), listed.end(), [&names, order](size_t a, size_t b) {
        LPCWSTR nameA = names[a].c_str(), nameB = names[b].c_str();
        return (order == MEDIUM_ORDER_NTFS ? CompareNtfsNames(nameA, nameB) : CompareDiscNames(nameA, nameB)) < 0;
    });
    return listed;
}
