// SetupCheck.exe, with the options its usage text gives (kCheckUsage,
// CheckOptions.cpp): reports what Setup.exe will offer and start from a driver
// package, and what is wrong with the package. It reads the package only;
// nothing in it is written.
#include <windows.h>

#include <string>
#include <vector>

#include "CheckOptions.h"
#include "ConsoleText.h"
#include "DisplayNames.h"
#include "Findings.h"
#include "JsonReport.h"
#include "MediumFindings.h"
#include "PackageFacts.h"
#include "Sarif.h"
#include "TextReport.h"
#include "TreeFiles.h"
#include "package/PackagePaths.h"

#ifndef SETUP_VERSION
#define SETUP_VERSION "unknown"
#endif

enum {
    EXIT_CLEAN = 0,        // no error finding
    EXIT_FINDINGS = 1,     // at least one error finding
    EXIT_UNUSABLE = 2      // wrong arguments, or the root cannot be read
};

static int Fail(const std::wstring &message)
{
    WriteText(STD_ERROR_HANDLE, L"SetupCheck: " + message + L"\n");
    return EXIT_UNUSABLE;
}

// The facts of the package at `root`, as read from the medium `medium` says
// it came from (in its order, with its links) and as the options describe it.
// On a medium that holds the package one folder down, the facts are that
// package's, and the medium's facts are made relative to it.
static void GatherFacts(const std::wstring &root, const CheckOptions &options, MediumFacts *medium,
                        PackageFacts *facts)
{
    GetPackageFacts(root.c_str(), facts);
    PackageMedium kind = medium->kind == L"stick"                                ? PACKAGE_MEDIUM_STICK
                         : medium->kind == L"disc" || !medium->shownVolume.empty() ? PACKAGE_MEDIUM_DISC
                         : medium->kind == L"zip" || !medium->unpackRoot.empty() ? PACKAGE_MEDIUM_ZIP
                                                                                 : PACKAGE_MEDIUM_TREE;
    if (kind != PACKAGE_MEDIUM_TREE && !facts->packageBelow.empty()) {
        std::wstring folder = facts->packageBelow;
        AutoPlayFacts autoPlay = facts->autoPlay;  // AutoPlay reads the medium's top
        *facts = PackageFacts();
        GetPackageFacts((root + L"\\" + folder).c_str(), facts);
        facts->autoPlay = autoPlay;
        AdoptAutoPlayOfTop(folder, &facts->autoPlay);
        facts->folderOnMedium = folder;
        RebaseMediumFacts(folder, medium);
    }
    facts->medium = kind;
    // A zip's temporary folder is gone after the run: the report names the zip.
    if (kind == PACKAGE_MEDIUM_ZIP && !medium->mediumFile.empty()) {
        facts->shownRoot = medium->mediumFile + (medium->mediumRoot.empty() ? L"" : L"\\" + medium->mediumRoot);
        facts->rootOnWindows = medium->unpackRoot;
    }
    facts->listing = ListingOfMedium(*medium, options.asWritten, ListsFoldersByNameHere());
    facts->oldestWindows = options.oldestWindows;
    for (PlatformFacts &platform : facts->platforms)
        OrderItemsAsListed(*medium, &platform);
    AddMediumLinks(*medium, facts);
}

// Every finding, the medium's with the package's, errors first.
static std::vector<Finding> GatherFindings(const PackageFacts &facts, const CheckOptions &options,
                                           const MediumFacts &medium)
{
    std::vector<Finding> findings = FindPackageProblems(facts);
    if (!options.mediumFile.empty()) {
        FindMediumProblems(facts, medium, &findings);
        SortBySeverity(&findings);
    }
    return findings;
}

// Where the SARIF log's locations are relative to: the folder the check runs
// from, the medium the root was read from, and each result's place as the
// tree holds it.
static SarifOrigin GetSarifOrigin(const PackageFacts &facts, const std::vector<Finding> &findings,
                                  const MediumFacts &medium)
{
    SarifOrigin origin;
    WCHAR current[PATH_BUFFER_SIZE];
    DWORD currentLength = GetCurrentDirectoryW(PATH_BUFFER_SIZE, current);
    if (currentLength > 0 && currentLength < PATH_BUFFER_SIZE)
        origin.folder = current;
    origin.mediumFile = medium.mediumFile;
    origin.mediumRoot = medium.mediumRoot;
    for (const std::wstring &path : GetSarifPlacePaths(facts, findings))
        GetShownPlace(facts.root, path, &origin.shown[path]);
    return origin;
}

// The report in the format the options ask for.
static std::wstring FormatReport(const PackageFacts &facts, const std::vector<Finding> &findings,
                                 const CheckOptions &options, const MediumFacts &medium)
{
    if (options.format == REPORT_SARIF)
        return FormatSarifLog(facts, findings, L"" SETUP_VERSION, GetSarifOrigin(facts, findings, medium));
    // The names come from the launcher that ships with the checker, else from
    // the one in the package.
    DisplayNames names;
    GetDisplayNames((GetCheckerDirectory() + L"\\" + kLauncherName).c_str(), &names);
    if (!names.loaded)
        GetDisplayNames((facts.root + L"\\" + kLauncherName).c_str(), &names);
    return options.format == REPORT_JSON ? FormatJsonReport(facts, findings, names)
                                         : FormatTextReport(facts, findings, names);
}

int wmain(int argc, wchar_t **argv)
{
    CheckOptions options;
    std::wstring message;
    switch (ParseCheckOptions(argc, argv, &options, &message)) {
    case COMMAND_HELP:
        WriteText(STD_OUTPUT_HANDLE, kCheckUsage);
        return EXIT_CLEAN;
    case COMMAND_VERSION:
        WriteText(STD_OUTPUT_HANDLE, L"SetupCheck " L"" SETUP_VERSION L"\n");
        return EXIT_CLEAN;
    case COMMAND_WRONG:
        return Fail(message);
    case COMMAND_CHECK:
        break;
    }

    std::wstring root;
    if (!GetPackageRoot(options.rootArgument, &root, &message))
        return Fail(message);
    MediumFacts medium;
    if (!options.mediumFile.empty() && !ReadMediumFindings(options.mediumFile.c_str(), &medium, &message))
        return Fail(message);

    PackageFacts facts;
    GatherFacts(root, options, &medium, &facts);
    std::vector<Finding> findings = GatherFindings(facts, options, medium);
    WriteText(STD_OUTPUT_HANDLE, FormatReport(facts, findings, options, medium));
    return CountFindings(findings, FINDING_ERROR) > 0 ? EXIT_FINDINGS : EXIT_CLEAN;
}
