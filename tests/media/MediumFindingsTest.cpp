// The medium findings file and the rule that tells which catalogue folder a
// name Windows shows on a disc was meant to be.
#include <gtest/gtest.h>

#include <string.h>

#include <algorithm>

#include "MediumFindings.h"
#include "TextCoding.h"

TEST(MeantLanguageCode, FromTheTreeNameWhenTheMediumKeepsOne)
{
    EXPECT_EQ(159, MeantLanguageCode(L"GERMAN", L"German"));
    EXPECT_EQ(156, MeantLanguageCode(L"GERMAN", L"german"));  // the tree's own mistake stays
}

TEST(MeantLanguageCode, FromTheIso9660FormOfACatalogueNameOtherwise)
{
    struct Case {
        LPCWSTR shown;
        int code;
    } cases[] = {
        {L"GERMAN", 159},      // upper case
        {L"S_CHINES", 171},    // level 1: cut to 8 characters
        {L"S_CHINESE", 171},   // level 3: whole
        {L"LITHUANI", 165},
        {L"ENGLISH", 156},
        {L"English", 156},
        {L"German", 159},      // already the catalogue name
        {L"S_CHIN", 156},      // cut shorter than any ISO 9660 level cuts: no catalogue name
        {L"COMMON", 156},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.code, MeantLanguageCode(c.shown, L"")) << c.shown;
}

TEST(ParseMediumFindings, ReadsFindingsAndFacts)
{
    MediumFacts medium;
    std::wstring error;
    ASSERT_TRUE(ParseMediumFindings(L"shown-volume\t\tjoliet\r\n"
                                    L"\n"
                                    L"tree-name\tWIN32\\GERMAN\tGerman\n"
                                    L"zip-left-out\t../x\tdots\n"
                                    L"joliet-name\tWIN64\\English\\a\tabc\n"
                                    L"joliet-limit\t\t103\n"
                                    L"volumes-differ\t\tcontents\n"
                                    L"listed\tWIN32\tSpanish\n"
                                    L"unpack-root\tC:\\Users\\u\\Downloads\\d\tby the unpacker",
                                    &medium, &error))
        << error;
    EXPECT_EQ(L"joliet", medium.shownVolume);
    ASSERT_EQ(1u, medium.shownPaths.size());
    EXPECT_EQ(L"WIN32\\GERMAN", medium.shownPaths[0]);
    EXPECT_EQ(L"German", medium.treeNames[0]);
    EXPECT_EQ(std::vector<std::wstring>{L"../x"}, medium.leftOut);
    EXPECT_EQ(std::vector<std::wstring>{L"dots"}, medium.leftOutWhy);
    EXPECT_EQ(std::vector<std::wstring>{L"WIN64\\English\\a"}, medium.jolietNames);
    EXPECT_EQ(std::vector<std::wstring>{L"abc"}, medium.jolietTreeNames);
    EXPECT_EQ(103u, medium.jolietLimit);
    EXPECT_TRUE(medium.udfContentsDiffer);
    EXPECT_FALSE(medium.udfPathsDiffer);
    EXPECT_EQ(L"C:\\Users\\u\\Downloads\\d", medium.unpackRoot);
    EXPECT_EQ(L"by the unpacker", medium.unpackBy);
    ASSERT_EQ(1u, medium.listedFolders.size());
    EXPECT_EQ(L"WIN32", medium.listedFolders[0]);
    EXPECT_EQ(L"Spanish", medium.listedNames[0]);
}

// The folders' names in the platform's item order, after the medium's order is applied.
static std::wstring ItemOrder(const wchar_t *listedFolder, std::vector<std::wstring> listed,
                              std::vector<std::wstring> hostOrder)
{
    MediumFacts medium;
    for (size_t i = 0; i < listed.size(); i++) {
        medium.listedFolders.push_back(listedFolder);
        medium.listedNames.push_back(listed[i]);
    }
    PlatformFacts platform = {};
    platform.folder = L"WIN32";
    for (size_t i = 0; i < hostOrder.size(); i++) {
        ItemFacts item = {};
        item.folder = hostOrder[i];
        platform.items.push_back(item);
    }
    OrderItemsAsListed(medium, &platform);
    std::wstring out;
    for (size_t i = 0; i < platform.items.size(); i++)
        out += (i ? L" " : L"") + platform.items[i].folder;
    return out;
}

TEST(OrderItemsAsListed, TheMediumsOrderOverTheHosts)
{
    // Joliet's records by code unit, Wine's listing by upper-cased name.
    EXPECT_EQ(L"English S_Chinese Spanish",
              ItemOrder(L"WIN32", {L"English", L"S_Chinese", L"Spanish"}, {L"English", L"Spanish", L"S_Chinese"}));
    // The platform folder as the disc names it, in any case.
    EXPECT_EQ(L"German English", ItemOrder(L"win32", {L"German", L"English"}, {L"English", L"German"}));
    // Another platform folder's order leaves this one alone, as no order does.
    EXPECT_EQ(L"English German", ItemOrder(L"WIN64", {L"German", L"English"}, {L"English", L"German"}));
    EXPECT_EQ(L"English German", ItemOrder(L"WIN32", {}, {L"English", L"German"}));
    // A folder the medium does not name stays, after the named ones.
    EXPECT_EQ(L"German English Other", ItemOrder(L"WIN32", {L"German", L"English"}, {L"Other", L"English", L"German"}));
}

TEST(ParseMediumFindings, RefusesWhatItDoesNotKnow)
{
    LPCWSTR bad[] = {
        L"disc-made-up\t\tmessage\n",       // an unknown kind
        L"installer-missing\t\tmessage\n",  // a finding: the checker decides every one itself
        L"zip-entry-climbs\t\tmessage\n",
        L"volumes-differ\t\tnames\n",      // neither paths nor contents
        L"zip-case-twins\tWIN32\n",         // two fields
        L"zip-case-twins\ta\tb\tc\n",       // four
        L"shown-volume\t\tudf\nnonsense\n",  // a later line
        L"has-volume\t\thfs\n",            // no volume the checker knows of
        L"zip-case-tw\u00efns\t\tx\n",       // not ASCII
        L"medium-kind\t\tfloppy\n",         // no medium the kit reads
        L"listing\t\tshuffled\n",           // no order a medium lists in
    };
    for (LPCWSTR text : bad) {
        MediumFacts medium;
        std::wstring error;
        EXPECT_FALSE(ParseMediumFindings(text, &medium, &error)) << text;
        EXPECT_NE(std::wstring::npos, error.find(L"line ")) << text;
    }
}

// A WIN32 folder listing `folders` as the checker gathers them below `root` on `medium`.
static PackageFacts PackageWith(const std::wstring &root, std::initializer_list<std::pair<LPCWSTR, int>> folders,
                                PackageMedium medium = PACKAGE_MEDIUM_DISC)
{
    PackageFacts facts;
    facts.root = root;
    facts.medium = medium;
    facts.platforms[0].platformClass = PLATFORM_CLASS_WIN32;
    facts.platforms[0].folder = L"WIN32";
    facts.platforms[1].platformClass = PLATFORM_CLASS_WIN64;
    facts.platforms[1].folder = L"WIN64";
    for (const auto &folder : folders) {
        ItemFacts item = {};
        item.folder = folder.first;
        item.code = folder.second;
        item.installer = root + L"\\Win32\\" + folder.first + L"\\Install.exe";
        item.description = root + L"\\Win32\\" + folder.first + L"\\DRVINFO.INI";
        facts.platforms[0].items.push_back(item);
    }
    return facts;
}

static std::vector<std::string> Ids(const std::vector<Finding> &findings)
{
    std::vector<std::string> ids;
    for (const Finding &f : findings)
        ids.push_back(f.id);
    return ids;
}

TEST(FindMediumProblems, RenamedFoldersAreAnErrorWhenTheListChanges)
{
    struct Case {
        LPCWSTR text;
        std::vector<std::string> ids;
    } cases[] = {
        // Rock Ridge names the tree; Windows shows the ISO 9660 names.
        {L"tree-name\tWIN32\\ENGLISH\tEnglish\ntree-name\tWIN32\\GERMAN\tGerman\n", {"disc-names-change-list"}},
        // No tree names on the disc: the ISO 9660 form of German is meant.
        {L"tree-name\tWIN32\\ENGLISH\t\ntree-name\tWIN32\\GERMAN\t\n", {"disc-names-change-list"}},
        // Only English is renamed, and it counts as English anyway.
        {L"tree-name\tWIN32\\ENGLISH\tEnglish\n", {"disc-names-differ"}},
        // A name that is no item's.
        {L"tree-name\tWIN32\\ENGLISH\\INSTALL.EXE\tInstall.exe\n", {}},
        {L"", {}},
    };
    PackageFacts facts = PackageWith(L"Z:\\disc", {{L"ENGLISH", 156}, {L"GERMAN", 156}});
    for (const Case &c : cases) {
        MediumFacts medium;
        std::wstring error;
        ASSERT_TRUE(ParseMediumFindings(c.text, &medium, &error)) << error;
        std::vector<Finding> findings;
        FindMediumProblems(facts, medium, &findings);
        EXPECT_EQ(c.ids, Ids(findings)) << c.text;
    }
}

TEST(FindMediumProblems, TheChangedListIsNamed)
{
    MediumFacts medium;
    std::wstring error;
    ASSERT_TRUE(ParseMediumFindings(L"shown-volume\t\tiso9660\niso-names\t\tshort\nhas-volume\t\trock-ridge\n"
                                    L"tree-name\tWIN32\\ENGLISH\tEnglish\n"
                                    L"tree-name\tWIN32\\GERMAN\tGerman\ntree-name\tWIN32\\S_CHINES\tS_Chinese\n",
                                    &medium, &error));
    std::vector<Finding> findings;
    FindMediumProblems(PackageWith(L"Z:\\disc", {{L"ENGLISH", 156}, {L"GERMAN", 156}, {L"S_CHINES", 156}}), medium,
                       &findings);
    ASSERT_EQ(1u, findings.size());
    EXPECT_EQ(FINDING_ERROR, findings[0].severity);
    EXPECT_EQ(1, findings[0].platformClass);
    for (LPCWSTR words : {L"Windows reads its ISO 9660 names, upper case and cut to 8 characters (the image has no "
                          L"Joliet volume and no UDF volume it reads); Linux shows the Rock Ridge names, which "
                          L"Windows does not read: ", L"ENGLISH, GERMAN and S_CHINES", L"every folder counts as English",
                          L"English 3 times", L"no German or S_Chinese"})
        EXPECT_NE(std::wstring::npos, findings[0].message.find(words)) << words << "\n" << findings[0].message.c_str();
}

// The package's findings that follow from the renamed folders are folded into
// the one that names the cause; XP's view of a UDF disc counts only for XP.
TEST(FindMediumProblems, ConsequencesFoldIntoTheirCause)
{
    PackageFacts facts = PackageWith(L"Z:\\disc", {{L"ENGLISH", 156}, {L"GERMAN", 156}});
    std::vector<Finding> findings = FindPackageProblems(facts);
    auto count = [&findings](const char *id) {
        return std::count_if(findings.begin(), findings.end(), [id](const Finding &f) { return strcmp(f.id, id) == 0; });
    };
    ASSERT_EQ(2, count("folder-counts-as-english"));
    ASSERT_EQ(1, count("several-english-items"));
    MediumFacts medium;
    std::wstring error;
    ASSERT_TRUE(ParseMediumFindings(L"tree-name\tWIN32\\ENGLISH\tEnglish\ntree-name\tWIN32\\GERMAN\tGerman\n"
                                    L"udf-revision\t\t2.50\nshown-volume\t\tudf\nother-volume\t\tISO 9660\n"
                                    L"volumes-differ\t\tpaths\nother-not-udf\tWIN32\\ENGLISH\t\n",
                                    &medium, &error)) << error;
    FindMediumProblems(facts, medium, &findings);
    EXPECT_EQ(1, count("disc-names-change-list"));
    EXPECT_EQ(0, count("folder-counts-as-english"));
    EXPECT_EQ(0, count("several-english-items"));
    EXPECT_EQ(1, count("disc-udf-past-xp"));

    // Links the host does not show are added to the package's, each once.
    facts.links = {L"WIN32\\French"};
    ASSERT_TRUE(ParseMediumFindings(L"link\tWIN32\\french\t\nlink\tWIN32\\German\\Readme.txt\t\n", &medium, &error))
        << error;
    AddMediumLinks(medium, &facts);
    EXPECT_EQ(facts.links, std::vector<std::wstring>({L"WIN32\\French", L"WIN32\\German\\Readme.txt"}));

    facts.oldestWindows = 0x0600;  // --oldest-windows Vista
    findings.clear();
    FindMediumProblems(facts, medium, &findings);
    EXPECT_EQ(0, count("disc-udf-past-xp"));
}

// A finding the table says another supersedes goes where that one covers its
// place (a Windows name: case-blind), and nowhere else; a finding of one
// medium goes on every other.
TEST(SettleFindings, SupersededAndOtherMediumsFindingsGo)
{
    struct Case {
        FindingId kept;
        LPCWSTR folder;
        FindingId by;         // FINDING_NONE: no other finding
        LPCWSTR covers;
        PackageMedium medium;
        bool stays;
    } cases[] = {
        {FINDING_CASE_TWINS, L"WIN32\\German", FINDING_ZIP_CASE_TWINS, L"win32\\GERMAN", PACKAGE_MEDIUM_ZIP, false},
        {FINDING_CASE_TWINS, L"WIN32\\German", FINDING_ZIP_CASE_TWINS, L"WIN32\\French", PACKAGE_MEDIUM_ZIP, true},
        {FINDING_CASE_TWINS, L"WIN32\\German", FINDING_ZIP_CASE_TWINS, L"", PACKAGE_MEDIUM_ZIP, true},
        // Covering the place is not enough: the table names who supersedes whom.
        {FINDING_CASE_TWINS, L"WIN32\\German", FINDING_DISC_NAMES_CHANGE_LIST, L"WIN32\\German", PACKAGE_MEDIUM_DISC,
         true},
        {FINDING_LANGUAGE_ON_ONE_PLATFORM, L"WIN64\\German", FINDING_ZIP_SYMBOLIC_LINK, L"WIN64\\German",
         PACKAGE_MEDIUM_ZIP, false},
        {FINDING_DISC_UDF_PAST_XP, L"", FINDING_NONE, L"", PACKAGE_MEDIUM_DISC, true},
        {FINDING_DISC_UDF_PAST_XP, L"", FINDING_NONE, L"", PACKAGE_MEDIUM_ZIP, false},
        {FINDING_ZIP_NEEDS_PASSWORD, L"", FINDING_NONE, L"", PACKAGE_MEDIUM_STICK, false},
        {FINDING_AUTORUN_MISSING, L"", FINDING_NONE, L"", PACKAGE_MEDIUM_TREE, true},
        {FINDING_AUTORUN_MISSING, L"", FINDING_NONE, L"", PACKAGE_MEDIUM_DISC, false},
        {FINDING_CASE_TWINS, L"WIN32\\German", FINDING_NONE, L"", PACKAGE_MEDIUM_STICK, true},
    };
    for (const Case &c : cases) {
        std::vector<Finding> findings = {Finding(c.kept, PLATFORM_CLASS_WIN32, c.folder, L"")};
        if (c.by != FINDING_NONE) {
            findings.push_back(Finding(c.by, PLATFORM_CLASS_WIN32, L"WIN32", L""));
            if (c.covers[0])
                findings.back().covers.push_back(c.covers);
        }
        SettleFindings(c.medium, &findings);
        bool stays = std::any_of(findings.begin(), findings.end(), [&c](const Finding &f) { return f.rule == c.kept; });
        EXPECT_EQ(c.stays, stays) << FindingRuleOf(c.kept).id << " beside " << FindingRuleOf(c.by).id << " on medium "
                                  << c.medium;
    }
}

// The findings of a disc's mastering and of what an unpacker left out, from the facts alone.
TEST(FindMediumProblems, MasteringAndUnpackingFromTheirFacts)
{
    struct Case {
        std::wstring file;
        std::vector<std::string> ids;
        LPCWSTR words;  // in the last finding's message; NULL for none
    } cases[] = {
        // Joliet: cut where the tree names it longer, or with nothing to compare, at the tool's full length.
        {L"joliet-limit\t\t64\njoliet-name\tWIN32\\Read\tReadme\n", {"disc-joliet-names-cut"},
         L"keeps 64 characters of a name on this image, and Windows shows these names cut to that length: WIN32\\Read;"},
        {L"joliet-limit\t\t103\njoliet-name\tWIN32\\" + std::wstring(80, L'a') + L"\t\n", {}, NULL},
        {L"joliet-limit\t\t103\njoliet-name\tWIN32\\" + std::wstring(103, L'a') + L"\t\n",
         {"disc-joliet-names-cut"}, L"(probably: they have that full length"},
        // Every Windows reads a UDF volume of 2.01: none sees the Joliet names.
        {L"udf-revision\t\t2.01\njoliet-limit\t\t64\njoliet-name\tWIN32\\Read\tReadme\n", {}, NULL},
        {L"udf-revision\t\t2.50\njoliet-limit\t\t64\njoliet-name\tWIN32\\Read\tReadme\n",
         {"disc-joliet-names-cut"}, NULL},
        // UDF past 2.01 that Windows shows, with another tree beside it: what XP sees instead.
        {L"udf-revision\t\t2.50\nshown-volume\t\tudf\nother-volume\t\tJoliet\nvolumes-differ\t\tpaths\n"
         L"other-not-udf\tWIN32\\A\t\nother-not-udf\tWIN32\\B\t\n",
         {"disc-udf-past-xp"}, L"revision 2.50, which Windows XP does not read (it reads up to 2.01): XP users see "
                               L"the Joliet part instead, which names the entries otherwise: WIN32\\A, WIN32\\B;"},
        {L"udf-revision\t\t2.01\nshown-volume\t\tudf\nother-volume\t\tJoliet\nvolumes-differ\t\tpaths\n", {}, NULL},
        {L"udf-revision\t\t2.50\nshown-volume\t\tudf\nvolumes-differ\t\tpaths\n", {}, NULL},
        {L"udf-revision\t\t2.50\nshown-volume\t\tudf\nother-volume\t\tJoliet\n", {}, NULL},
        {L"udf-revision\t\t2.01\nother-volume\t\tJoliet\nvolumes-differ\t\tcontents\nudf-only\tA\t\n",
         {"disc-udf-iso-differ"}, L"(only in UDF: A): Windows reads UDF, a Windows that reads no UDF reads the other"},
        {L"udf-revision\t\t2.60\nother-volume\t\tJoliet\nvolumes-differ\t\tcontents\n", {"disc-udf-iso-differ"},
         L"(some files differ in size): Windows reads UDF, Windows XP reads the other"},
        {L"udf-revision\t\t2.01\nother-volume\t\tISO 9660\nvolumes-differ\t\tcontents\nudf-only\tA\t\n",
         {"disc-udf-iso-differ"}, L"(their files and folders differ in number, depth or size)"},
        // What the unpacker left out: each climbing entry, the refused ones by method, those behind a password.
        {L"zip-left-out\tC:x\tdrive\nzip-left-out\ta\\b\tmethod 14\nzip-left-out\tc\tpassword\n"
         L"zip-left-out\td\tmethod 12\nzip-left-out\te\tmethod 14\nzip-left-out\tf\tmethod 7\n"
         L"zip-left-out\tg\tstrong-encryption\n",
         {"zip-entry-climbs", "zip-method-refused", "zip-method-refused", "zip-method-refused",
          "zip-method-refused", "zip-needs-password"},
         L"The zip's entry c is encrypted"},
        {L"zip-left-out\ta\tmethod 14\nzip-left-out\tb\tmethod 14\n", {"zip-method-refused"},
         L"refuses the zip's LZMA entries (a, b):"},
        // A name in a code page reads the same everywhere where it is ASCII.
        {L"zip-code-page-name\tWIN32\\Readme.txt\t\nzip-code-page-name\tWIN32\\Erkl\u00e4rung.txt\t\n",
         {"zip-name-not-utf8"}, L"stores the name \"WIN32/Erkl\u00e4rung.txt\" without the UTF-8 flag"},
    };
    PackageFacts facts = PackageWith(L"Z:\\disc", {{L"English", 156}});
    for (const Case &c : cases) {
        MediumFacts medium;
        std::wstring error;
        ASSERT_TRUE(ParseMediumFindings(c.file, &medium, &error)) << error;
        facts.medium = medium.leftOut.empty() && medium.codePageNames.empty() ? PACKAGE_MEDIUM_DISC : PACKAGE_MEDIUM_ZIP;
        std::vector<Finding> findings;
        FindMediumProblems(facts, medium, &findings);
        EXPECT_EQ(c.ids, Ids(findings)) << Utf8FromWide(c.file);
        if (c.words != NULL && !findings.empty()) {
            EXPECT_NE(std::wstring::npos, findings.back().message.find(c.words)) << Utf8FromWide(findings.back().message);
        }
    }
}

TEST(FindMediumProblems, TheUnpackRootAgainstTheDeepestRoot)
{
    // \Win32\English\Install.exe has 26 characters: roots up to 259 - 26 = 233 characters work.
    PackageFacts facts = PackageWith(L"Z:\\p", {{L"English", 156}}, PACKAGE_MEDIUM_ZIP);
    struct Case {
        size_t length;
        bool tooDeep;
    } cases[] = {{233, false}, {234, true}, {40, false}};
    for (const Case &c : cases) {
        MediumFacts medium;
        medium.unpackRoot = L"C:\\" + std::wstring(c.length - 3, L'd');
        medium.unpackBy = L"by the unpacker";
        std::vector<Finding> findings;
        FindMediumProblems(facts, medium, &findings);
        EXPECT_EQ(c.tooDeep ? std::vector<std::string>{"zip-root-too-deep"} : std::vector<std::string>{},
                  Ids(findings))
            << c.length;
    }
}

// Whether the caption predicted from the items is the medium's: only where the
// items stand in its own order, which a host that sorts cannot give by itself.
TEST(ListingOfMedium, ExactOnlyInTheMediumsOwnOrder)
{
    struct Case {
        LPCWSTR file;      // the medium findings file
        bool asWritten;
        bool sortedHere;   // Wine
        MediumListing listing;
    } cases[] = {
        {L"", false, true, MEDIUM_LISTING_NONE},
        {L"listing\t\twritten\n", false, true, MEDIUM_LISTING_NONE},
        // A FAT drive's folder under Wine: sorted, and nothing says the order written.
        {L"", true, true, MEDIUM_LISTING_NOT_READ},
        // The same on Windows, whose listing is the drive's.
        {L"", true, false, MEDIUM_LISTING_WRITTEN},
        {L"listing\t\twritten\nlisted\tWIN32\tThai\n", true, true, MEDIUM_LISTING_WRITTEN},
        {L"listed\tWIN32\tThai\n", true, true, MEDIUM_LISTING_WRITTEN},
        // Joliet records stand by name: exact, but not an order written.
        {L"listing\t\tby-name\nlisted\tWIN32\tThai\n", true, true, MEDIUM_LISTING_BY_NAME},
    };
    for (const Case &c : cases) {
        MediumFacts medium;
        std::wstring error;
        ASSERT_TRUE(ParseMediumFindings(c.file, &medium, &error)) << error;
        EXPECT_EQ(c.listing, ListingOfMedium(medium, c.asWritten, c.sortedHere))
            << "as written " << c.asWritten << ", sorted here " << c.sortedHere;
    }
}

// A package one folder down on a medium: the facts of the medium named from its top become the package's.
TEST(RebaseMediumFacts, PathsBelowTheFolderLoseItOthersGo)
{
    MediumFacts medium;
    std::wstring error;
    ASSERT_TRUE(ParseMediumFindings(L"listed\tWIN32\tStray\n"
                                    L"listed\tDrivers\\WIN32\tThai\n"
                                    L"listed\tdrivers\\WIN32\tEnglish\n"
                                    L"listed\tDriversOld\\WIN32\tGerman\n"
                                    L"tree-name\tDRIVERS\\WIN32\\GERMAN\tGerman\n"
                                    L"link\tDrivers\\WIN32\\Thai\\Install.exe\t\n"
                                    L"unpack-root\tC:\\Users\\u\\Downloads\\m\tby default\n",
                                    &medium, &error))
        << error;
    RebaseMediumFacts(L"Drivers", &medium);
    EXPECT_EQ((std::vector<std::wstring>{L"WIN32", L"WIN32"}), medium.listedFolders);
    EXPECT_EQ((std::vector<std::wstring>{L"Thai", L"English"}), medium.listedNames);
    EXPECT_EQ((std::vector<std::wstring>{L"WIN32\\GERMAN"}), medium.shownPaths);
    EXPECT_EQ((std::vector<std::wstring>{L"WIN32\\Thai\\Install.exe"}), medium.links);
    EXPECT_EQ(L"C:\\Users\\u\\Downloads\\m\\Drivers", medium.unpackRoot);
    EXPECT_EQ(L"Drivers", medium.mediumRoot);
}

TEST(AdoptAutoPlayOfTop, OpenNamingTheFoldersLauncherStartsIt)
{
    struct Case {
        LPCWSTR program;
        AutoPlayProgramState state;
    } cases[] = {
        {L"Drivers\\Setup.exe", AUTOPLAY_PROGRAM_LAUNCHER},
        {L"DRIVERS\\SETUP.EXE", AUTOPLAY_PROGRAM_LAUNCHER},
        {L"Drivers\\Tools\\Setup.exe", AUTOPLAY_PROGRAM_OTHER},
        {L"Other\\Setup.exe", AUTOPLAY_PROGRAM_OTHER},
        {L"Drivers\\Install.exe", AUTOPLAY_PROGRAM_OTHER},
    };
    for (const Case &c : cases) {
        AutoPlayFacts autoPlay;
        autoPlay.program = c.program;
        autoPlay.programState = AUTOPLAY_PROGRAM_OTHER;
        AdoptAutoPlayOfTop(L"Drivers", &autoPlay);
        EXPECT_EQ(c.state, autoPlay.programState) << c.program;
    }
}
