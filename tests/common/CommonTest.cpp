// What the console programs share beside their text: whole files, options
// with a value, the handles' owners and the system folder's DLLs.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "CommandLine.h"
#include "OwnedHandle.h"
#include "SystemLibrary.h"
#include "WholeFile.h"

namespace {

// A fresh file name in the temporary folder, removed when the test ends.
class TemporaryFile {
public:
    // GetTempFileNameW, given 0 as its number, picks an unused name and also creates an empty file
    // there, so the path already exists before a test first writes to it.
    TemporaryFile()
    {
        WCHAR folder[MAX_PATH];
        GetTempPathW(MAX_PATH, folder);
        GetTempFileNameW(folder, L"cmn", 0, path_);
    }
    ~TemporaryFile() { DeleteFileW(path_); }
    LPCWSTR Path() const { return path_; }

private:
    WCHAR path_[MAX_PATH];
};

}  // namespace

TEST(WholeFile, WritesReadsAndAppends)
{
    TemporaryFile file;
    // The length is given because a plain literal would end at the NUL: "one", NUL, "two" and 0xff
    // make 8 bytes. `read` starts filled to show that a read replaces what it held.
    std::string bytes("one\0two\xff", 8), read = "left over";
    ASSERT_TRUE(WriteWholeFile(file.Path(), bytes));
    // The limit equals the file's size, so a limit that is just reached must still pass.
    ASSERT_TRUE(ReadWholeFile(file.Path(), bytes.size(), &read));
    EXPECT_EQ(read, bytes);
    // Replaced, not added to.
    ASSERT_TRUE(WriteWholeFile(file.Path(), "x"));
    ASSERT_TRUE(AppendLineToFile(file.Path(), "{}"));
    ASSERT_TRUE(ReadWholeFile(file.Path(), SIZE_MAX, &read));
    EXPECT_EQ(read, "x{}\n");
}

TEST(WholeFile, RefusesWhatIsMissingOrTooLarge)
{
    TemporaryFile file;
    ASSERT_TRUE(WriteWholeFile(file.Path(), "12345"));
    std::string read = "left over";
    // Five bytes against a limit of four: the read fails, sets the error and empties `read`, so no
    // caller can take old content for the file's. A limit of five then succeeds.
    EXPECT_FALSE(ReadWholeFile(file.Path(), 4, &read));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_TOO_LARGE));
    EXPECT_EQ(read, "");
    EXPECT_TRUE(ReadWholeFile(file.Path(), 5, &read));
    EXPECT_FALSE(ReadWholeFile(L"C:\\no such folder\\file", SIZE_MAX, &read));
    EXPECT_NE(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    // A folder's name is no file to write.
    WCHAR folder[MAX_PATH];
    // The path GetTempPathW gives ends in a backslash, so it names the folder itself.
    GetTempPathW(MAX_PATH, folder);
    EXPECT_FALSE(WriteWholeFile(folder, "x"));
}

TEST(CommandLine, ValueAfterABlankOrAnEqualsSign)
{
    struct Case {
        std::vector<const wchar_t *> argv;  // the program's name first
        OptionMatch match;
        const wchar_t *value;
        int last;  // the index of the option's last argument
    } cases[] = {
        {{L"p", L"--out", L"a b"}, OPTION_VALUE, L"a b", 2},
        {{L"p", L"--out=a=b"}, OPTION_VALUE, L"a=b", 1},
        {{L"p", L"--out="}, OPTION_VALUE, L"", 1},
        {{L"p", L"--out", L"--icon"}, OPTION_VALUE, L"--icon", 2},
        {{L"p", L"--out"}, OPTION_NO_VALUE, L"", 1},
        {{L"p", L"--output", L"x"}, OPTION_OTHER, L"", 1},
        {{L"p", L"--ou=x"}, OPTION_OTHER, L"", 1},
        {{L"p", L"out", L"x"}, OPTION_OTHER, L"", 1},
    };
    // Each case starts with `index` on the option and expects it on the last argument used: 2 when
    // the value is an argument of its own, otherwise 1. Only the first equals sign splits, so
    // "--out=a=b" gives "a=b". The next argument is the value even when it looks like an option,
    // and a longer or shorter name is no match.
    for (const Case &c : cases) {
        int index = 1;
        std::wstring value;
        OptionMatch match = MatchOptionValue(static_cast<int>(c.argv.size()), c.argv.data(), &index, L"--out", &value);
        EXPECT_EQ(match, c.match) << c.argv[1];
        EXPECT_EQ(value, c.value) << c.argv[1];
        EXPECT_EQ(index, c.last) << c.argv[1];
    }
}

TEST(CommandLine, OneOfSeveralOptions)
{
    static const LPCWSTR kNames[] = {L"--select", L"--timeout"};
    const wchar_t *argv[] = {L"p", L"--timeout=5", L"--select", L"3", L"--mark", L"x"};
    std::wstring value;
    // 9 is no index into the two names, so a `which` that is never set would show.
    size_t which = 9;
    int index = 1;
    EXPECT_EQ(MatchOneOfOptions(6, argv, &index, kNames, 2, &which, &value), OPTION_VALUE);
    EXPECT_EQ(which, 1u);
    EXPECT_EQ(value, L"5");
    // "--select" stands at 2 and its value at 3, so the index must end at 3, ready for a caller's
    // loop to step past both.
    index = 2;
    EXPECT_EQ(MatchOneOfOptions(6, argv, &index, kNames, 2, &which, &value), OPTION_VALUE);
    EXPECT_EQ(which, 0u);
    EXPECT_EQ(value, L"3");
    EXPECT_EQ(index, 3);
    // "--mark" is not among the names; the index stays at 4, so the caller can still try that
    // argument against other options.
    index = 4;
    EXPECT_EQ(MatchOneOfOptions(6, argv, &index, kNames, 2, &which, &value), OPTION_OTHER);
    EXPECT_EQ(index, 4);
}

TEST(OwnedHandle, ReleasesWhenItGoesAndWhenMoved)
{
    HANDLE raw;
    {
        OwnedKernelHandle event(CreateEventW(NULL, TRUE, FALSE, NULL));
        ASSERT_TRUE(event.IsValid());
        // The bare value is kept because it must outlive both owners: GetHandleInformation
        // succeeds on it only while the handle is open.
        raw = event.Get();
        OwnedKernelHandle moved(std::move(event));
        EXPECT_FALSE(event.IsValid());
        DWORD flags;
        EXPECT_TRUE(GetHandleInformation(raw, &flags)) << "released before its owner went";
    }
    DWORD flags;
    EXPECT_FALSE(GetHandleInformation(raw, &flags)) << "still open after its owner went";
    OwnedFile none;
    EXPECT_FALSE(none.IsValid());
    // An empty file owner holds INVALID_HANDLE_VALUE, which is what CreateFileW returns on
    // failure, and not NULL.
    EXPECT_EQ(none.Get(), INVALID_HANDLE_VALUE);
}

TEST(OwnedHandle, ReleasedAtExitCallsOnceWhenItGoes)
{
    int calls = 0;
    {
        ReleasedAtExit release([&] { calls++; });
        EXPECT_EQ(calls, 0);
    }
    EXPECT_EQ(calls, 1);
}

TEST(SystemLibrary, LoadsFromTheSystemFolderOnly)
{
    WCHAR system[MAX_PATH], loaded[MAX_PATH];
    // On success the length leaves out the terminating NUL, so it is the number of characters to
    // compare below.
    UINT length = GetSystemDirectoryW(system, MAX_PATH);
    ASSERT_GT(length, 0u);
    {
        OwnedModule version = LoadSystemLibrary(L"version.dll");
        ASSERT_TRUE(version.IsValid());
        // The module's path must be longer than the folder's, or the comparison of the first
        // `length` characters would run past its end.
        ASSERT_GT(GetModuleFileNameW(version.Get(), loaded, MAX_PATH), length);
        EXPECT_EQ(CompareStringW(LOCALE_INVARIANT, NORM_IGNORECASE, loaded, static_cast<int>(length), system,
                                 static_cast<int>(length)), CSTR_EQUAL) << "loaded from elsewhere";
        EXPECT_NE(GetLibraryCall<decltype(&GetFileVersionInfoSizeW)>(version.Get(), "GetFileVersionInfoSizeW"),
                  nullptr);
        EXPECT_EQ(GetLibraryCall<void (*)(void)>(version.Get(), "NoSuchCall"), nullptr);
    }
    // A name with a folder in it is no system DLL.
    EXPECT_FALSE(LoadSystemLibrary(L"..\\system32\\version.dll").IsValid());
    // There is no backslash here, yet the name is still a path: it means the current folder of
    // drive C. Looking for slashes alone would let it through.
    EXPECT_FALSE(LoadSystemLibrary(L"C:version.dll").IsValid());
    EXPECT_FALSE(LoadSystemLibrary(L"no-such-library.dll").IsValid());
    EXPECT_FALSE(LoadSystemLibrary(L"").IsValid());
}
