/*
 * Checks the path text the launcher works with, from the package root to the files below it. The
 * root is the module's file name cut at its last separator; the search pattern, description path
 * and installer path are then built by adding to that root. Failure travels along the same way: an
 * unusable module name gives an empty root, and the search pattern and installer path refuse an
 * empty root by returning false and leaving an empty string. The last test compares the root with
 * the running executable's real location.
 */
#include <gtest/gtest.h>

#include <string>

#include "package/PackagePaths.h"

namespace {

std::wstring DirectoryOf(const std::wstring &path)
{
    WCHAR root[PATH_BUFFER_SIZE];
    // The length is the count without the null, as GetModuleFileNameW returns it when the path
    // fits.
    DirectoryFromModuleFileName(path.c_str(), static_cast<DWORD>(path.size()), root);
    return root;
}

struct RootCase {
    const wchar_t *path;
    const wchar_t *root;
};

TEST(PackageRoot, TextRule)
{
    const RootCase cases[] = {
        {L"D:\\Setup.exe", L"D:"},
        {L"D:\\Drivers\\Package\\Setup.exe", L"D:\\Drivers\\Package"},
        {L"\\\\server\\share\\Setup.exe", L"\\\\server\\share"},
        {L"\\\\server\\share\\Drivers\\Setup.exe", L"\\\\server\\share\\Drivers"},
        {L"C:\\My Drivers\\Paket Ä\\Setup.exe", L"C:\\My Drivers\\Paket Ä"},
        {L"D:\\Pkg\\Launcher.v2.final.exe", L"D:\\Pkg"},
        {L"D:\\Pkg\\Setup", L"D:\\Pkg"},
        {L"D:\\Pkg\\Setup.extensionoflength", L"D:\\Pkg"},
        {L"D:\\Pkg/sub/Setup.exe", L"D:\\Pkg/sub/"},           // "/" separates but is kept
        {L"D:\\Pkg\\sub/Setup.exe", L"D:\\Pkg\\sub/"},         // only a trailing "\" is removed
        {L"D:\\Pkg\\..\\.\\Setup.exe", L"D:\\Pkg\\..\\."},     // nothing is normalised
        {L"d:\\PKG\\Setup.exe", L"d:\\PKG"},                   // case is kept
        {L"D:Setup.exe", L"D:"},                               // drive without separator
        {L"Setup.exe", L""},                                   // no separator: empty
        {L"\\Setup.exe", L""},
        {L"\\\\?\\D:\\Pkg\\Setup.exe", L"\\\\?\\D:\\Pkg"},
    };
    for (const RootCase &c : cases)
        EXPECT_EQ(DirectoryOf(c.path), c.root) << std::wstring(c.path).size();
}

TEST(PackageRoot, FailedOrTruncatedReadGivesNoRoot)
{
    WCHAR root[PATH_BUFFER_SIZE];

    // GetModuleFileNameW failed.
    root[0] = L'X';
    // The path text is valid here, so only the zero length can make the result empty.
    DirectoryFromModuleFileName(L"D:\\Pkg\\Setup.exe", 0, root);
    EXPECT_STREQ(root, L"");

    // A path of 300 characters cut to the 260 of the buffer, unterminated as XP
    // leaves it: the cut text names a parent folder, which must not be used.
    std::wstring longPath = L"D:\\";
    // Adds 7 characters at a time from 3 up to 206; the next line then adds 84 x's and the 10 of
    // the file name, 300 in all. The cut at 260 falls among the x's, so the last separator left is
    // the one that ends the parent folder.
    while (longPath.size() < 200)
        longPath += L"folder\\";
    longPath += std::wstring(300 - longPath.size() - 10, L'x') + L"\\Setup.exe";
    WCHAR cut[MODULE_PATH_SIZE];
    for (int i = 0; i < MODULE_PATH_SIZE; i++)
        cut[i] = longPath[i];
    root[0] = L'X';
    // A length equal to the buffer size is the sign of truncation. It has to be checked before the
    // text is treated as a string, since cut holds no null.
    DirectoryFromModuleFileName(cut, MODULE_PATH_SIZE, root);
    EXPECT_STREQ(root, L"");

    // 259 characters still fit with their null and are read whole.
    std::wstring fits = L"D:\\" + std::wstring(246, L'p') + L"\\Setup.exe";
    ASSERT_EQ(fits.size(), 259u);
    // 3 + 246 + 10 characters make 259, and dropping the 10 of the file name leaves a root of 249.
    EXPECT_EQ(DirectoryOf(fits), fits.substr(0, 249));
}

TEST(PackagePaths, Formats)
{
    WCHAR out[PATH_BUFFER_SIZE];

    // The comparisons are case-sensitive: the search pattern and description path spell the
    // platform folder in capitals, the installer path as Win32 or Win64.
    EXPECT_TRUE(FormatSearchPattern(L"D:", PLATFORM_CLASS_WIN32, out));
    EXPECT_STREQ(out, L"D:\\WIN32\\*");
    EXPECT_TRUE(FormatSearchPattern(L"\\\\server\\share", PLATFORM_CLASS_WIN64, out));
    EXPECT_STREQ(out, L"\\\\server\\share\\WIN64\\*");

    // Takes no platform class; the description is always looked for under WIN32.
    FormatDescriptionPath(L"C:\\My Pkg", L"S_Chinese", out);
    EXPECT_STREQ(out, L"C:\\My Pkg\\WIN32\\S_Chinese\\DRVINFO.INI");
    FormatDescriptionPath(L"D:", L"Common Files", out);
    EXPECT_STREQ(out, L"D:\\WIN32\\Common Files\\DRVINFO.INI");

    EXPECT_TRUE(FormatInstallerPath(L"C:\\My Pkg", L"German", PLATFORM_CLASS_WIN32, out));
    EXPECT_STREQ(out, L"C:\\My Pkg\\Win32\\German\\Install.exe");
    EXPECT_TRUE(FormatInstallerPath(L"D:", L"English", PLATFORM_CLASS_WIN64, out));
    EXPECT_STREQ(out, L"D:\\Win64\\English\\Install.exe");
}

TEST(PackagePaths, NothingForThe9xFamilyOrWithoutARoot)
{
    WCHAR out[PATH_BUFFER_SIZE];
    const struct {
        const wchar_t *root;
        PlatformClass platformClass;
    } cases[] = {{L"D:\\Pkg", PLATFORM_CLASS_NONE}, {L"", PLATFORM_CLASS_WIN32}, {L"", PLATFORM_CLASS_WIN64},
                 {L"D:\\Pkg", static_cast<PlatformClass>(3)}, {L"D:\\Pkg", static_cast<PlatformClass>(-1)}};
    for (const auto &c : cases) {
        out[0] = L'X';
        EXPECT_FALSE(FormatSearchPattern(c.root, c.platformClass, out)) << c.platformClass;
        EXPECT_STREQ(out, L"");
        // Filled again because the first call has already emptied the buffer, which would let the
        // second check pass without a write.
        out[0] = L'X';
        EXPECT_FALSE(FormatInstallerPath(c.root, L"English", c.platformClass, out)) << c.platformClass;
        EXPECT_STREQ(out, L"");
    }
}

TEST(PackagePaths, LongestRootAndNameFit)
{
    // The longest root (259 - 2 characters) and the longest listed name (259).
    std::wstring root = L"C:" + std::wstring(257, L'r');
    std::wstring name(259, L'n');
    WCHAR out[PATH_BUFFER_SIZE];
    // 259 for the root, 7 for the platform folder with its separators, 259 for the name and 12 for
    // the file part make 537 characters, so PATH_BUFFER_SIZE must be at least 538 with the null.
    FormatDescriptionPath(root.c_str(), name.c_str(), out);
    EXPECT_EQ(std::wstring(out), root + L"\\WIN32\\" + name + L"\\DRVINFO.INI");
}

TEST(RealSystem, ModuleDirectoryIsTheExecutablesFolder)
{
    WCHAR path[MODULE_PATH_SIZE];
    DWORD length = GetModuleFileNameW(NULL, path, MODULE_PATH_SIZE);
    ASSERT_GT(length, 0u);
    // A length equal to the buffer size would mean a cut path, and the expected folder taken from
    // it would be wrong.
    ASSERT_LT(length, static_cast<DWORD>(MODULE_PATH_SIZE));
    std::wstring expected(path);
    expected = expected.substr(0, expected.find_last_of(L"\\/"));

    WCHAR root[PATH_BUFFER_SIZE];
    GetModuleDirectory(root);
    EXPECT_EQ(std::wstring(root), expected);
    // The formatters put their own backslash after the root, so one left at its end would be
    // doubled.
    EXPECT_NE(root[lstrlenW(root) - 1], L'\\');
}

}  // namespace
