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

// Each identifier the table holds is a row of the guide's table of folder names,
// which check.PackageGuide holds the table to in both directions; here the
// identifiers beside them that it does not hold fall back to English.
TEST(LanguageCatalogue, IdentifiersBesideTheTableNameEnglish)
{
    const LANGID fallbacks[] = {
        3073,                         // Arabic: only Saudi Arabia (1025)
        1033, 2057, 3081,             // English is never in the table
        1024, 0, 0xFFFF,
        7180,                         // French sublanguage 7, after 1 to 6
        6151,                         // German sublanguage 6, after 1 to 5
        4100, 5124,                   // Chinese: Singapore, Macao (PRC and Hong Kong are held)
        21514,                        // Spanish 21, after 1 to 20
        0x0007, 0x000A,               // a primary language alone
    };
    for (LANGID langId : fallbacks)
        EXPECT_EQ(LanguageCodeFromLangId(langId), 156) << langId;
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
