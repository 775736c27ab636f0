// SetupCheck.exe [--json | --sarif] [--as-written] [PACKAGE_ROOT]: reports what
// Setup.exe will offer and start from a driver package, and what is wrong with
// the package. It reads the package only; nothing in it is written.
#include <windows.h>

#include <algorithm>
#include <string>

#include "ConsoleText.h"
#include "Findings.h"
#include "MediumFindings.h"
#include "PackageFacts.h"
#include "Report.h"
#include "Sarif.h"
#include "package/PackagePaths.h"

#ifndef SETUP_VERSION
#define SETUP_VERSION "unknown"
#endif

enum {
    EXIT_CLEAN = 0,        // no error finding
    EXIT_FINDINGS = 1,     // at least one error finding
    EXIT_UNUSABLE = 2      // wrong arguments, or the root cannot be read
};

static const WCHAR kUsage[] =
    L"Usage: SetupCheck.exe [--json | --sarif] [--as-written] [--oldest-windows VERSION]\n"
    L"                      [--medium-findings FILE] [PACKAGE_ROOT]\n"
    L"\n"
    L"Reads the driver package at PACKAGE_ROOT (default: the folder this program is in)\n"
    L"and reports, for WIN32 and WIN64, the items Setup.exe will list, the installer OK\n"
    L"starts for each and whether it starts, the caption here and on each kind of\n"
    L"medium, the preselection, who the root's Setup.exe says it is and who signed\n"
    L"it, what its autorun.inf makes AutoPlay do, and what is wrong with the package.\n"
    L"Nothing in the package is written.\n"
    L"\n"
    L"  --json        one JSON object on standard output (UTF-8)\n"
    L"  --sarif       the findings as one SARIF 2.1.0 log on standard output (UTF-8),\n"
    L"                for code scanning in CI; locations are relative to %SRCROOT%,\n"
    L"                the current folder, when the package lies below it (else to\n"
    L"                PACKAGEROOT), and name a disc image's or zip's file and the path\n"
    L"                inside it\n"
    L"  --as-written  PACKAGE_ROOT lists its folders in the order they were written\n"
    L"                (a FAT drive, a disc image mounted): the caption is exact there\n"
    L"  --oldest-windows VERSION, --oldest-windows=VERSION\n"
    L"                the oldest Windows the package supports: XP (the launcher's\n"
    L"                own, the default), Vista, 7, 8, 8.1, 10 or a version such as\n"
    L"                6.1; installers and a disc's UDF revision are judged against it\n"
    L"  --medium-findings FILE\n"
    L"                adds the findings of the medium the root was read from (a disc\n"
    L"                image, a zip), as kit/check-package.sh writes them (UTF-8);\n"
    L"                for a disc image also the order its folders are recorded in,\n"
    L"                which the items and the caption then follow\n"
    L"  --help        this text\n"
    L"  --version     the version\n"
    L"\n"
    L"Exit code: 0 no error found, 1 errors found, 2 wrong arguments or the root\n"
    L"cannot be read.\n";

static int Fail(const std::wstring &message)
{
    WriteText(STD_ERROR_HANDLE, L"SetupCheck: " + message + L"\n");
    return EXIT_UNUSABLE;
}

// The root as the launcher would form it there: full, without a trailing
// separator, a drive's root as the bare drive.
static std::wstring PackageRootFromArgument(LPCWSTR argument)
{
    WCHAR full[PATH_BUFFER_SIZE];
    DWORD length = GetFullPathNameW(argument, PATH_BUFFER_SIZE, full, NULL);
    if (length == 0 || length >= PATH_BUFFER_SIZE)
        return L"";
    std::wstring root = full;
    while (root.size() > 2 && (root.back() == L'\\' || root.back() == L'/'))
        root.pop_back();
    if (root.size() == 3 && root[1] == L':')
        root.resize(2);
    return root;
}

// The folder of this program, where Setup.exe sits in a release.
static std::wstring GetCheckerDirectory(void)
{
    WCHAR root[PATH_BUFFER_SIZE];
    GetModuleDirectory(root);
    return root;
}

int wmain(int argc, wchar_t **argv)
{
    bool json = false;
    bool asWritten = false;
    bool sarif = false;
    std::wstring argument, mediumFile;
    unsigned oldestWindows = 0;
    for (int i = 1; i < argc; i++) {
        std::wstring arg = argv[i];
        if (arg == L"--json") {
            json = true;
        } else if (arg == L"--as-written") {
            asWritten = true;
        } else if (arg == L"--sarif") {
            sarif = true;
        } else if (arg == L"--medium-findings") {
            if (i + 1 >= argc)
                return Fail(L"--medium-findings needs a file\n\n" + std::wstring(kUsage));
            mediumFile = argv[++i];
        } else if (arg == L"--oldest-windows" || arg.compare(0, 17, L"--oldest-windows=") == 0) {
            // Either form: "--oldest-windows 10" or "--oldest-windows=10".
            if (arg.size() == 16 && i + 1 >= argc)
                return Fail(L"--oldest-windows needs a Windows version\n\n" + std::wstring(kUsage));
            std::wstring value = arg.size() == 16 ? std::wstring(argv[++i]) : arg.substr(17);
            oldestWindows = WindowsVersionFromName(value.c_str());
            if (oldestWindows == 0)
                return Fail(L"--oldest-windows: " + value +
                            L" names no Windows (XP, Vista, 7, 8, 8.1, 10, or a version such as 6.1)");
        } else if (arg == L"--help" || arg == L"-h" || arg == L"/?") {
            WriteText(STD_OUTPUT_HANDLE, kUsage);
            return EXIT_CLEAN;
        } else if (arg == L"--version") {
            WriteText(STD_OUTPUT_HANDLE, L"SetupCheck " L"" SETUP_VERSION L"\n");
            return EXIT_CLEAN;
        } else if (arg.size() > 1 && arg[0] == L'-' && arg[1] == L'-') {
            return Fail(L"unknown option " + arg + L"\n\n" + kUsage);
        } else if (!argument.empty()) {
            return Fail(L"one package root only, got " + argument + L" and " + arg + L"\n\n" + kUsage);
        } else {
            argument = arg;
        }
    }

    if (json && sarif)
        return Fail(L"--json and --sarif exclude each other\n\n" + std::wstring(kUsage));

    std::wstring root = argument.empty() ? GetCheckerDirectory() : PackageRootFromArgument(argument.c_str());
    if (root.empty())
        return Fail(L"cannot form a full path from " + argument);
    // The launcher's own path is under MAX_PATH; a root far past it is no package.
    if (root.size() >= PATH_BUFFER_SIZE / 2)
        return Fail(L"the package root is " + std::to_wstring(root.size()) + L" characters long: " + root);
    // A bare drive names its current folder; its root is the drive with a separator.
    DWORD attributes = GetFileAttributesW((root.size() == 2 ? root + L"\\" : root).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
        return Fail(L"cannot read the package root " + root + L": " +
                    (attributes == INVALID_FILE_ATTRIBUTES ? L"no such folder" : L"it is a file"));
    WIN32_FIND_DATAW entry;
    HANDLE listing = FindFirstFileW((root + L"\\*").c_str(), &entry);
    if (listing == INVALID_HANDLE_VALUE)
        return Fail(L"cannot list the package root " + root + L" (Windows error " + std::to_wstring(GetLastError()) +
                    L")");
    FindClose(listing);

    MediumFacts medium;
    std::wstring mediumError;
    if (!mediumFile.empty() && !ReadMediumFindings(mediumFile.c_str(), &medium, &mediumError))
        return Fail(mediumError);

    PackageFacts facts;
    GetPackageFacts(root.c_str(), &facts);
    facts.listedAsWritten = asWritten;
    facts.medium = !medium.volume.empty()     ? PACKAGE_MEDIUM_DISC
                   : !medium.unpackRoot.empty() ? PACKAGE_MEDIUM_ZIP
                                                : PACKAGE_MEDIUM_TREE;
    facts.oldestWindows = oldestWindows;
    for (int i = 0; i < 2; i++)
        OrderItemsAsListed(medium, &facts.platforms[i]);
    AddMediumLinks(medium, &facts);
    std::vector<Finding> findings = FindPackageProblems(facts);
    if (!mediumFile.empty()) {
        FindMediumProblems(facts, medium, &findings);
        std::stable_sort(findings.begin(), findings.end(),
                         [](const Finding &a, const Finding &b) { return a.severity < b.severity; });
    }

    // The names come from the launcher that ships with the checker, else from
    // the one in the package.
    DisplayNames names;
    GetDisplayNames((GetCheckerDirectory() + L"\\Setup.exe").c_str(), &names);
    if (!names.loaded)
        GetDisplayNames((root + L"\\Setup.exe").c_str(), &names);

    SarifOrigin origin;
    WCHAR current[PATH_BUFFER_SIZE];
    DWORD currentLength = GetCurrentDirectoryW(PATH_BUFFER_SIZE, current);
    if (currentLength > 0 && currentLength < PATH_BUFFER_SIZE)
        origin.folder = current;
    origin.mediumFile = medium.mediumFile;
    origin.mediumRoot = medium.mediumRoot;
    origin.guide = GetCheckerDirectory() + L"\\packages.md";
    WriteText(STD_OUTPUT_HANDLE, sarif  ? FormatSarifLog(facts, findings, L"" SETUP_VERSION, origin)
                                 : json ? FormatJsonReport(facts, findings, names)
                                        : FormatTextReport(facts, findings, names));
    for (size_t i = 0; i < findings.size(); i++) {
        if (findings[i].severity == FINDING_ERROR)
            return EXIT_FINDINGS;
    }
    return EXIT_CLEAN;
}
