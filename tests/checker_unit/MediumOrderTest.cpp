#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "MediumOrder.h"
#include "TextCoding.h"
#include "WholeFile.h"

namespace {

struct LastNameCase {
    const char *what;
    std::vector<std::wstring> names;  // in the order a tree lists them
    const wchar_t *ntfs;              // the name NTFS lists last; NULL for none
    const wchar_t *disc;              // the name a Joliet disc lists last
};

// The NTFS column is what a folder on a volume made by mkntfs lists last
// (read back through ntfs-3g), the disc column what xorriso and genisoimage
// write last in a Joliet directory.
const LastNameCase kLastNameCases[] = {
    {"no folder", {}, NULL, NULL},
    {"a single folder", {L"German"}, L"German", L"German"},
    {"case: NTFS ignores it, a disc counts it", {L"english", L"German"}, L"German", L"english"},
    {"an underscore after upper-cased letters, before lower-case ones", {L"Thai", L"T_Chinese", L"Turkish"},
     L"T_Chinese", L"Turkish"},
    {"the catalogue's S names", {L"Swedish", L"S_Chinese", L"Spanish", L"Slovakian"}, L"S_Chinese", L"Swedish"},
    {"a name that starts another comes first", {L"Abc", L"Ab"}, L"Abc", L"Abc"},
    {"a prefix in another case", {L"ABC", L"ab"}, L"ABC", L"ab"},
    {"a blank inside a longer name", {L"Ab c", L"Abc", L"Ab"}, L"Abc", L"Abc"},
    {"y with diaeresis is upper-cased above A with macron", {L"\x0101" L"b", L"\x00FF" L"a"}, L"\x00FF" L"a",
     L"\x0101" L"b"},
    {"Greek: small omega sorts as capital omega", {L"\x03C9" L"a", L"\x03A9" L"mega"}, L"\x03A9" L"mega",
     L"\x03C9" L"a"},
    {"no mapping into ASCII: dotless i stays above I", {L"Ib", L"\x0131" L"a"}, L"\x0131" L"a", L"\x0131" L"a"},
    {"no mapping into ASCII: long s stays above S", {L"\x017F" L"a", L"Sb"}, L"\x017F" L"a", L"\x017F" L"a"},
    {"micro sign is not capital mu", {L"\x039C" L"b", L"\x00B5" L"a"}, L"\x039C" L"b", L"\x039C" L"b"},
    {"title-case DZ keeps its code unit, small dz becomes capital DZ",
     {L"\x01C5" L"b", L"\x01C6" L"c", L"\x01C4" L"a"}, L"\x01C5" L"b", L"\x01C6" L"c"},
};

std::string Named(const wchar_t *name)
{
    return name ? Utf8FromWide(name) : std::string("(none)");
}

// The name a medium lists last, or NULL for none.
const wchar_t *LastOnMedium(const std::vector<std::wstring> &names, MediumOrder order)
{
    std::vector<size_t> listed = ListingOrderOnMedium(names, order);
    return listed.empty() ? NULL : names[listed.back()].c_str();
}

TEST(MediumOrder, LastNameOnEachMedium)
{
    for (const LastNameCase &c : kLastNameCases) {
        EXPECT_EQ(Named(LastOnMedium(c.names, MEDIUM_ORDER_NTFS)), Named(c.ntfs)) << c.what;
        EXPECT_EQ(Named(LastOnMedium(c.names, MEDIUM_ORDER_DISC)), Named(c.disc)) << c.what;
    }
}

// Whatever order a tree lists them in, the medium lists them in its own.
TEST(MediumOrder, ListingDoesNotDependOnTheTree)
{
    for (const LastNameCase &c : kLastNameCases) {
        std::vector<std::wstring> reversed(c.names.rbegin(), c.names.rend());
        for (MediumOrder order : {MEDIUM_ORDER_NTFS, MEDIUM_ORDER_DISC}) {
            std::vector<size_t> fromTree = ListingOrderOnMedium(c.names, order);
            std::vector<size_t> fromReversed = ListingOrderOnMedium(reversed, order);
            ASSERT_EQ(fromTree.size(), c.names.size()) << c.what;
            ASSERT_EQ(fromReversed.size(), c.names.size()) << c.what;
            for (size_t i = 0; i < fromTree.size(); i++)
                EXPECT_EQ(Named(c.names[fromTree[i]].c_str()), Named(reversed[fromReversed[i]].c_str()))
                    << c.what << ", place " << i;
        }
    }
}

struct CompareCase {
    const wchar_t *a;
    const wchar_t *b;
    int ntfs;  // the sign of CompareNtfsNames(a, b)
    int disc;  // the sign of CompareDiscNames(a, b)
};

const CompareCase kCompareCases[] = {
    {L"German", L"German", 0, 0},
    {L"", L"A", -1, -1},
    // Names equal but for case: NTFS orders them by their code units as written.
    {L"german", L"German", 1, 1},
    {L"GERMAN", L"german", -1, -1},
    {L"english", L"German", -1, 1},
    {L"Ab", L"Ab!", -1, -1},
    // A surrogate pair is two code units, each left as it is.
    {L"\xD801\xDC28", L"\xD801\xDC00", 1, 1},
    {L"\xD83D\xDE00", L"\xFF21", -1, -1},
};

int Sign(int value)
{
    return value < 0 ? -1 : value > 0 ? 1 : 0;
}

TEST(MediumOrder, CompareNames)
{
    for (const CompareCase &c : kCompareCases) {
        EXPECT_EQ(Sign(CompareNtfsNames(c.a, c.b)), c.ntfs) << Utf8FromWide(c.a) << " against " << Utf8FromWide(c.b);
        EXPECT_EQ(Sign(CompareDiscNames(c.a, c.b)), c.disc) << Utf8FromWide(c.a) << " against " << Utf8FromWide(c.b);
        EXPECT_EQ(Sign(CompareNtfsNames(c.b, c.a)), -c.ntfs) << Utf8FromWide(c.b) << " against " << Utf8FromWide(c.a);
    }
}

struct SameNameCase {
    const wchar_t *a;
    const wchar_t *b;
    bool same;  // one name in a folder of an NTFS volume
};

// Where the system's table and a locale's (or Unicode's full) case mapping part.
const SameNameCase kSameNameCases[] = {
    {L"Install.txt", L"INSTALL.TXT", true},
    {L"\x00FF" L"a", L"\x0178" L"A", true},    // y with diaeresis, its capital outside Latin-1
    {L"\x03C9", L"\x03A9", true},              // omega
    {L"\x01C6", L"\x01C4", true},              // small dz, capital DZ
    {L"\x0131" L"nstall.txt", L"Install.txt", false},  // dotless i
    {L"\x017F" L"etup", L"Setup", false},       // long s
    {L"\x00B5", L"\x039C", false},             // micro sign, capital mu
    {L"\x01C5", L"\x01C4", false},             // title-case Dz keeps its code unit
    {L"Stra\x00DF" L"e", L"STRASSE", false},    // sharp s has no one-unit capital
    {L"Ab", L"Abc", false},
};

TEST(MediumOrder, SameNameInAFolder)
{
    for (const SameNameCase &c : kSameNameCases) {
        EXPECT_EQ(IsSameNtfsName(c.a, c.b) != FALSE, c.same) << Utf8FromWide(c.a) << " and " << Utf8FromWide(c.b);
        EXPECT_EQ(IsSameNtfsName(c.b, c.a) != FALSE, c.same) << Utf8FromWide(c.b) << " and " << Utf8FromWide(c.a);
    }
}

// The kit's upper-case table (UPCASE_TABLE), which the zip's view merges
// names by, as {unit: its upper case} for the units it changes.
std::map<WCHAR, WCHAR> ReadKitUpcaseTable()
{
    std::map<WCHAR, WCHAR> table;
    WCHAR path[MAX_PATH];
    DWORD length = GetEnvironmentVariableW(L"UPCASE_TABLE", path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return table;
    std::string bytes;
    ReadWholeFile(path, SIZE_MAX, &bytes);
    std::istringstream lines(bytes);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        std::string unit, upper;
        fields >> unit >> upper;
        table[static_cast<WCHAR>(std::strtoul(unit.c_str(), NULL, 16))] =
            static_cast<WCHAR>(std::strtoul(upper.c_str(), NULL, 16));
    }
    return table;
}

// The kit and the checker part a folder's names alike: over every code unit,
// the units the checker finds one name are those the kit's table upper-cases
// to one unit.
TEST(MediumOrder, KitTableMergesAsTheChecker)
{
    std::map<WCHAR, WCHAR> table = ReadKitUpcaseTable();
    ASSERT_GT(table.size(), 1000u) << "UPCASE_TABLE names no table of the kit";
    std::vector<std::wstring> names;
    for (unsigned unit = 1; unit <= 0xFFFF; unit++)
        names.push_back(std::wstring(1, static_cast<WCHAR>(unit)));
    std::vector<std::vector<size_t>> groups = GroupSameNtfsNames(names);
    std::map<WCHAR, size_t> groupOfKey;  // the table's upper case -> the checker's group
    int differences = 0;
    for (size_t g = 0; g < groups.size(); g++) {
        WCHAR first = 0;
        for (size_t i : groups[g]) {
            WCHAR unit = names[i][0];
            std::map<WCHAR, WCHAR>::const_iterator upper = table.find(unit);
            WCHAR key = upper == table.end() ? unit : upper->second;
            std::pair<std::map<WCHAR, size_t>::iterator, bool> known = groupOfKey.insert(std::make_pair(key, g));
            if (i == groups[g][0])
                first = key;
            if ((known.first->second != g || key != first) && differences++ < 20)
                ADD_FAILURE() << std::hex << "U+" << unsigned(unit) << ": the kit's table upper-cases it to U+"
                              << unsigned(key) << "; the checker finds it " << (key != first ? "" : "not ")
                              << "one name with U+" << unsigned(names[groups[g][0]][0]);
        }
    }
    EXPECT_EQ(groupOfKey.size(), groups.size()) << "the kit's table merges other units than the checker";
}

}  // namespace
