/*
 * Gathers the findings about a package from its facts and puts them in the order a reader gets
 * them. FindPackageProblems runs the checks one after another on one list. What is wrong in
 * several places is first collected in groups, which become findings once both platforms have been
 * gone through. SettleFindings must come last, since a finding can be dropped because of one that
 * was added after it. The depth checks work on path lengths alone, measured against MAX_PATH.
 */
#include "Findings.h"

#include <algorithm>
#include <set>

#include "FindingFamilies.h"
#include "FindingRules.h"
#include "FindingText.h"
#include "MediumOrder.h"
#include "NameRules.h"
#include "PlaceGroups.h"
#include "WindowsReading.h"

int LongestRootForPath(size_t rootLength, size_t length)
{
    // Both casts come before the outer subtraction, so a part below the root of more than 259
    // characters gives a negative result, not a huge one. With a root of 10 and a path of 40
    // characters, 30 lie below the root and the answer is 259 - 30 = 229. `length` must not be
    // less than `rootLength`.
    return static_cast<int>(MAX_PATH - 1) - static_cast<int>(length - rootLength);
}

Finding &AddRuleFinding(FindingId id, PlatformClass platformClass, const std::wstring &folder,
                        const std::wstring &message, std::vector<Finding> *findings)
{
    findings->push_back(Finding(id, platformClass, folder, message));
    // The reference points into the vector and holds only until the next finding is added, so
    // callers set `file` and `line` through it at once.
    return findings->back();
}

bool IsSupersededBy(const Finding &other, const Finding &by)
{
    const FindingSet &superseded = FindingRuleOf(by.rule).supersedes;
    // FINDING_NONE also fills the unused slots of a FindingSet, so without the first test a
    // finding with no rule would match a rule that supersedes nothing.
    if (other.rule == FINDING_NONE || (superseded.first != other.rule && superseded.second != other.rule))
        return false;
    return std::any_of(by.covers.begin(), by.covers.end(),
                       [&other](const std::wstring &place) { return IsSameNtfsName(place.c_str(), other.folder.c_str()); });
}

// Whether the table lets `rule` be reported on `medium`.
static bool IsReportedOn(const FindingRule &rule, PackageMedium medium)
{
    switch (rule.medium) {
    case ON_TREE:
        return medium == PACKAGE_MEDIUM_TREE;
    case ON_DISC:
        return medium == PACKAGE_MEDIUM_DISC;
    case ON_ZIP:
        return medium == PACKAGE_MEDIUM_ZIP;
    case ON_EVERY_MEDIUM:
        break;
    }
    return true;
}

void SettleFindings(PackageMedium medium, std::vector<Finding> *findings)
{
    // The pointers stay good because `*findings` is not changed before the swap; `kept` receives
    // copies. A finding that is itself dropped, as superseded or as belonging to another medium,
    // still counts here and hides what it covers.
    std::vector<const Finding *> covering;  // few: those that name a cause
    for (const Finding &f : *findings) {
        if (!f.covers.empty())
            covering.push_back(&f);
    }
    std::vector<Finding> kept;
    for (const Finding &f : *findings) {
        bool superseded = std::any_of(covering.begin(), covering.end(),
                                      [&f](const Finding *by) { return IsSupersededBy(f, *by); });
        if (!superseded && IsReportedOn(FindingRuleOf(f.rule), medium))
            kept.push_back(f);
    }
    findings->swap(kept);
    SortBySeverity(findings);
}

bool GetDeepestRoots(const PackageFacts &facts, int *installers, int *titles)
{
    size_t rootLength = facts.root.size();  // the paths' parts below it are what count
    *installers = LongestRootForPath(rootLength, rootLength + 1 + lstrlenW(kLauncherName));
    *titles = *installers;
    // The launcher's own path has set both limits by now, so they are filled even when no item is
    // listed and the result is false.
    bool any = false;
    for (int side = 0; side < 2; side++) {
        const PlatformFacts &platform = facts.platforms[side];
        for (size_t i = 0; i < platform.items.size(); i++) {
            *installers = std::min(*installers, LongestRootForPath(rootLength, platform.items[i].installer.size()));
            *titles = std::min(*titles, LongestRootForPath(rootLength, platform.items[i].description.size()));
            any = true;
        }
    }
    return any;
}

static void FindDepthLimits(const PackageFacts &facts, std::vector<Finding> *findings)
{
    // The root on Windows can have another length than the folder checked, as where Extract All
    // unpacks a zip. GetDeepestRoots need not know it: its limits depend only on the lengths below
    // the root.
    size_t rootLength = RootLengthOnWindows(facts);
    size_t launcherLength = rootLength + 1 + lstrlenW(kLauncherName);
    if (launcherLength >= MAX_PATH)
        AddRuleFinding(FINDING_LAUNCHER_PATH_TOO_LONG, PLATFORM_CLASS_NONE, L"",
                   L"Here the launcher's own path has " + Number(launcherLength) +
                       L" characters; from 260 on it offers nothing at all; move the package to a shallower folder.",
                       findings);

    int installers, titles;
    if (!GetDeepestRoots(facts, &installers, &titles))
        return;
    // A limit is negative when the part below the root alone has more than 259 characters; the
    // message then says 0.
    AddRuleFinding(FINDING_DEEPEST_ROOT, PLATFORM_CLASS_NONE, L"",
               L"Every installer still starts from a package root of up to " + Number(std::max(installers, 0)) +
                   L" characters, and every title is still read up to " + Number(std::max(titles, 0)) +
                   (facts.rootOnWindows.empty() ? L" (this root has " : L" (where Extract All unpacks it, " +
                                                                        facts.rootOnWindows + L", it has ") +
                   Number(rootLength) + L"): tell users to unpack the package no deeper.",
                   findings);
}

// Symbolic links: Windows media hold none, and each tool that masters a disc or
// zips the tree makes something else of them.
static void FindLinks(const PackageFacts &facts, std::vector<Finding> *findings)
{
    for (size_t i = 0; i < facts.links.size(); i++)
        AddRuleFinding(FINDING_SYMBOLIC_LINK, PLATFORM_CLASS_NONE, facts.links[i],
                   facts.links[i] + L" is a symbolic link: no Windows medium holds one, and the tools that master a "
                   L"disc or zip the tree each make something else of it (an empty file, nothing, or a small file "
                   L"holding the link's target, as zip -y stores it), so what users get is not what is checked "
                   L"here; put the file or folder itself there.", findings)
            .file = facts.links[i];  // the link itself, whatever it points to
}

static void FindLauncher(const PackageFacts &facts, std::vector<Finding> *findings)
{
    if (facts.launcherExists)
        return;
    // The two wrong-folder cases are tried before the plain missing launcher, so that a user who
    // checked the wrong folder is not told to copy a launcher into it.
    if (!facts.packageBelow.empty())
        AddRuleFinding(FINDING_PACKAGE_ONE_FOLDER_DOWN, PLATFORM_CLASS_NONE, facts.packageBelow,
                   L"This folder holds no " + std::wstring(kLauncherName) + L" and no platform folder, but the "
                   L"folder " + Quoted(facts.packageBelow) + L" in it holds both: the package's root is " +
                       facts.root + L"\\" + facts.packageBelow + L", one folder down; check that folder instead, and "
                       L"put its contents at the top of a disc or zip, where users look for " + kLauncherName + L".",
                       findings);
    else if (!facts.packageAbove.empty())
        AddRuleFinding(FINDING_ROOT_BELOW_PACKAGE, PLATFORM_CLASS_NONE, L"",
                   L"This folder holds no " + std::wstring(kLauncherName) + L", but " + facts.packageAbove +
                       L" above it holds one and a platform folder: this is a folder inside that package, not its "
                       L"root; check " + facts.packageAbove + L" instead.", findings);
    else
        AddRuleFinding(FINDING_LAUNCHER_MISSING, PLATFORM_CLASS_NONE, L"",
                   L"The package root holds no " + std::wstring(kLauncherName) +
                       L": users find nothing to start and are offered none of the items below; copy the launcher "
                       L"into the root.", findings);
}

std::vector<Finding> FindPackageProblems(const PackageFacts &facts)
{
    std::vector<Finding> findings;
    FindLauncher(facts, &findings);
    const PlatformFacts &win32 = facts.platforms[0];
    const PlatformFacts &win64 = facts.platforms[1];
    // Left out where a misnamed platform folder or a package one folder down was found: the
    // platform folders are then there, under another name or in another place.
    if (win32.state == PLATFORM_FOLDER_MISSING && win64.state == PLATFORM_FOLDER_MISSING &&
        facts.misnamedPlatforms[0].empty() && facts.misnamedPlatforms[1].empty() && facts.packageBelow.empty())
        AddRuleFinding(FINDING_NO_PLATFORM_FOLDER, PLATFORM_CLASS_NONE, L"",
                   L"The package has neither WIN32 nor WIN64: every user sees an empty list and OK starts nothing; "
                   L"put the language folders into WIN32 (" + std::wstring(WindowsOfPlatformClass(PLATFORM_CLASS_WIN32)) + L") and WIN64 (" +
                       WindowsOfPlatformClass(PLATFORM_CLASS_WIN64) + L").", &findings);

    std::vector<std::wstring> platformNames;
    for (size_t i = 0; i < facts.names.size(); i++) {
        if (PlatformClassOfFolderName(facts.names[i].c_str()) != PLATFORM_CLASS_NONE)
            platformNames.push_back(facts.names[i]);
    }
    FindCaseTwins(platformNames, L"", PLATFORM_CLASS_NONE, &findings);
    FindDifferentTitles(facts, &findings);
    FindDepthLimits(facts, &findings);

    // Both live across the two platforms. A WIN64 item can read the same description file as a
    // WIN32 item, and the shared set lets it be reported once, from the WIN32 side, which runs
    // first.
    std::set<std::wstring> reportedDescriptions;
    std::vector<PlaceGroup> groups;
    for (int side = 0; side < 2; side++) {
        const PlatformFacts &platform = facts.platforms[side];
        FindPlatformFolderProblems(facts, platform, OtherPlatform(facts, platform), &findings);
        FindCaseTwins(platform.names, platform.folder, platform.platformClass, &findings);
        for (size_t i = 0; i < platform.items.size(); i++)
            FindCaseTwins(platform.items[i].names, platform.folder + L"\\" + platform.items[i].folder,
                          platform.platformClass, &findings);
        FindItemProblems(facts, platform, &findings, &reportedDescriptions, &groups);
    }
    AddGroupedFindings(groups, &findings);
    FindOneSidedLanguages(facts, &findings);
    FindIdentityProblems(facts, &findings);
    FindAutoPlayProblems(facts, &findings);
    FindLinks(facts, &findings);

    // Added whatever the facts say, so the list is never empty before it is settled.
    AddRuleFinding(FINDING_NOTHING_ON_9X, PLATFORM_CLASS_NONE, L"",
               L"Windows 95, 98 and Me get an empty list: the launcher offers nothing on that family.", &findings);
    SettleFindings(facts.medium, &findings);
    return findings;
}

void SortBySeverity(std::vector<Finding> *findings)
{
    // `<` works because the enum's values rise from error to note. std::sort would not promise to
    // keep the order found among equal severities.
    std::stable_sort(findings->begin(), findings->end(),
                     [](const Finding &a, const Finding &b) { return a.severity < b.severity; });
}

size_t CountFindings(const std::vector<Finding> &findings, FindingSeverity severity)
{
    // A cause grouped over several places counts once, however many `morePlaces` it has.
    return static_cast<size_t>(std::count_if(findings.begin(), findings.end(),
                                             [severity](const Finding &f) { return f.severity == severity; }));
}
