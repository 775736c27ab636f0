#include "CheckOptions.h"

#include "CommandLine.h"
#include "OwnedHandle.h"
#include "WindowsReleases.h"
#include "package/PackagePaths.h"

const WCHAR kCheckUsage[] =
    L"Usage: SetupCheck.exe [--json | --sarif] [--as-written] [--oldest-windows VERSION] [PACKAGE_ROOT]\n"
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
    L"                for code scanning in CI: each result on a file of the tree, as\n"
    L"                the tree spells it, relative to %SRCROOT%, the current folder,\n"
    L"                when the package lies below it (else to PACKAGEROOT); for a\n"
    L"                disc image or zip on its file, the path inside in the message\n"
    L"  --as-written  PACKAGE_ROOT lists its folders in the order they were written\n"
    L"                (a FAT drive): the caption is exact there; under Wine, which\n"
    L"                lists by name, only in the order the medium findings hand on\n"
    L"  --oldest-windows VERSION, --oldest-windows=VERSION\n"
    L"                the oldest Windows the package supports: XP (the launcher's\n"
    L"                own, the default), Vista, 7, 8, 8.1, 10 or a version such as\n"
    L"                6.1; installers and a disc's UDF revision are judged against it\n"
    L"  --medium-findings FILE, --medium-findings=FILE\n"
    L"                adds the findings of the medium the root was read from (a disc\n"
    L"                image, a stick's image, a zip), made from the facts of it that\n"
    L"                kit/check-package.sh writes (UTF-8); for an image or a drive\n"
    L"                also the order its folders are recorded in, which the items and\n"
    L"                the caption then follow; a package one folder down there is the\n"
    L"                one checked\n"
    L"  --help        this text\n"
    L"  --version     the version\n"
    L"\n"
    L"Exit code: 0 no error found, 1 errors found, 2 wrong arguments or the root\n"
    L"cannot be read.\n";

CommandRequest ParseCheckOptions(int argc, const wchar_t *const *argv, CheckOptions *options, std::wstring *message)
{
    bool json = false, sarif = false;
    // The options that take a value, and what each needs when it has none.
    enum { MEDIUM_FINDINGS = 0, OLDEST_WINDOWS, VALUE_OPTIONS };
    static const LPCWSTR kValueOptions[VALUE_OPTIONS] = {L"--medium-findings", L"--oldest-windows"};
    static const LPCWSTR kMissingValues[VALUE_OPTIONS] = {L"a file", L"a Windows version"};
    for (int i = 1; i < argc; i++) {
        std::wstring arg = argv[i], value;
        size_t which;
        OptionMatch match = MatchOneOfOptions(argc, argv, &i, kValueOptions, VALUE_OPTIONS, &which, &value);
        if (match == OPTION_NO_VALUE) {
            *message = std::wstring(kValueOptions[which]) + L" needs " + kMissingValues[which] + L"\n\n" + kCheckUsage;
            return COMMAND_WRONG;
        } else if (match == OPTION_VALUE && which == MEDIUM_FINDINGS) {
            options->mediumFile = value;
        } else if (match == OPTION_VALUE && which == OLDEST_WINDOWS) {
            options->oldestWindows = WindowsVersionFromName(value.c_str());
            if (options->oldestWindows == 0) {
                *message = L"--oldest-windows: " + value +
                           L" names no Windows (XP, Vista, 7, 8, 8.1, 10, or a version such as 6.1)";
                return COMMAND_WRONG;
            }
        } else if (arg == L"--json") {
            json = true;
        } else if (arg == L"--as-written") {
            options->asWritten = true;
        } else if (arg == L"--sarif") {
            sarif = true;
        } else if (arg == L"--help" || arg == L"-h" || arg == L"/?") {
            return COMMAND_HELP;
        } else if (arg == L"--version") {
            return COMMAND_VERSION;
        } else if (arg.size() > 1 && arg[0] == L'-' && arg[1] == L'-') {
            *message = L"unknown option " + arg + L"\n\n" + kCheckUsage;
            return COMMAND_WRONG;
        } else if (!options->rootArgument.empty()) {
            *message = L"one package root only, got " + options->rootArgument + L" and " + arg + L"\n\n" + kCheckUsage;
            return COMMAND_WRONG;
        } else {
            options->rootArgument = arg;
        }
    }
    if (json && sarif) {
        *message = L"--json and --sarif exclude each other\n\n" + std::wstring(kCheckUsage);
        return COMMAND_WRONG;
    }
    options->format = sarif ? REPORT_SARIF : json ? REPORT_JSON : REPORT_TEXT;
    return COMMAND_CHECK;
}

std::wstring GetCheckerDirectory(void)
{
    WCHAR root[PATH_BUFFER_SIZE];
    GetModuleDirectory(root);
    return root;
}

// The root `argument` names, as the launcher would form it there; empty when
// it cannot be formed.
static std::wstring PackageRootFromArgument(const std::wstring &argument)
{
    WCHAR full[PATH_BUFFER_SIZE];
    DWORD length = GetFullPathNameW(argument.c_str(), PATH_BUFFER_SIZE, full, NULL);
    if (length == 0 || length >= PATH_BUFFER_SIZE)
        return L"";
    std::wstring root = full;
    while (root.size() > 2 && (root.back() == L'\\' || root.back() == L'/'))
        root.pop_back();
    if (root.size() == 3 && root[1] == L':')
        root.resize(2);
    return root;
}

BOOL GetPackageRoot(const std::wstring &argument, std::wstring *root, std::wstring *message)
{
    *root = argument.empty() ? GetCheckerDirectory() : PackageRootFromArgument(argument);
    if (root->empty()) {
        *message = L"cannot form a full path from " + argument;
        return FALSE;
    }
    // The launcher's own path is under MAX_PATH; a root far past it is no package.
    if (root->size() >= PATH_BUFFER_SIZE / 2) {
        *message = L"the package root is " + std::to_wstring(root->size()) + L" characters long: " + *root;
        return FALSE;
    }
    // A bare drive names its current folder; its root is the drive with a separator.
    DWORD attributes = GetFileAttributesW((root->size() == 2 ? *root + L"\\" : *root).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        *message = L"cannot read the package root " + *root + L": " +
                   (attributes == INVALID_FILE_ATTRIBUTES ? L"no such folder" : L"it is a file");
        return FALSE;
    }
    WIN32_FIND_DATAW entry;
    OwnedFind listing(FindFirstFileW((*root + L"\\*").c_str(), &entry));
    if (!listing.IsValid()) {
        *message = L"cannot list the package root " + *root + L" (Windows error " + std::to_wstring(GetLastError()) +
                   L")";
        return FALSE;
    }
    return TRUE;
}
