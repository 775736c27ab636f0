#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

#include "catalogue/LanguageCatalogue.h"

namespace {

std::wstring FolderOf(int code)
{
    WCHAR out[LANGUAGE_FOLDER_NAME_SIZE];
    FolderNameFromLanguageCode(code, out);
    return out;
}

// The names themselves are the guide's table, which the checker's tests hold
// the catalogue to; here each code's name leads back to that code alone.
TEST(LanguageCatalogue, EveryCodeRoundTripsThroughItsFolderName)
{
    std::set<std::wstring> names;
    for (int code = LANGUAGE_CODE_FIRST; code <= LANGUAGE_CODE_LAST; code++) {
        SCOPED_TRACE(code);
        std::wstring name = FolderOf(code);
        EXPECT_FALSE(name.empty());
        EXPECT_TRUE(names.insert(name).second) << "named twice";
        EXPECT_EQ(LanguageCodeFromFolderName(name.c_str()), code);
    }
    EXPECT_EQ(names.size(), 27u);
}

TEST(LanguageCatalogue, CodesOutsideTheCatalogueNameEnglish)
{
    for (int code : {-1, 0, 150, 178, 191, 0x7fffffff, static_cast<int>(0x80000000u)})
        EXPECT_EQ(FolderOf(code), L"English") << code;
}

TEST(LanguageCatalogue, ChineseFolderNamesAreNotDisplayNames)
{
    EXPECT_EQ(FolderOf(171), L"S_Chinese");
    EXPECT_EQ(FolderOf(175), L"T_Chinese");
}

TEST(LanguageCatalogue, OtherFolderNamesCountAsEnglish)
{
    for (const wchar_t *name : {L"german", L"GERMAN", L"German ", L" German", L"Germa", L"Germany",
                                L"Simplified Chinese", L"Common", L"", L"s_chinese", L"S-Chinese"})
        EXPECT_EQ(LanguageCodeFromFolderName(name), 156) << std::wstring(name).size();
}

struct LangIdCase {
    LANGID langId;
    WORD code;
};

TEST(LanguageCatalogue, SystemLanguageTable)
{
    const LangIdCase cases[] = {
        {1025, 151}, {3073, 156},                                 // Arabic: only Saudi Arabia
        {1027, 152}, {1029, 153}, {1030, 154}, {1043, 155}, {2067, 155},
        {1033, 156}, {2057, 156}, {3081, 156}, {1024, 156}, {0, 156}, {0xFFFF, 156},
        {1035, 157}, {1036, 158}, {2060, 158}, {3084, 158}, {4108, 158}, {5132, 158}, {6156, 158},
        {7180, 156},                                              // French sublanguage 7
        {1031, 159}, {2055, 159}, {3079, 159}, {4103, 159}, {5127, 159}, {6151, 156},
        {1032, 160}, {1038, 161}, {1040, 162}, {2064, 162}, {1041, 163},
        {1042, 164}, {2066, 164}, {1063, 165}, {1044, 166}, {2068, 166}, {1045, 167},
        {1046, 168}, {2070, 168}, {1048, 169}, {1049, 170},
        {2052, 171}, {3076, 171}, {4100, 156}, {5124, 156}, {1028, 175},
        {1051, 172}, {1053, 174}, {2077, 174}, {1054, 176}, {1055, 177},
        {1034, 173}, {3082, 173}, {20490, 173}, {21514, 156},     // Spanish 1..20, not 21
        {0x0007, 156}, {0x000A, 156},                             // primary language alone
    };
    for (const LangIdCase &c : cases)
        EXPECT_EQ(LanguageCodeFromLangId(c.langId), c.code) << c.langId;
}

TEST(LanguageCatalogue, TableHoldsSixtyOneIdentifiersNoneOfThemEnglish)
{
    int held = 0;
    for (unsigned id = 0; id <= 0xFFFF; id++) {
        WORD code = LanguageCodeFromLangId(static_cast<LANGID>(id));
        ASSERT_TRUE(code >= 151 && code <= 177) << id;
        if (code != 156)
            held++;
    }
    EXPECT_EQ(held, 61);
}

// Run under a chosen LC_ALL, which Wine turns into the system default language.
TEST(RealSystem, LanguageCode)
{
    const char *expected = std::getenv("EXPECT_SYSTEM_CODE");
    if (expected == nullptr)
        GTEST_SKIP() << "EXPECT_SYSTEM_CODE is not set";
    EXPECT_EQ(LanguageCodeFromSystem(), std::atoi(expected)) << "LANGID " << GetSystemDefaultLangID();
}

}  // namespace
