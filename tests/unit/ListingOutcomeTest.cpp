/*
 * Checks how a series of listed language folders settles two results: the language code to
 * preselect and the folder that supplies the caption. Each case starts an outcome from the system
 * language, feeds it the folders in listing order and compares both. The preselection is the
 * system language if it was among the folders and English otherwise, while the caption folder is
 * the last one fed, or empty when there was none. A second test turns an item's code and a
 * platform class into an installer path under the package root.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalogue/LanguageCatalogue.h"
#include "package/ListingOutcome.h"
#include "package/PackagePaths.h"

namespace {

// A folder name the catalogue doesn't hold yields English's code, so a misspelling here would not
// fail by itself but would turn the case into an English one.
const int GERMAN = LanguageCodeFromFolderName(L"German");
const int FRENCH = LanguageCodeFromFolderName(L"French");
const int JAPANESE = LanguageCodeFromFolderName(L"Japanese");

struct Listed {
    std::wstring folder;
    int code;
};

struct OutcomeCase {
    const char *what;
    int systemCode;
    std::vector<Listed> listing;
    int preselection;
    std::wstring captionFolder;
};

TEST(ListingOutcome, PreselectionAndCaptionFolder)
{
    // 259 characters, which with the null fill a MAX_PATH buffer exactly.
    const std::wstring longName(MAX_PATH - 1, L'n');
    const OutcomeCase cases[] = {
        {"nothing listed", GERMAN, {}, LANGUAGE_CODE_ENGLISH, L""},
        {"system language listed first", GERMAN,
         {{L"German", GERMAN}, {L"English", LANGUAGE_CODE_ENGLISH}, {L"French", FRENCH}}, GERMAN, L"French"},
        {"system language listed last", FRENCH,
         {{L"English", LANGUAGE_CODE_ENGLISH}, {L"French", FRENCH}}, FRENCH, L"French"},
        // English even where no English folder is listed: the list falls back then.
        {"system language not listed", JAPANESE,
         {{L"German", GERMAN}, {L"French", FRENCH}}, LANGUAGE_CODE_ENGLISH, L"French"},
        {"English system", LANGUAGE_CODE_ENGLISH,
         {{L"German", GERMAN}, {L"English", LANGUAGE_CODE_ENGLISH}}, LANGUAGE_CODE_ENGLISH, L"English"},
        // A folder outside the catalogue still takes the caption when listed last.
        {"folder outside the catalogue last", GERMAN,
         {{L"German", GERMAN}, {L"Common Files", LANGUAGE_CODE_ENGLISH}}, GERMAN, L"Common Files"},
        {"longest listed name", GERMAN, {{L"German", GERMAN}, {longName, FRENCH}}, GERMAN, longName},
    };
    for (const OutcomeCase &c : cases) {
        // The outcome builds up over the listing, so each case needs a fresh one, initialised
        // before the first update.
        ListingOutcome outcome;
        InitListingOutcome(c.systemCode, &outcome);
        for (const Listed &listed : c.listing)
            UpdateListingOutcome(listed.folder.c_str(), listed.code, &outcome);
        EXPECT_EQ(outcome.preselection, c.preselection) << c.what;
        EXPECT_EQ(std::wstring(outcome.captionFolder), c.captionFolder) << c.what;
    }
}

TEST(ListingOutcome, InstallerOfAnItemIsTheCataloguesFolderOfItsCode)
{
    WCHAR out[PATH_BUFFER_SIZE];
    const struct {
        int code;
        PlatformClass platformClass;
        const wchar_t *path;
    } cases[] = {
        {GERMAN, PLATFORM_CLASS_WIN32, L"D:\\Pkg\\Win32\\German\\Install.exe"},
        {FRENCH, PLATFORM_CLASS_WIN64, L"D:\\Pkg\\Win64\\French\\Install.exe"},
        // No item selected (-1) or a code outside the catalogue starts English's.
        {-1, PLATFORM_CLASS_WIN32, L"D:\\Pkg\\Win32\\English\\Install.exe"},
        {LANGUAGE_CODE_LAST + 1, PLATFORM_CLASS_WIN64, L"D:\\Pkg\\Win64\\English\\Install.exe"},
    };
    for (const auto &c : cases) {
        EXPECT_TRUE(FormatItemInstallerPath(L"D:\\Pkg", c.code, c.platformClass, out)) << c.code;
        EXPECT_STREQ(out, c.path) << c.code;
    }
    // The leftover X shows that a refused call empties the buffer itself, so no path from an
    // earlier call survives in it.
    out[0] = L'X';
    EXPECT_FALSE(FormatItemInstallerPath(L"D:\\Pkg", GERMAN, PLATFORM_CLASS_NONE, out));
    EXPECT_STREQ(out, L"");
    EXPECT_FALSE(FormatItemInstallerPath(L"", GERMAN, PLATFORM_CLASS_WIN32, out));
}

}  // namespace
