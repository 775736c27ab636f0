// The rules over plain values behind the launcher's identity and AutoPlay:
// what open= starts, which icon icon= names, and which names are generic.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "AutoPlay.h"
#include "ProgramIdentity.h"
#include "../common/Utf8.h"

namespace {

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
        EXPECT_EQ(named != FALSE, c.program != NULL) << Utf8(c.command);
        if (c.program != NULL) {
            EXPECT_EQ(program, c.program) << Utf8(c.command);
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
        EXPECT_EQ(named != FALSE, c.file != NULL) << Utf8(c.value);
        if (c.file != NULL) {
            EXPECT_EQ(file, c.file) << Utf8(c.value);
        }
        EXPECT_EQ(index, c.index) << Utf8(c.value);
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
            << Utf8(c.description) << " / " << Utf8(c.product);
}

}  // namespace
