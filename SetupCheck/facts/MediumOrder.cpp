#include "MediumOrder.h"

#include <algorithm>
#include <unordered_map>

// The system's own upper-case table, from which a volume's $UpCase is written
// when it is formatted: one entry per code unit, the same in every locale, and
// none that maps a letter outside ASCII into it (dotless i stays).
extern "C" WCHAR NTAPI RtlUpcaseUnicodeChar(WCHAR c);

static WCHAR UpperCodeUnit(WCHAR c)
{
    return RtlUpcaseUnicodeChar(c);
}

static int CompareCodeUnits(LPCWSTR a, LPCWSTR b, BOOL upper)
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
    int order = CompareCodeUnits(a, b, TRUE);
    return order != 0 ? order : CompareCodeUnits(a, b, FALSE);
}

BOOL IsSameNtfsName(LPCWSTR a, LPCWSTR b)
{
    return CompareCodeUnits(a, b, TRUE) == 0;
}

std::vector<std::vector<size_t>> GroupSameNtfsNames(const std::vector<std::wstring> &names)
{
    std::vector<std::vector<size_t>> groups;
    // Names are one name when their upper-cased code units are equal: the key finds a name's group.
    std::unordered_map<std::wstring, size_t> groupOfKey;
    for (size_t i = 0; i < names.size(); i++) {
        std::wstring key = names[i];
        for (size_t k = 0; k < key.size(); k++)
            key[k] = UpperCodeUnit(key[k]);
        std::pair<std::unordered_map<std::wstring, size_t>::iterator, bool> group =
            groupOfKey.insert(std::make_pair(key, groups.size()));
        if (group.second)
            groups.push_back(std::vector<size_t>());
        groups[group.first->second].push_back(i);
    }
    return groups;
}

int CompareDiscNames(LPCWSTR a, LPCWSTR b)
{
    return CompareCodeUnits(a, b, FALSE);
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
