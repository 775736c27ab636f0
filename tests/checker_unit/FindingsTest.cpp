#include <gtest/gtest.h>

#include <windows.h>

#include <string.h>

#include <string>
#include <vector>

#include "FindingRules.h"
#include "Findings.h"
#include "InstallerFile.h"
#include "DescriptionFile.h"
#include "NameRules.h"
#include "WindowsReleases.h"
#include "Sarif.h"
#include "WindowsReading.h"
#include "TextCoding.h"

namespace {

// Both sides of each edge of the names no Windows medium holds.
TEST(Findings, NameProblemFromName)
{
    struct NameCase {
        const wchar_t *name;
        bool problem;
    };
    const NameCase cases[] = {
        // The device names, bare, in any case, with any extension.
        {L"CON", true},      {L"PRN", true},       {L"AUX", true},      {L"NUL", true},
        {L"Nul", true},      {L"nul", true},       {L"aux.txt", true},  {L"con.tar.gz", true},
        {L"COM1", true},     {L"com9", true},      {L"LPT1", true},     {L"LPT9", true},
        {L"Lpt5.ini", true},
        // One letter or digit more or less, or past the numbered range, names a file.
        {L"CON1", false},    {L"NULL", false},     {L"NU", false},      {L"AUXILIARY", false},
        {L"CONSOLE", false}, {L"COM", false},      {L"COM0", false},    {L"COM10", false},
        {L"LPT0", false},    {L"LPT10", false},    {L"LPT", false},     {L"xnul", false},
        {L"nul_", false},    {L"German", false},   {L"S_Chinese", false}, {L".nul", false},
        // A trailing dot is dropped: "nul." is a problem already for the dot.
        {L"nul.", true},     {L"German.", true},   {L"German ", true},  {L"a*b", true},
        {L"a<b", true},      {L"a:b", true},       {L"a\x1f-b", true}, {L"", false},
    };
    for (const NameCase &c : cases)
        EXPECT_EQ(NameProblemFromName(c.name) != NULL, c.problem) << Utf8FromWide(c.name);
    // A device name says so, not some other reason.
    EXPECT_STREQ(NameProblemFromName(L"NUL"), NameProblemFromName(L"COM1"));
    EXPECT_STREQ(NameProblemFromName(L"aux.txt"), NameProblemFromName(L"LPT9"));
}

TEST(Findings, LanguageCodesFromNearName)
{
    enum { ENGLISH = 156, GERMAN = 159, S_CHINESE = 171, T_CHINESE = 175, THAI = 176 };
    struct NearCase {
        const wchar_t *name;
        std::vector<int> codes;
        BOOL caseOnly;
    };
    const NearCase cases[] = {
        {L"German", {}, FALSE},                        // a catalogue name is none
        {L"german", {GERMAN}, TRUE},
        {L"GERMAN", {GERMAN}, TRUE},
        {L"Germn", {GERMAN}, FALSE},                   // one edit
        {L"Grman", {GERMAN}, FALSE},
        {L"Germaan", {GERMAN}, FALSE},
        {L"Chinese", {S_CHINESE, T_CHINESE}, FALSE},   // two edits from both: both named
        {L"X_Chinese", {S_CHINESE, T_CHINESE}, FALSE}, // one edit from both
        {L"S_Chinse", {S_CHINESE}, FALSE},             // nearer to one
        {L"Englisch", {ENGLISH}, FALSE},
        {L"Gxrmxnx", {}, FALSE},                       // three edits: too far
        {L"Tai", {}, FALSE},                           // short names match too much
        {L"Thia", {THAI}, FALSE},
        {L"Common", {}, FALSE},
    };
    for (const NearCase &c : cases) {
        BOOL caseOnly = 2;
        EXPECT_EQ(LanguageCodesFromNearName(c.name, &caseOnly), c.codes) << Utf8FromWide(c.name);
        EXPECT_EQ(caseOnly, c.caseOnly) << Utf8FromWide(c.name);
    }
}

TEST(Findings, NewerWindowsFromSubsystemVersion)
{
    const PlatformClass W32 = PLATFORM_CLASS_WIN32, W64 = PLATFORM_CLASS_WIN64;
    struct VersionCase {
        unsigned major, minor;
        PlatformClass platformClass;
        const wchar_t *oldest;  // NULL: every Windows of the class starts it
    };
    const VersionCase cases[] = {
        {3, 10, W32, NULL},         {4, 0, W32, NULL},         {5, 0, W32, NULL},
        {5, 1, W32, NULL},          {5, 2, W32, L"Windows XP x64 and Server 2003"},
        {5, 3, W32, L"Windows Vista"}, {6, 0, W32, L"Windows Vista"}, {6, 1, W32, L"Windows 7"},
        {6, 2, W32, L"Windows 8"},  {6, 3, W32, L"Windows 8.1"}, {6, 4, W32, L"Windows 10"},
        {7, 0, W32, L"Windows 10"}, {10, 0, W32, L"Windows 10"}, {10, 1, W32, L""},
        {11, 0, W32, L""},          {0xffff, 0xffff, W32, L""},
        // The oldest x64 Windows, XP x64, is 5.2.
        {5, 1, W64, NULL},          {5, 2, W64, NULL},         {5, 3, W64, L"Windows Vista"},
        {6, 0, W64, L"Windows Vista"}, {10, 0, W64, L"Windows 10"}, {10, 1, W64, L""},
    };
    for (const VersionCase &c : cases) {
        LPCWSTR oldest = NewerWindowsFromSubsystemVersion(c.major, c.minor, c.platformClass);
        std::string name = std::to_string(c.major) + "." + std::to_string(c.minor) + " class " +
                           std::to_string(c.platformClass);
        if (c.oldest == NULL)
            EXPECT_TRUE(oldest == NULL) << name << ": " << Utf8FromWide(oldest ? oldest : L"");
        else if (oldest == NULL)
            ADD_FAILURE() << name << ": no finding, want " << Utf8FromWide(c.oldest);
        else
            EXPECT_EQ(std::wstring(oldest), c.oldest) << name;
    }
}

// How a description file's first bytes are stored, as the profile readers tell it.
TEST(WindowsReading, DescriptionEncodingFromBytes)
{
    auto utf16 = [](const std::wstring &text, bool bigEndian) {
        std::string bytes;
        for (wchar_t c : text) {
            char low = static_cast<char>(c & 0xff), high = static_cast<char>(c >> 8);
            bytes += bigEndian ? std::string{high, low} : std::string{low, high};
        }
        return bytes;
    };
    const std::wstring section = L"[MODELINFO]\r\nMODELTITLE=";
    const struct {
        const char *name;
        std::string bytes;
        int encoding;
    } cases[] = {
        {"empty", "", DESCRIPTION_ANSI},
        {"ASCII", "[MODELINFO]\r\nMODELTITLE=Model\r\n", DESCRIPTION_ANSI},
        {"UTF-8 without a mark", "[MODELINFO]\r\nMODELTITLE=Mod\xc3\xa8le\r\n", DESCRIPTION_ANSI},
        {"UTF-8 with its mark", "\xef\xbb\xbf[MODELINFO]\r\n", DESCRIPTION_UTF8_MARK},
        {"the UTF-8 mark alone", "\xef\xbb\xbf", DESCRIPTION_UTF8_MARK},
        {"two bytes of the UTF-8 mark", "\xef\xbb", DESCRIPTION_ANSI},
        {"UTF-16 LE with its mark", utf16(L"\xfeff" + section + L"Model", false), DESCRIPTION_UTF16LE_MARK},
        {"UTF-16 BE with its mark", utf16(L"\xfeff" + section + L"Model", true), DESCRIPTION_UTF16BE_MARK},
        {"UTF-16 LE without a mark", utf16(section + L"Model", false), DESCRIPTION_UTF16_WITHOUT_MARK},
        {"UTF-16 BE without a mark", utf16(section + L"Model", true), DESCRIPTION_UTF16_WITHOUT_MARK},
        {"UTF-16 without a mark, a long title in another script",
         utf16(section + std::wstring(40, L'\x65e5'), false), DESCRIPTION_UTF16_WITHOUT_MARK},
        {"a code page's text with a stray zero", std::string("[MODELINFO]\r\nMODELTITLE=Model\0 5000\r\n", 32),
         DESCRIPTION_ANSI},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DescriptionEncodingFromBytes(reinterpret_cast<const BYTE *>(c.bytes.data()), c.bytes.size()),
                  c.encoding)
            << c.name;
}

// What --oldest-windows takes, and what it moves.
TEST(Findings, OldestWindows)
{
    const struct {
        const wchar_t *name;
        unsigned version;
    } names[] = {{L"XP", 0x0501}, {L"vista", 0x0600}, {L"7", 0x0601}, {L"8.1", 0x0603}, {L"10", 0x0A00},
                 {L"11", 0x0A00}, {L"6.1", 0x0601}, {L"10.0", 0x0A00}, {L"2000", 0}, {L"6.", 0}, {L"6.1x", 0},
                 {L"", 0}, {L"3.1", 0}, {L"Windows 7", 0}};
    for (const auto &c : names)
        EXPECT_EQ(WindowsVersionFromName(c.name), c.version) << Utf8FromWide(c.name);
    EXPECT_TRUE(NewerWindowsFromSubsystemVersion(6, 1, PLATFORM_CLASS_WIN32, 0x0601) == NULL);
    EXPECT_EQ(std::wstring(NewerWindowsFromSubsystemVersion(6, 2, PLATFORM_CLASS_WIN32, 0x0601)), L"Windows 8");
    EXPECT_TRUE(NewerWindowsFromSubsystemVersion(10, 0, PLATFORM_CLASS_WIN64, 0x0A00) == NULL);
    EXPECT_EQ(std::wstring(NewerWindowsFromSubsystemVersion(10, 1, PLATFORM_CLASS_WIN64, 0x0A00)), L"");
    EXPECT_EQ(WindowsNameFromVersion(0x0601), L"Windows 7");
    EXPECT_EQ(WindowsNameFromVersion(0x0605), L"Windows 6.5");
}

TEST(Findings, PlatformClassFromNearName)
{
    const struct {
        const wchar_t *name;
        int meant;
    } cases[] = {{L"x64", 2},  {L"AMD64", 2}, {L"Win64 ", 2}, {L"win_64", 2}, {L"Win-64", 2}, {L"x86_64", 2},
                 {L"x86", 1},  {L"i386", 1},  {L"Win 32", 1}, {L"WIN64", 0},  {L"win32", 0},  {L"English", 0},
                 {L"Win16", 0}, {L"", 0}};
    for (const auto &c : cases)
        EXPECT_EQ(PlatformClassFromNearName(c.name), c.meant) << Utf8FromWide(c.name);
}

// The lines of the title, and the spellings near enough to have been meant.
TEST(Findings, GetDescriptionKeys)
{
    const struct {
        const wchar_t *text;
        unsigned sectionLine, titleLine;
        const wchar_t *nearSection;
        unsigned nearSectionLine;
        const wchar_t *nearKey;
        unsigned nearKeyLine;
    } cases[] = {
        {L"[MODELINFO]\r\nMODELTITLE=M\r\n", 1, 2, L"", 0, L"", 0},
        {L"; c\n\n  [ ModelInfo ]  \n modeltitle = M\n", 3, 4, L"", 0, L"", 0},
        {L"[MODEL INFO]\r\nMODELTITLE=M\r\n", 0, 0, L"MODEL INFO", 1, L"", 0},
        {L"[MODELINFO]\r\nMODEL_TITLE=M\r\n", 1, 0, L"", 0, L"MODEL_TITLE", 2},
        {L"[MODEL_INFO]\nMODEL TITLE=M\n", 0, 0, L"MODEL_INFO", 1, L"MODEL TITLE", 2},
        // A key of that name in another section is not the title, nor a near spelling.
        {L"[OTHER]\nMODELTITLE=M\n[MODELINFO]\nMODELNAME=x\n", 3, 0, L"", 0, L"", 0},
        {L"[OTHER]\nMODEL_TITLE=M\n", 0, 0, L"", 0, L"", 0},
        {L"MODELTITLE=M\n", 0, 0, L"", 0, L"", 0},
        {L"", 0, 0, L"", 0, L"", 0},
    };
    for (const auto &c : cases) {
        DescriptionKeys keys;
        GetDescriptionKeys(c.text, &keys);
        EXPECT_EQ(keys.secondSectionLine, 0u) << Utf8FromWide(c.text);
        EXPECT_EQ(keys.sectionLine, c.sectionLine) << Utf8FromWide(c.text);
        EXPECT_EQ(keys.titleLine, c.titleLine) << Utf8FromWide(c.text);
        EXPECT_EQ(keys.nearSection, c.nearSection) << Utf8FromWide(c.text);
        EXPECT_EQ(keys.nearSectionLine, c.nearSectionLine) << Utf8FromWide(c.text);
        EXPECT_EQ(keys.nearKey, c.nearKey) << Utf8FromWide(c.text);
        EXPECT_EQ(keys.nearKeyLine, c.nearKeyLine) << Utf8FromWide(c.text);
    }
}

// A second [MODELINFO]: the title in the first counts, the one in the second is only pointed at.
TEST(Findings, GetDescriptionKeysOfSecondSection)
{
    const struct {
        const wchar_t *text;
        unsigned sectionLine, titleLine, secondSectionLine, laterTitleLine;
    } cases[] = {
        {L"[MODELINFO]\nVENDOR=X\n[OTHER]\n[ModelInfo]\nMODELTITLE=M\n", 1, 0, 4, 5},
        {L"[MODELINFO]\nMODELTITLE=\n[MODELINFO]\nMODELTITLE=M\n", 1, 2, 3, 4},
        {L"[MODELINFO]\nMODELTITLE=M\n[MODELINFO]\n[MODELINFO]\nMODELTITLE=N\n", 1, 2, 3, 5},
        {L"[MODELINFO]\n[OTHER]\nMODELTITLE=M\n", 1, 0, 0, 0},
    };
    for (const auto &c : cases) {
        DescriptionKeys keys;
        GetDescriptionKeys(c.text, &keys);
        EXPECT_EQ(keys.sectionLine, c.sectionLine) << Utf8FromWide(c.text);
        EXPECT_EQ(keys.titleLine, c.titleLine) << Utf8FromWide(c.text);
        EXPECT_EQ(keys.secondSectionLine, c.secondSectionLine) << Utf8FromWide(c.text);
        EXPECT_EQ(keys.laterTitleLine, c.laterTitleLine) << Utf8FromWide(c.text);
    }
}

TEST(Sarif, UriFromRelativePath)
{
    struct UriCase {
        const wchar_t *path;
        const wchar_t *uri;
    };
    const UriCase cases[] = {
        {L"", L""},
        {L"WIN32", L"WIN32"},
        {L"WIN32\\German", L"WIN32/German"},
        {L"WIN32\\English\\Install.exe", L"WIN32/English/Install.exe"},
        {L"WIN32\\a b", L"WIN32/a%20b"},
        {L"WIN32\\a*b", L"WIN32/a%2Ab"},
        {L"WIN32\\100%#?", L"WIN32/100%25%23%3F"},
        {L"WIN32\\x/y", L"WIN32/x%2Fy"},  // a slash inside a name is no separator
        {L"WIN32\\German.", L"WIN32/German."},
        {L"WIN32\\Fran\u00e7ais", L"WIN32/Fran%C3%A7ais"},
        {L"WIN32\\\x65e5\x672c", L"WIN32/%E6%97%A5%E6%9C%AC"},
        {L"WIN32\\-._~", L"WIN32/-._~"},
    };
    for (const UriCase &c : cases)
        EXPECT_EQ(UriFromRelativePath(c.path), c.uri) << Utf8FromWide(c.path);
}

// The file a result stands on for a folder: the one the launcher knows there, else the first by name.
TEST(Sarif, NearestFileEntry)
{
    struct EntriesCase {
        std::vector<FolderEntry> entries;
        int nearest;
    };
    const EntriesCase cases[] = {
        {{{L"Readme.txt", false}, {L"drvinfo.ini", false}, {L"install.EXE", false}}, 2},  // Install.exe first, case-blind
        {{{L"b.sys", false}, {L"DRVINFO.INI", false}}, 1},
        {{{L"English", true}, {L"autorun.inf", false}, {L"SETUP.EXE", false}}, 2},
        {{{L"Install.exe", true}, {L"zeta.cat", false}, {L"Alpha.inf", false}}, 2},  // a folder is no file; by name
        {{{L"English", true}, {L"German", true}}, -1},
        {{}, -1},
    };
    for (const EntriesCase &c : cases)
        EXPECT_EQ(NearestFileEntry(c.entries), c.nearest) << c.entries.size() << " entries";
    std::vector<FolderEntry> mixed = {{L"x64", true}, {L"b", false}, {L"WIN32", true}, {L"amd64", true}};
    EXPECT_EQ(SubfoldersInOrder(mixed), (std::vector<std::wstring>{L"amd64", L"WIN32", L"x64"}));
}

TEST(Sarif, FileUriFromFolderPath)
{
    EXPECT_EQ(FileUriFromFolderPath(L"Z:\\work\\pkg"), L"file:///Z:/work/pkg/");
    EXPECT_EQ(FileUriFromFolderPath(L"C:"), L"file:///C:/");
    EXPECT_EQ(FileUriFromFolderPath(L"D:\\My Drivers\\v1#2"), L"file:///D:/My%20Drivers/v1%232/");
    EXPECT_EQ(FileUriFromFolderPath(L"\\\\server\\share\\pkg"), L"file://server/share/pkg/");
}

// Every rule's texts: the short one a sentence of its own, none of Markdown.
TEST(Sarif, RuleTexts)
{
    EXPECT_EQ(ShortTextFromMarkdown("`Install.exe` is an empty file."), L"Install.exe is an empty file.");
    EXPECT_EQ(ShortTextFromMarkdown("Neither `WIN32` nor `WIN64` exists: every user gets an empty list."),
              L"Neither WIN32 nor WIN64 exists.");
    // A colon inside parentheses does not end the first part.
    EXPECT_EQ(ShortTextFromMarkdown("It is not there (as English: `English\\Install.exe`): nothing starts."),
              L"It is not there (as English: English\\Install.exe).");

    size_t count = 0;
    const FindingRule *rules = GetFindingRules(&count);
    ASSERT_GT(count, 0u);
    for (size_t i = 0; i < count; i++) {
        std::wstring shortText = ShortTextFromMarkdown(rules[i].help);
        EXPECT_EQ(shortText.back(), L'.') << rules[i].id;
        EXPECT_EQ(shortText.find(L'`'), std::wstring::npos) << rules[i].id;
        EXPECT_EQ(&FindingRuleOf(static_cast<FindingId>(i)), &rules[i]) << rules[i].id;
    }
    EXPECT_STREQ("", FindingRuleOf(FINDING_NONE).id);
}

// ---------------------------------------------------------------- findings over facts

ItemFacts Item(const std::wstring &platform, const std::wstring &folder, int code, bool description = true)
{
    ItemFacts item = {};
    item.folder = folder;
    item.code = code;
    item.installer = L"Z:\\pkg\\" + platform + L"\\" + folder + L"\\Install.exe";
    item.installerState = INSTALLER_STARTS;
    item.header.machine = 0x14c;
    item.header.characteristics = 0x0002;
    item.header.magic = 0x10b;
    item.header.subsystem = 2;
    item.header.subsystemMajor = 4;
    item.description = L"Z:\\pkg\\WIN32\\" + folder + L"\\DRVINFO.INI";
    item.descriptionExists = description;
    item.title = description ? L"Model" : L"";
    return item;
}

// A package of English and German on both platforms, its launcher at the root.
PackageFacts Package()
{
    PackageFacts facts;
    facts.root = L"Z:\\pkg";
    facts.systemClass = PLATFORM_CLASS_WIN32;
    facts.systemCode = 156;
    facts.launcherExists = true;
    const wchar_t *folders[] = {L"WIN32", L"WIN64"};
    const PlatformClass classes[] = {PLATFORM_CLASS_WIN32, PLATFORM_CLASS_WIN64};
    for (int side = 0; side < 2; side++) {
        PlatformFacts &platform = facts.platforms[side];
        platform.platformClass = classes[side];
        platform.folder = folders[side];
        platform.state = PLATFORM_FOLDER_LISTED;
        platform.error = 0;
        platform.items = {Item(folders[side], L"English", 156), Item(folders[side], L"German", 159)};
    }
    facts.names = {L"Setup.exe", L"WIN32", L"WIN64"};
    // The launcher as a vendor ships it: branded and signed, its installers too.
    facts.launcher.product = facts.launcher.description = L"Model Driver Setup";
    facts.launcher.signature = SIGNATURE_SIGNED;
    facts.launcher.signer = L"Example Devices Ltd.";
    for (PlatformFacts &platform : facts.platforms) {
        for (ItemFacts &item : platform.items)
            item.installerSignature = SIGNATURE_SIGNED;
    }
    return facts;
}

// The findings of one id, as (class, folder, message).
std::vector<Finding> FindingsOf(const PackageFacts &facts, const char *id)
{
    std::vector<Finding> found;
    for (const Finding &f : FindPackageProblems(facts)) {
        if (strcmp(f.id, id) == 0)
            found.push_back(f);
    }
    return found;
}

std::vector<std::string> Ids(const PackageFacts &facts, int severity)
{
    std::vector<std::string> ids;
    for (const Finding &f : FindPackageProblems(facts)) {
        if (f.severity == severity)
            ids.push_back(f.id);
    }
    return ids;
}

TEST(Findings, CleanPackageHasNoErrorOrWarning)
{
    EXPECT_EQ(Ids(Package(), FINDING_ERROR), std::vector<std::string>());
    EXPECT_EQ(Ids(Package(), FINDING_WARNING), std::vector<std::string>());
}

TEST(Findings, Launcher)
{
    PackageFacts facts = Package();
    facts.launcherExists = false;
    std::vector<Finding> found = FindingsOf(facts, "launcher-missing");
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].severity, FINDING_ERROR);
    EXPECT_EQ(found[0].platformClass, PLATFORM_CLASS_NONE);
    EXPECT_TRUE(FindingsOf(facts, "root-below-package").empty());

    facts.packageAbove = L"Z:\\drivers";
    EXPECT_TRUE(FindingsOf(facts, "launcher-missing").empty());
    found = FindingsOf(facts, "root-below-package");
    ASSERT_EQ(found.size(), 1u);
    EXPECT_NE(found[0].message.find(L"check Z:\\drivers instead"), std::wstring::npos) << Utf8FromWide(found[0].message);
}

// Whether the root's Setup.exe is the launcher, from what was read of it.
TEST(Findings, LauncherBuildFromMarks)
{
    const LauncherMarks launcher = {EXECUTABLE_OK, false, 0, 0, true, true, true, true, true, true};
    struct Case {
        const char *what;
        LauncherMarks marks;
        LauncherBuild build;
    } cases[] = {
        {"the checker's own", launcher, LAUNCHER_THIS_BUILD},
        {"other code", {EXECUTABLE_OK, false, 0, 0, true, true, true, true, true, false}, LAUNCHER_OTHER_BUILD},
        {"other texts", {EXECUTABLE_OK, false, 0, 0, true, true, true, true, false, true}, LAUNCHER_OTHER_BUILD},
        {"none beside the checker", {EXECUTABLE_OK, false, 0, 0, true, true, true, false, false, false},
         LAUNCHER_BUILD_UNKNOWN},
        {"resources not read", {EXECUTABLE_OK, false, 0, 0, false, false, false, false, false, false},
         LAUNCHER_BUILD_UNKNOWN},
        {"no dialog", {EXECUTABLE_OK, false, 0, 0, true, false, true, true, false, false}, LAUNCHER_OTHER_PROGRAM},
        {"no names", {EXECUTABLE_OK, false, 0, 0, true, true, false, true, false, false}, LAUNCHER_OTHER_PROGRAM},
        {"cut short", {EXECUTABLE_OK, true, 60000, 59000, true, true, true, true, true, true}, LAUNCHER_DAMAGED},
        {"no program", {EXECUTABLE_NO_MZ, false, 0, 0, false, false, false, false, false, false}, LAUNCHER_DAMAGED},
    };
    for (const Case &c : cases)
        EXPECT_EQ(LauncherBuildFromMarks(c.marks), c.build) << c.what;

    // Nothing of the launcher's signature is said of another program; its own error is.
    PackageFacts facts = Package();
    facts.launcherBuild = LAUNCHER_OTHER_PROGRAM;
    EXPECT_EQ(FindingsOf(facts, "launcher-other-program").size(), 1u);
    EXPECT_TRUE(FindingsOf(facts, "launcher-unsigned").empty());
    facts.launcherBuild = LAUNCHER_BUILD_UNKNOWN;
    EXPECT_TRUE(FindingsOf(facts, "launcher-other-version").empty());
}

// What the elevation prompt shows: the launcher's signature and names, and the
// installers that start from a signed launcher without a signature of their own.
TEST(Findings, LauncherIdentity)
{
    PackageFacts facts = Package();
    facts.launcher.signature = SIGNATURE_NONE;
    std::vector<Finding> found = FindingsOf(facts, "launcher-unsigned");
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].severity, FINDING_WARNING);
    EXPECT_EQ(found[0].folder, L"");
    EXPECT_EQ(found[0].file, L"Setup.exe");
    EXPECT_TRUE(FindingsOf(facts, "installer-unsigned").empty()) << "an unsigned launcher's installers are not noted";
    facts.launcher.signature = SIGNATURE_UNREADABLE;
    found = FindingsOf(facts, "launcher-unsigned");
    ASSERT_EQ(found.size(), 1u);
    EXPECT_NE(found[0].message.find(L"cannot read"), std::wstring::npos) << Utf8FromWide(found[0].message);
    // Changed after signing: as unsigned for the user, so its installers are not noted either.
    facts.launcher.signature = SIGNATURE_BROKEN;
    facts.platforms[0].items[0].installerSignature = SIGNATURE_NONE;
    found = FindingsOf(facts, "launcher-unsigned");
    ASSERT_EQ(found.size(), 1u);
    EXPECT_NE(found[0].message.find(L"changed after it was signed (by Example Devices Ltd.)"), std::wstring::npos)
        << Utf8FromWide(found[0].message);
    EXPECT_TRUE(FindingsOf(facts, "installer-unsigned").empty());

    // Only the name the prompt shows left generic: still a note, which says so.
    facts = Package();
    facts.launcher.description = GetGenericLauncherName();
    found = FindingsOf(facts, "launcher-generic-names");
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].severity, FINDING_NOTE);
    EXPECT_NE(found[0].message.find(L"elevation prompt"), std::wstring::npos) << Utf8FromWide(found[0].message);
    facts.launcher.description = L"Model Driver Setup";
    facts.launcher.product = GetGenericLauncherName();
    found = FindingsOf(facts, "launcher-generic-names");
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].message.find(L"elevation prompt"), std::wstring::npos) << Utf8FromWide(found[0].message);

    // Signed launcher: one finding for its unsigned installers, each that starts once, however many
    // items start it.
    facts = Package();
    std::vector<ItemFacts> &win32 = facts.platforms[0].items;
    win32.push_back(Item(L"WIN32", L"english", 156));
    win32[2].installer = win32[0].installer;  // counts as English: starts WIN32's English installer
    win32[0].installerSignature = win32[1].installerSignature = win32[2].installerSignature = SIGNATURE_NONE;
    facts.platforms[1].items[0].installerState = INSTALLER_MISSING;  // starts nothing: its own error, no note
    facts.platforms[1].items[0].installerSignature = SIGNATURE_NONE;
    found = FindingsOf(facts, "installer-unsigned");
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].platformClass, PLATFORM_CLASS_WIN32);
    EXPECT_EQ(found[0].folder, L"WIN32\\English");
    EXPECT_EQ(found[0].file, L"WIN32\\English\\Install.exe");
    ASSERT_EQ(found[0].morePlaces.size(), 1u);
    EXPECT_EQ(found[0].morePlaces[0].folder, L"WIN32\\German");
    EXPECT_NE(found[0].message.find(L"WIN32\\English\\Install.exe and WIN32\\German\\Install.exe are not signed"),
              std::wstring::npos)
        << Utf8FromWide(found[0].message);
    EXPECT_NE(found[0].message.find(L"Example Devices Ltd."), std::wstring::npos) << Utf8FromWide(found[0].message);
}

// A missing autorun.inf matters on a disc, may on a tree, and never on a zip.
TEST(Findings, AutoPlayMissingByMedium)
{
    struct MediumCase {
        PackageMedium medium;
        const char *id;  // NULL: no finding
        int severity;
    };
    const MediumCase cases[] = {
        {PACKAGE_MEDIUM_DISC, "disc-autorun-missing", FINDING_WARNING},
        {PACKAGE_MEDIUM_TREE, "autorun-missing", FINDING_NOTE},
        {PACKAGE_MEDIUM_ZIP, NULL, 0},
        {PACKAGE_MEDIUM_STICK, NULL, 0},  // AutoPlay runs nothing from a stick
    };
    for (const MediumCase &c : cases) {
        PackageFacts facts = Package();
        facts.medium = c.medium;
        std::vector<Finding> autorun;
        for (const Finding &f : FindPackageProblems(facts)) {
            if (strstr(f.id, "autorun") != NULL)
                autorun.push_back(f);
        }
        if (c.id == NULL) {
            EXPECT_TRUE(autorun.empty()) << "medium " << c.medium << ": " << autorun[0].id;
            continue;
        }
        ASSERT_EQ(autorun.size(), 1u) << "medium " << c.medium;
        EXPECT_STREQ(autorun[0].id, c.id);
        EXPECT_EQ(autorun[0].severity, c.severity);
        // With the file there, whatever the medium, nothing is missing.
        facts.autoPlay.file = L"AUTORUN.INF";
        facts.autoPlay.program = L"Setup.exe";
        facts.autoPlay.programState = AUTOPLAY_PROGRAM_LAUNCHER;
        EXPECT_TRUE(FindingsOf(facts, c.id).empty()) << c.id;
    }
}

// The file below WIN32 is where both platforms' items of that name read their title.
TEST(Findings, DescriptionSharedByBothPlatforms)
{
    PackageFacts facts = Package();
    facts.platforms[0].items[1] = Item(L"WIN32", L"German", 159, false);
    facts.platforms[1].items[1] = Item(L"WIN64", L"German", 159, false);
    std::vector<Finding> found = FindingsOf(facts, "title-missing");
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].platformClass, PLATFORM_CLASS_NONE);
    EXPECT_EQ(found[0].folder, L"WIN32\\German");
    EXPECT_NE(found[0].message.find(L"WIN64\\German reads the same file"), std::wstring::npos)
        << Utf8FromWide(found[0].message);
    EXPECT_NE(found[0].message.find(L"64-bit"), std::wstring::npos) << Utf8FromWide(found[0].message);

    // Without the 64-bit German item, only 32-bit users miss the title.
    facts.platforms[1].items.pop_back();
    found = FindingsOf(facts, "title-missing");
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].platformClass, PLATFORM_CLASS_WIN32);
    EXPECT_EQ(found[0].message.find(L"reads the same file"), std::wstring::npos) << Utf8FromWide(found[0].message);
}

TEST(Findings, InstallerNeedsNewerWindows)
{
    PackageFacts facts = Package();
    facts.platforms[0].items[0].header.subsystemMajor = 6;  // WIN32\English: Vista
    facts.platforms[0].items[1].header.subsystemMajor = 5;  // WIN32\German: XP, fine
    facts.platforms[0].items[1].header.subsystemMinor = 1;
    facts.platforms[1].items[0].header.subsystemMajor = 5;  // WIN64\English: XP x64, fine below WIN64
    facts.platforms[1].items[0].header.subsystemMinor = 2;
    facts.platforms[1].items[1].header.subsystemMajor = 10; // WIN64\German: 10
    std::vector<Finding> found = FindingsOf(facts, "installer-needs-newer-windows");
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].severity, FINDING_WARNING);
    EXPECT_EQ(found[0].folder, L"WIN32\\English");
    EXPECT_NE(found[0].message.find(L"Windows 6.0 or newer: Windows before Windows Vista"), std::wstring::npos)
        << Utf8FromWide(found[0].message);
    EXPECT_EQ(found[1].folder, L"WIN64\\German");
    EXPECT_NE(found[1].message.find(L"before Windows 10"), std::wstring::npos) << Utf8FromWide(found[1].message);

    // What does not start at all has its own finding instead.
    facts.platforms[0].items[0].installerState = INSTALLER_WRONG_MACHINE;
    EXPECT_EQ(FindingsOf(facts, "installer-needs-newer-windows").size(), 1u);
}

TEST(Findings, WhatAnInstallerIsInstead)
{
    struct KindCase {
        uint16_t characteristics, subsystem, magic;
        const wchar_t *words;
    };
    const KindCase cases[] = {
        {0x2002, 2, 0x10b, L"is not a Windows program: it is a DLL"},
        {0x2022, 1, 0x10b, L"is not a Windows program: it is a driver"},
        {0x0002, 1, 0x10b, L"is not a Windows program: it is a driver"},
        {0x0002, 10, 0x10b, L"is not a Windows program: it is an EFI image"},
        {0x0000, 2, 0x10b, L"its linker did not mark it executable"},
        {0x0002, 7, 0x10b, L"made for subsystem 7"},
        {0x0002, 2, 0, L"is not a Windows program; copy"},  // headers not read whole
    };
    for (const KindCase &c : cases) {
        PackageFacts facts = Package();
        ItemFacts &item = facts.platforms[0].items[1];
        item.installerState = INSTALLER_NOT_A_PROGRAM;
        item.header.characteristics = c.characteristics;
        item.header.subsystem = c.subsystem;
        item.header.magic = c.magic;
        std::vector<Finding> found = FindingsOf(facts, "installer-not-a-program");
        ASSERT_EQ(found.size(), 1u) << Utf8FromWide(c.words);
        EXPECT_NE(found[0].message.find(c.words), std::wstring::npos) << Utf8FromWide(found[0].message);
    }
}

// What a medium that fails part-way leaves: a platform folder listed in part,
// an installer that is there but cannot be read; each an error at its place.
TEST(Findings, ReadsThatFail)
{
    PackageFacts facts = Package();
    facts.platforms[0].state = PLATFORM_FOLDER_LISTING_FAILED;
    facts.platforms[1].items[1].installerState = INSTALLER_UNREADABLE;
    struct Case {
        const char *id;
        PlatformClass platformClass;
        LPCWSTR folder;
    } cases[] = {
        {"listing-failed", PLATFORM_CLASS_WIN32, L"WIN32"},
        {"installer-unreadable", PLATFORM_CLASS_WIN64, L"WIN64\\German"},
    };
    for (const Case &c : cases) {
        std::vector<Finding> found = FindingsOf(facts, c.id);
        ASSERT_EQ(found.size(), 1u) << c.id;
        EXPECT_EQ(found[0].severity, FINDING_ERROR) << c.id;
        EXPECT_EQ(found[0].platformClass, c.platformClass) << c.id;
        EXPECT_EQ(found[0].folder, c.folder) << c.id;
    }
}

TEST(Findings, EquallyNearNamesBothNamed)
{
    PackageFacts facts = Package();
    facts.platforms[0].items.push_back(Item(L"WIN32", L"Chinese", 156));
    facts.platforms[1].items.push_back(Item(L"WIN64", L"Chinese", 156));
    std::vector<Finding> found = FindingsOf(facts, "folder-counts-as-english");
    ASSERT_EQ(found.size(), 2u);
    EXPECT_NE(found[0].message.find(L"\"S_Chinese\" or \"T_Chinese\" (equally near spellings)"), std::wstring::npos)
        << Utf8FromWide(found[0].message);
}

}  // namespace

// A stick's autorun.inf opens nothing, whatever open= names: no finding of what it opens.
TEST(Findings, AutoPlayOpensNothingFromAStick)
{
    for (PackageMedium medium : {PACKAGE_MEDIUM_DISC, PACKAGE_MEDIUM_STICK}) {
        PackageFacts facts = Package();
        facts.medium = medium;
        facts.autoPlay.file = L"autorun.inf";
        facts.autoPlay.open = facts.autoPlay.program = L"Tools\\Other.exe";
        facts.autoPlay.programState = AUTOPLAY_PROGRAM_OTHER;
        EXPECT_EQ(FindingsOf(facts, "autorun-open-not-launcher").size(), medium == PACKAGE_MEDIUM_DISC ? 1u : 0u)
            << "medium " << medium;
    }
}

namespace {

bool WriteText(const std::wstring &path, const char *text)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    BOOL ok = WriteFile(file, text, static_cast<DWORD>(strlen(text)), &written, NULL);
    CloseHandle(file);
    return ok && written == strlen(text);
}

}  // namespace

// Windows' profile functions read no file from a path of 260 characters on.
// Wine's cannot form such a path and read on whatever stands in its place,
// here what the read before left: the checker asks no profile read there (it
// decides by IsProfilePathTooLong). Should Wine read nothing one day, this
// fails, and the guide's row on such paths is to be changed.
TEST(WindowsReading, WineReadsAProfileOnAPathOf260Characters)
{
    WCHAR temp[MAX_PATH];
    ASSERT_GT(GetTempPathW(MAX_PATH, temp), 0u);
    std::wstring folder = std::wstring(temp) + L"profile-path-" + std::to_wstring(GetCurrentProcessId());
    std::wstring shortFile = folder + L"\\short.ini";
    // Nested so that the long one's path has exactly 260 characters.
    std::wstring deep = folder + L"\\" + std::wstring(MAX_PATH - folder.size() - 2 - 11, L'd');
    std::wstring longFile = deep + L"\\DRVINFO.INI";
    ASSERT_EQ(longFile.size(), static_cast<size_t>(MAX_PATH));
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), NULL));
    ASSERT_TRUE(CreateDirectoryW(deep.c_str(), NULL));
    ASSERT_TRUE(WriteText(shortFile, "[MODELINFO]\r\nMODELTITLE=Read before\r\n"));
    ASSERT_TRUE(WriteText(longFile, "[MODELINFO]\r\nMODELTITLE=At 260\r\n"));

    WCHAR first[64], second[64];
    GetPrivateProfileStringW(L"MODELINFO", L"MODELTITLE", L"", first, 64, shortFile.c_str());
    GetPrivateProfileStringW(L"MODELINFO", L"MODELTITLE", L"", second, 64, longFile.c_str());
    DeleteFileW(longFile.c_str());
    DeleteFileW(shortFile.c_str());
    RemoveDirectoryW(deep.c_str());
    RemoveDirectoryW(folder.c_str());
    EXPECT_STREQ(first, L"Read before");
    EXPECT_TRUE(IsProfilePathTooLong(longFile.size()));
    EXPECT_STRNE(second, L"") << "Wine now reads no file there, as Windows does";
    EXPECT_STRNE(second, L"At 260");
}
