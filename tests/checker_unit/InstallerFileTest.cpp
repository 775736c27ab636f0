#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "InstallerFile.h"
#include "package/InstallerLaunch.h"
#include "package/PlatformClass.h"
#include "TextCoding.h"
#include "WholeFile.h"

namespace {

std::wstring Environment(const wchar_t *name)
{
    WCHAR value[MAX_PATH];
    DWORD length = GetEnvironmentVariableW(name, value, MAX_PATH);
    return length > 0 && length < MAX_PATH ? std::wstring(value) : std::wstring();
}

std::wstring OwnPath()
{
    WCHAR self[MAX_PATH];
    DWORD length = GetModuleFileNameW(NULL, self, MAX_PATH);
    return length > 0 && length < MAX_PATH ? std::wstring(self) : std::wstring();
}

std::string FileBytes(const std::wstring &path)
{
    std::string bytes;
    ReadWholeFile(path.c_str(), SIZE_MAX, &bytes);
    return bytes;
}

// A program's headers with `machine` and `characteristics` in place of its own.
std::string Patched(const std::string &program, uint16_t machine, uint16_t characteristics)
{
    std::string b = program;
    size_t pe = static_cast<uint8_t>(b[0x3c]) | (static_cast<uint8_t>(b[0x3d]) << 8);
    b[pe + 4] = static_cast<char>(machine & 0xff);
    b[pe + 5] = static_cast<char>(machine >> 8);
    b[pe + 4 + 18] = static_cast<char>(characteristics & 0xff);
    b[pe + 4 + 19] = static_cast<char>(characteristics >> 8);
    return b;
}

// Where a program's section table ends: a copy cut short of it is cut inside its headers.
size_t SectionTableEnd(const std::string &program)
{
    const uint8_t *b = reinterpret_cast<const uint8_t *>(program.data());
    size_t pe = b[0x3c] | (b[0x3d] << 8);
    size_t sections = b[pe + 6] | (b[pe + 7] << 8);
    size_t optionalSize = b[pe + 20] | (b[pe + 21] << 8);
    return pe + 24 + optionalSize + 40 * sections;
}

// Whether Windows itself creates a process from `path` (suspended, then ended).
bool CreatesProcess(const std::wstring &path)
{
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    std::wstring commandLine = L"\"" + path + L"\"";
    if (!CreateProcessW(path.c_str(), &commandLine[0], NULL, NULL, FALSE, CREATE_SUSPENDED, NULL, NULL,
                        &startup, &process))
        return false;
    TerminateProcess(process.hProcess, 0);
    WaitForSingleObject(process.hProcess, 10000);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}

// A DOS program of 69 bytes: its header (no Windows header after it, e_lfanew 0)
// and the code of "mov ax, 4C00h; int 21h", which ends it.
std::string DosProgram()
{
    std::string b(64, '\0');
    const unsigned char fields[] = {'M', 'Z', 69, 0, 1, 0, 0, 0, 4, 0, 0, 0, 0xff, 0xff, 0, 0, 0xb8, 0, 0, 0,
                                    0, 0, 0, 0, 0x40, 0};
    for (size_t i = 0; i < sizeof(fields); i++)
        b[i] = static_cast<char>(fields[i]);
    return b + std::string("\xb8\x00\x4c\xcd\x21", 5);
}

struct FileCase {
    const char *name;
    const wchar_t *file;
    int onWin32;  // the state in a class 1 and a class 2 system
    int onWin64;
};

// Files of each kind in a folder of their own, removed at the end.
class InstallerFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        WCHAR temp[MAX_PATH];
        ASSERT_GT(GetTempPathW(MAX_PATH, temp), 0u);
        folder_ = std::wstring(temp) + L"installer-files-" + std::to_wstring(GetCurrentProcessId());
        ASSERT_TRUE(CreateDirectoryW(folder_.c_str(), NULL));

        std::string x86 = FileBytes(OwnPath().c_str());
        std::string x64 = FileBytes(Environment(L"X64_GUI_EXE").c_str());
        ASSERT_GT(x86.size(), 65536u) << "the test program is larger than the part that is read";
        // Where the test program's sections end: a copy cut inside the last one,
        // and one cut exactly there (the symbol table after them dropped).
        ExecutableHeaderFacts own;
        ASSERT_EQ(ReadExecutableHeader(reinterpret_cast<const uint8_t *>(x86.data()), 65536, &own), EXECUTABLE_OK);
        ASSERT_GT(own.sectionsEnd, 65536u);
        ASSERT_LE(own.sectionsEnd, x86.size());
        size_t sectionsEnd = static_cast<size_t>(own.sectionsEnd);
        ASSERT_GT(x64.size(), 1024u) << "X64_GUI_EXE must name an x64 program";
        const struct {
            const wchar_t *name;
            std::string bytes;
        } files[] = {
            {L"empty.exe", ""},
            {L"text.exe", "[MODELINFO]\r\nMODELTITLE=a description file in the installer's place\r\n"},
            {L"mz-junk.exe", "MZ" + std::string(4094, '\x5a')},
            {L"dos.exe", DosProgram()},
            {L"win16.exe", DosProgram().replace(0x3c, 1, "\x40").replace(0x40, 2, "NE")},
            {L"cut.exe", x86.substr(0, 200)},
            {L"x86-cut-in-headers.exe", x86.substr(0, SectionTableEnd(x86) - 1)},
            {L"x86-cut-in-sections.exe", x86.substr(0, sectionsEnd - 1)},
            {L"x86-at-sections-end.exe", x86.substr(0, sectionsEnd)},
            {L"x86-cut-by-pages.exe", x86.substr(0, sectionsEnd - 8192)},
            {L"x86.exe", x86},
            {L"x86-readonly.exe", x86},
            {L"x86-dll.exe", Patched(x86, 0x14c, 0x2102)},
            {L"x86-unmarked.exe", Patched(x86, 0x14c, 0x0100)},
            {L"x64.exe", x64},
            {L"arm64.exe", Patched(x64, 0xaa64, 0x0022)},
            {L"locked.exe", x86},
            {L"shared.exe", x86},
        };
        for (const auto &f : files)
            ASSERT_TRUE(WriteWholeFile((folder_ + L"\\" + f.name).c_str(), f.bytes)) << Utf8FromWide(f.name);
        ASSERT_TRUE(SetFileAttributesW((folder_ + L"\\x86-readonly.exe").c_str(), FILE_ATTRIBUTE_READONLY));
        ASSERT_TRUE(CreateDirectoryW((folder_ + L"\\folder.exe").c_str(), NULL));
        // Held open for writing without sharing, as a program that is still being written.
        locked_ = CreateFileW((folder_ + L"\\locked.exe").c_str(), GENERIC_READ | GENERIC_WRITE, 0, NULL,
                              OPEN_EXISTING, 0, NULL);
        ASSERT_NE(locked_, INVALID_HANDLE_VALUE);
        // Held open by a reader that lets others read, not write: a probe that
        // asked for more than reading would be refused.
        reader_ = CreateFileW((folder_ + L"\\shared.exe").c_str(), GENERIC_READ, FILE_SHARE_READ, NULL,
                              OPEN_EXISTING, 0, NULL);
        ASSERT_NE(reader_, INVALID_HANDLE_VALUE);
    }

    void TearDown() override
    {
        if (locked_ != INVALID_HANDLE_VALUE)
            CloseHandle(locked_);
        if (reader_ != INVALID_HANDLE_VALUE)
            CloseHandle(reader_);
        SetFileAttributesW((folder_ + L"\\x86-readonly.exe").c_str(), FILE_ATTRIBUTE_NORMAL);
        RemoveDirectoryW((folder_ + L"\\folder.exe").c_str());
        WIN32_FIND_DATAW entry;
        HANDLE listing = FindFirstFileW((folder_ + L"\\*.exe").c_str(), &entry);
        if (listing != INVALID_HANDLE_VALUE) {
            do
                DeleteFileW((folder_ + L"\\" + entry.cFileName).c_str());
            while (FindNextFileW(listing, &entry));
            FindClose(listing);
        }
        RemoveDirectoryW(folder_.c_str());
    }

    std::wstring folder_;
    HANDLE locked_ = INVALID_HANDLE_VALUE;
    HANDLE reader_ = INVALID_HANDLE_VALUE;
};

const FileCase kCases[] = {
    {"missing", L"missing.exe", INSTALLER_MISSING, INSTALLER_MISSING},
    {"in a missing folder", L"nowhere\\Install.exe", INSTALLER_MISSING, INSTALLER_MISSING},
    {"a folder", L"folder.exe", INSTALLER_FOLDER, INSTALLER_FOLDER},
    {"empty", L"empty.exe", INSTALLER_EMPTY, INSTALLER_EMPTY},
    {"a text file", L"text.exe", INSTALLER_NOT_A_PROGRAM, INSTALLER_NOT_A_PROGRAM},
    // 16-bit programs, to the loader what MZ without a Windows header is: 32-bit Windows starts them in NTVDM.
    {"MZ and junk", L"mz-junk.exe", INSTALLER_STARTS, INSTALLER_NOT_A_PROGRAM},
    {"a DOS program", L"dos.exe", INSTALLER_STARTS, INSTALLER_NOT_A_PROGRAM},
    {"a 16-bit Windows program", L"win16.exe", INSTALLER_STARTS, INSTALLER_NOT_A_PROGRAM},
    {"a program cut to 200 bytes", L"cut.exe", INSTALLER_NOT_A_PROGRAM, INSTALLER_NOT_A_PROGRAM},
    {"an x86 program cut a byte short of its section table's end", L"x86-cut-in-headers.exe",
     INSTALLER_NOT_A_PROGRAM, INSTALLER_NOT_A_PROGRAM},
    {"an x86 program", L"x86.exe", INSTALLER_STARTS, INSTALLER_STARTS},
    {"an x86 program cut a byte short of its sections' end", L"x86-cut-in-sections.exe", INSTALLER_NOT_A_PROGRAM,
     INSTALLER_NOT_A_PROGRAM},
    {"an x86 program of exactly its sections' size", L"x86-at-sections-end.exe", INSTALLER_STARTS,
     INSTALLER_STARTS},
    {"a read-only x86 program", L"x86-readonly.exe", INSTALLER_STARTS, INSTALLER_STARTS},
    {"an x86 DLL", L"x86-dll.exe", INSTALLER_NOT_A_PROGRAM, INSTALLER_NOT_A_PROGRAM},
    {"an x86 image not marked executable", L"x86-unmarked.exe", INSTALLER_NOT_A_PROGRAM, INSTALLER_NOT_A_PROGRAM},
    {"an x64 program", L"x64.exe", INSTALLER_WRONG_MACHINE, INSTALLER_STARTS},
    {"an ARM64 program", L"arm64.exe", INSTALLER_WRONG_MACHINE, INSTALLER_WRONG_MACHINE},
    {"locked by another program", L"locked.exe", INSTALLER_UNREADABLE, INSTALLER_UNREADABLE},
    {"open in a reader that shares reading", L"shared.exe", INSTALLER_STARTS, INSTALLER_STARTS},
};

TEST_F(InstallerFiles, StateOfEachKind)
{
    PlatformClass platformClass = GetPlatformClass();
    ASSERT_TRUE(platformClass == PLATFORM_CLASS_WIN32 || platformClass == PLATFORM_CLASS_WIN64);
    for (const FileCase &c : kCases) {
        std::wstring path = folder_ + L"\\" + c.file;
        int expected = platformClass == PLATFORM_CLASS_WIN32 ? c.onWin32 : c.onWin64;
        ExecutableHeaderFacts facts;
        EXPECT_EQ(GetInstallerState(path.c_str(), platformClass, &facts), expected) << c.name;
        EXPECT_EQ(GetInstallerState(path.c_str(), platformClass, NULL), expected) << c.name;
        if (facts.sixteenBit != SIXTEEN_BIT_NONE) {
            EXPECT_EQ(facts.machine, 0) << c.name;  // no PE header to read one from
        } else if (expected == INSTALLER_STARTS || expected == INSTALLER_WRONG_MACHINE) {
            EXPECT_NE(facts.machine, 0) << c.name;
        } else if (expected != INSTALLER_NOT_A_PROGRAM) {
            EXPECT_EQ(facts.machine, 0) << c.name;
        }
    }
}

// The prediction against the system's own loader: a process is created from
// exactly the files said to start. Left out: the locked file (the lock is
// ours), the image not marked executable and the one cut short (this loader
// starts them, Windows does not: below), the 16-bit programs on a 64-bit
// system (likewise), and the 16-bit Windows program, whose NE header is no
// whole one.
TEST_F(InstallerFiles, StartsWhatTheSystemStarts)
{
    PlatformClass platformClass = GetPlatformClass();
    for (const FileCase &c : kCases) {
        std::wstring file = c.file;
        bool sixteenBit = file == L"mz-junk.exe" || file == L"dos.exe";
        if (file == L"locked.exe" || file == L"x86-unmarked.exe" || file == L"x86-cut-in-sections.exe" ||
            file == L"win16.exe" || (sixteenBit && platformClass == PLATFORM_CLASS_WIN64))
            continue;
        std::wstring path = folder_ + L"\\" + file;
        bool predicted = GetInstallerState(path.c_str(), platformClass, NULL) == INSTALLER_STARTS;
        EXPECT_EQ(CreatesProcess(path), predicted) << c.name;
    }
}

// Where Wine's loader answers otherwise than Windows': it starts a program whose
// sections run past the file's end inside its last sector, and an image its
// linker did not mark executable, both of which Windows refuses; the checker
// predicts Windows. Should Wine refuse one of them one day, this fails: the
// guide's table of differences then has a row to change.
TEST_F(InstallerFiles, WineStartsWhatWindowsRefuses)
{
    for (const wchar_t *file : {L"x86-cut-in-sections.exe", L"x86-unmarked.exe"}) {
        std::wstring path = folder_ + L"\\" + file;
        EXPECT_EQ(GetInstallerState(path.c_str(), GetPlatformClass(), NULL), INSTALLER_NOT_A_PROGRAM) << Utf8FromWide(file);
        EXPECT_TRUE(CreatesProcess(path)) << Utf8FromWide(file);
    }
}

// A DOS program below WIN64: 64-bit Windows has no DOS machine and starts
// none (Microsoft's page on NTVDM), but the launcher's own start of it under
// Wine creates a process, Wine's winevdm.exe, which hands DOS programs to
// DOSBox (and ends at once without it). Should Wine refuse it one day, this
// fails: the guide's table of differences then has a row to change.
TEST_F(InstallerFiles, WineStartsDosProgramsWhere64BitWindowsDoesNot)
{
    if (GetPlatformClass() != PLATFORM_CLASS_WIN64)
        GTEST_SKIP() << "32-bit Windows starts DOS programs too";
    std::wstring path = folder_ + L"\\dos.exe";
    EXPECT_EQ(GetInstallerState(path.c_str(), PLATFORM_CLASS_WIN64, NULL), INSTALLER_NOT_A_PROGRAM);
    EXPECT_EQ(RunProgram(path.c_str()), 1);
}

// Cut by more than its last sector, a program is refused by Wine as by
// Windows: Wine's loader stops at mapping it ("file probably truncated") and
// CreateProcess fails, so OK starts nothing. The guide's row on cut
// installers says so; should Wine start such a copy one day, this fails.
TEST_F(InstallerFiles, WineRefusesAProgramCutByPages)
{
    std::wstring path = folder_ + L"\\x86-cut-by-pages.exe";
    EXPECT_EQ(GetInstallerState(path.c_str(), GetPlatformClass(), NULL), INSTALLER_NOT_A_PROGRAM);
    EXPECT_FALSE(CreatesProcess(path));
}

TEST_F(InstallerFiles, LeavesTheFileAsItWas)
{
    std::wstring path = folder_ + L"\\x64.exe";
    std::string before = FileBytes(path.c_str());
    WIN32_FILE_ATTRIBUTE_DATA was, is;
    ASSERT_TRUE(GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &was));
    GetInstallerState(path.c_str(), GetPlatformClass(), NULL);
    ASSERT_TRUE(GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &is));
    EXPECT_EQ(FileBytes(path.c_str()), before);
    EXPECT_EQ(CompareFileTime(&was.ftLastWriteTime, &is.ftLastWriteTime), 0);
    // No handle is left open: the file can be taken whole at once.
    HANDLE whole = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, NULL, OPEN_EXISTING, 0, NULL);
    EXPECT_NE(whole, INVALID_HANDLE_VALUE);
    if (whole != INVALID_HANDLE_VALUE)
        CloseHandle(whole);
}

}  // namespace
