// The rules over plain values behind the launcher's identity and AutoPlay:
// what open= starts, which icon icon= names, and which names are generic.
#include <gtest/gtest.h>

#include <windows.h>

#include <string.h>

#include <string>

#include "AutoPlay.h"
#include "DescriptionFile.h"
#include "ProgramIdentity.h"
#include "TextCoding.h"
#include "WholeFile.h"

namespace {

// A label outside ASCII shows garbled elsewhere unless the file is UTF-16 LE with its mark.
TEST(AutoPlay, IsLabelInCodePage)
{
    struct LabelCase {
        const char *bytes;
        size_t size;
        const wchar_t *label;  // as the profile read gave it
        BOOL inCodePage, inUtf8;
    };
    const LabelCase cases[] = {
        {"label=Mod\xc3\xa8le", 13, L"Mod\x00c3\x00a8le", TRUE, TRUE},      // UTF-8, read as ANSI
        {"\xef\xbb\xbflabel=Mod\xc3\xa8le", 16, L"Mod\x00e8le", TRUE, TRUE},  // behind a UTF-8 mark
        {"label=Mod\xe8le", 12, L"Mod\x00e8le", TRUE, FALSE},                // one code page's byte
        {"\xff\xfel\0a\0", 6, L"Mod\x00e8le", FALSE, FALSE},                // UTF-16 LE: read as written
        {"label=Model\xe8", 12, L"Model", FALSE, FALSE},                    // the label itself is ASCII
        {"", 0, L"", FALSE, FALSE},
    };
    for (const LabelCase &c : cases) {
        BOOL inUtf8 = 2;
        EXPECT_EQ(IsLabelInCodePage(reinterpret_cast<const BYTE *>(c.bytes), c.size, c.label, &inUtf8), c.inCodePage)
            << Utf8FromWide(c.label);
        EXPECT_EQ(inUtf8, c.inUtf8) << Utf8FromWide(c.label);
    }
}

TEST(AutoPlay, ProgramFromAutoPlayCommand)
{
    struct CommandCase {
        const wchar_t *command;
        const wchar_t *program;  // NULL: the command names none
    };
    const CommandCase cases[] = {
        {L"Setup.exe", L"Setup.exe"},
        {L"  setup.exe  ", L"setup.exe"},                      // blanks around it
        {L"Setup.exe /lang de", L"Setup.exe"},                 // arguments are not part of the name
        {L"\tSetup.exe\t/x", L"Setup.exe"},
        {L"\\Setup.exe", L"Setup.exe"},                        // from the disc's root
        {L".\\Setup.exe", L"Setup.exe"},
        {L"WIN32/English/Install.exe", L"WIN32\\English\\Install.exe"},
        {L"\"Driver Setup\\Setup.exe\" /s", L"Driver Setup\\Setup.exe"},  // quoted, with a blank
        {L"\"Setup.exe", L"Setup.exe"},                        // an unclosed quote runs to the end
        {L"My Setup.exe", L"My"},                              // unquoted, a blank ends the name
        {L"", NULL},
        {L"   ", NULL},
        {L"\"\" Setup.exe", NULL},                              // an empty quoted name
        {L"\\", NULL},
    };
    for (const CommandCase &c : cases) {
        std::wstring program = L"unchanged";
        BOOL named = ProgramFromAutoPlayCommand(c.command, &program);
        EXPECT_EQ(named != FALSE, c.program != NULL) << Utf8FromWide(c.command);
        if (c.program != NULL) {
            EXPECT_EQ(program, c.program) << Utf8FromWide(c.command);
        }
    }
}

TEST(AutoPlay, IconFromAutoPlayValue)
{
    struct IconCase {
        const wchar_t *value;
        const wchar_t *file;  // NULL: the value names none
        int index;
    };
    const IconCase cases[] = {
        {L"Setup.exe", L"Setup.exe", 0},
        {L"Setup.exe,0", L"Setup.exe", 0},
        {L"Setup.exe,2", L"Setup.exe", 2},
        {L"Setup.exe, 1 ", L"Setup.exe", 1},
        {L"Setup.exe,-102", L"Setup.exe", -102},               // a resource id
        {L"disc.ico", L"disc.ico", 0},
        {L"\\res\\disc.ico", L"res\\disc.ico", 0},
        {L"\"My Icons\\disc.ico\",1", L"My Icons\\disc.ico", 1},
        {L"a,b.ico", L"a,b.ico", 0},                           // a comma in the name: no index follows it
        {L"Setup.exe,", L"Setup.exe,", 0},
        {L"Setup.exe,-", L"Setup.exe,-", 0},
        {L",3", NULL, 3},
        {L"", NULL, 0},
    };
    for (const IconCase &c : cases) {
        std::wstring file = L"unchanged";
        int index = 99;
        BOOL named = IconFromAutoPlayValue(c.value, &file, &index);
        EXPECT_EQ(named != FALSE, c.file != NULL) << Utf8FromWide(c.value);
        if (c.file != NULL) {
            EXPECT_EQ(file, c.file) << Utf8FromWide(c.value);
        }
        EXPECT_EQ(index, c.index) << Utf8FromWide(c.value);
    }
}

TEST(AutoPlay, WindowsMissesSection)
{
    struct MarkCase {
        const char *bytes;
        bool hidden;
    };
    const MarkCase cases[] = {
        {"\xEF\xBB\xBF[autorun]\r\nopen=Setup.exe\r\n", true},
        {"\xEF\xBB\xBF[AutoRun]\nopen=Setup.exe\n", true},          // section names in any case
        {"\xEF\xBB\xBF  [autorun]\r\n", true},                      // blanks before the header
        {"\xEF\xBB\xBF[autorun]", true},                             // the header alone
        {"[autorun]\r\nopen=Setup.exe\r\n", false},                 // no mark
        {"\xEF\xBB\xBF; a comment\r\n[autorun]\r\n", false},         // the header on a later line is found
        {"\xEF\xBB\xBF[autorun.amd64]\r\n", false},                 // another section
        {"\xEF\xBB\xBF[autoru]\r\n", false},
        {"\xEF\xBB\xBF[autorun\r\n]", false},                        // no header: the line ends first
        {"\xEF\xBB[autorun]\r\n", false},                           // half a mark
        {"\xEF\xBB\xBF", false},
        {"", false},
    };
    for (const MarkCase &c : cases) {
        size_t size = strlen(c.bytes);
        EXPECT_EQ(WindowsMissesSection(reinterpret_cast<const BYTE *>(c.bytes), size, L"autorun") != FALSE, c.hidden)
            << c.bytes;
    }
    // UTF-16: found with the little-endian mark, missed big-endian or without a mark.
    const struct {
        const char *name;
        std::string bytes;
        bool hidden;
    } wide[] = {
        {"UTF-16 LE with its mark", std::string("\xFF\xFE[\0a\0u\0t\0o\0r\0u\0n\0]\0", 20), false},
        {"UTF-16 BE with its mark", std::string("\xFE\xFF\0[\0a\0u\0t\0o\0r\0u\0n\0]", 20), true},
        {"UTF-16 LE without a mark", std::string("[\0a\0u\0t\0o\0r\0u\0n\0]\0", 18), true},
    };
    for (const auto &c : wide)
        EXPECT_EQ(WindowsMissesSection(reinterpret_cast<const BYTE *>(c.bytes.data()), c.bytes.size(), L"autorun") !=
                      FALSE,
                  c.hidden)
            << c.name;
}

// Windows' profile functions read a UTF-8 mark as part of line 1 and miss a
// section header there, and read UTF-16 BE as ANSI bytes; Wine skips the
// mark and reads UTF-16 BE. The checker predicts Windows; this shows that
// Wine still reads otherwise (when it fails, Wine has changed).
// The line a finding about a key points at, as the profile read finds the key.
TEST(AutoPlay, ProfileKeyLine)
{
    const std::wstring text = L"; made by hand\r\n"
                              L"[other]\r\n"
                              L"open=Other.exe\r\n"
                              L"\r\n"
                              L"  [ AutoRun ]  \r\n"
                              L";open=Commented.exe\r\n"
                              L"  OPEN = Setup.exe\r\n"
                              L"icon=Setup.exe,0\n"      // a bare line feed ends a line too
                              L"label=Model\r\n"
                              L"[autorun]\r\n"
                              L"shellexecute=Second.exe";
    struct KeyCase {
        const wchar_t *section, *key;
        unsigned line;
    };
    const KeyCase cases[] = {
        {L"autorun", NULL, 5},              // the header, trimmed and case-blind
        {L"autorun", L"open", 7},           // not the other section's, not the comment
        {L"autorun", L"icon", 8},
        {L"autorun", L"label", 9},
        {L"autorun", L"shellexecute", 11},  // in a second section of that name, on a last line without its end
        {L"other", L"open", 3},
        {L"autorun", L"missing", 0},
        {L"nowhere", NULL, 0},
    };
    for (const KeyCase &c : cases)
        EXPECT_EQ(ProfileKeyLine(text, c.section, c.key), c.line)
            << Utf8FromWide(c.section) << " " << (c.key ? Utf8FromWide(c.key) : "(header)");
}

TEST(AutoPlay, WineReadsMarkedProfilesOtherwise)
{
    const struct {
        const char *name;
        std::string bytes;
    } files[] = {
        {"UTF-8 with its mark", "\xEF\xBB\xBF[autorun]\r\nopen=Setup.exe\r\n"},
        {"UTF-16 BE with its mark",
         std::string("\xFE\xFF\0[\0a\0u\0t\0o\0r\0u\0n\0]\0\r\0\n\0o\0p\0e\0n\0=\0S\0e\0t\0u\0p\0.\0e\0x\0e\0\r\0\n",
                     56)},
    };
    for (const auto &f : files) {
        WCHAR folder[MAX_PATH], path[MAX_PATH];
        ASSERT_NE(GetTempPathW(MAX_PATH, folder), 0u);
        ASSERT_NE(GetTempFileNameW(folder, L"inf", 0, path), 0u);
        ASSERT_TRUE(WriteWholeFile(path, f.bytes));
        WCHAR value[64];
        GetPrivateProfileStringW(L"autorun", L"open", L"", value, 64, path);
        DeleteFileW(path);
        EXPECT_STREQ(value, L"Setup.exe") << f.name << ": Wine now reads it as Windows does";
        EXPECT_TRUE(WindowsMissesSection(reinterpret_cast<const BYTE *>(f.bytes.data()), f.bytes.size(), L"autorun"))
            << f.name;
    }
}

TEST(ProgramIdentity, HasGenericNames)
{
    std::wstring generic = GetGenericLauncherName();
    ASSERT_FALSE(generic.empty());
    struct NameCase {
        std::wstring description, product;
        bool generic;
    };
    const NameCase cases[] = {
        {generic, generic, true},                              // as built
        {generic, L"Model 9 Driver", true},                    // the prompt still shows the generic name
        {L"Model 9 Driver Setup", generic, true},              // Explorer still shows it
        {L"Model 9 Driver Setup", L"Model 9 Driver", false},   // branded
        {L"", L"", false},                                     // no names at all is not the generic ones
        {L"driver setup program", L"Model 9", false},          // compared as written
        {generic + L" ", L"Model 9", false},
    };
    for (const NameCase &c : cases)
        EXPECT_EQ(HasGenericNames(c.description.c_str(), c.product.c_str()) != FALSE, c.generic)
            << Utf8FromWide(c.description) << " / " << Utf8FromWide(c.product);
}

}  // namespace
