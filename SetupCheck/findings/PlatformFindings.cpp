// The findings about the platform folders: each one's state and names, and
// what the two offer side by side.
#include "FindingFamilies.h"

#include <algorithm>
#include <map>
#include <set>

#include "FindingText.h"
#include "MediumOrder.h"
#include "NameRules.h"
#include "catalogue/LanguageCatalogue.h"

// Names in one folder that only differ in case: a Windows medium holds one of them.
void FindCaseTwins(const std::vector<std::wstring> &names, const std::wstring &where, PlatformClass platformClass,
                          std::vector<Finding> *findings)
{
    // The groups hold indices into `names`, not the names. Each needs at least one index, since
    // the first is read before the count is tested; a group of one then adds no finding.
    std::vector<std::vector<size_t>> groups = GroupSameNtfsNames(names);
    for (size_t g = 0; g < groups.size(); g++) {
        std::wstring twins = Quoted(names[groups[g][0]]);
        std::wstring first = names[groups[g][0]];  // the group is named by its first name in code order, whatever the listing
        size_t count = groups[g].size();
        for (size_t k = 1; k < count; k++) {
            twins += L" and " + Quoted(names[groups[g][k]]);
            // The comparison goes by character code, where capitals come before small letters: of
            // "Readme" and "README" the finding is placed at "README", while the message lists
            // both in the group's order.
            first = std::min(first, names[groups[g][k]]);
        }
        if (count > 1)
            AddRuleFinding(FINDING_CASE_TWINS, platformClass,
                       where.empty() ? first : where + L"\\" + first,
                       (where.empty() ? L"The package root" : where) + L" holds " + twins +
                           L", which differ only in letter case: a Windows medium keeps only one of them, so what "
                           L"users get depends on which; rename or remove all but one.", findings);
    }
}

// Reports on `platform` alone; `other` is asked only whether it is missing as well. The state
// selects one case, and each case adds at most one finding.
void FindPlatformFolderProblems(const PackageFacts &facts, const PlatformFacts &platform,
                                       const PlatformFacts &other, std::vector<Finding> *findings)
{
    PlatformClass c = platform.platformClass;
    const std::wstring &folder = platform.folder;
    const std::vector<std::wstring> &misnamed = facts.misnamedPlatforms[PlatformIndex(c)];
    switch (platform.state) {
    case PLATFORM_FOLDER_MISSING:
        // Tested before the other side's state, so a probable misnaming is reported even when both
        // folders are missing. With several candidates the message names them all, but the
        // finding's place and the advice to rename take the first.
        if (!misnamed.empty()) {
            std::wstring names = QuotedNames(misnamed, L" or ");
            AddRuleFinding(FINDING_PLATFORM_FOLDER_MISNAMED, c, misnamed[0],
                       L"There is no " + folder + L" folder, but the root holds " + names + L", which is probably "
                       L"meant to be it: the launcher looks for " + folder + L" alone, so " + UsersOf(c) +
                           L" see an empty list and OK starts nothing; rename " + Quoted(misnamed[0]) + L" to " +
                           folder + L".", findings);
        } else if (other.state != PLATFORM_FOLDER_MISSING) {
            // Reached only when the other folder is in some state but missing. When both are
            // missing and neither has a misnamed candidate, this function adds nothing for either
            // side.
            Finding &f = AddRuleFinding(FINDING_PLATFORM_FOLDER_MISSING, c, folder,
                                    L"There is no " + folder + L" folder: " + UsersOf(c) +
                                        L" see an empty list and OK starts nothing; add " + folder +
                                        L" with its language folders if the driver supports them.", findings);
            // Nothing of that name is there to point at: the package's launcher is.
            if (facts.launcherExists)
                f.file = kLauncherName;
        }
        break;
    case PLATFORM_FOLDER_IS_FILE:
        AddRuleFinding(FINDING_PLATFORM_FOLDER_IS_FILE, c, folder,
                   folder + L" is a file, not a folder: " + UsersOf(c) +
                       L" see an empty list and OK starts nothing; replace it with the folder.", findings);
        break;
    case PLATFORM_FOLDER_UNREADABLE:
        AddRuleFinding(FINDING_PLATFORM_FOLDER_UNREADABLE, c, folder,
                   folder + L" cannot be listed (Windows error " + Number(platform.error) + L"): " + UsersOf(c) +
                       L" see an empty list; make it readable to everyone.", findings);
        break;
    case PLATFORM_FOLDER_LISTING_FAILED:
        // The count is of the folders reached before the error, so it can be 0.
        AddRuleFinding(FINDING_LISTING_FAILED, c, folder,
                   L"The listing of " + folder + L" stopped after " + Number(platform.items.size()) +
                       L" language folders (Windows error " + Number(platform.error) +
                       L"): the folders after them are not offered; check the medium and the folder.", findings);
        break;
    case PLATFORM_FOLDER_LISTED:
        // Only a completed listing shows that a folder is empty; one that failed before its first
        // item is reported by the case above instead.
        if (platform.items.empty())
            AddRuleFinding(FINDING_PLATFORM_FOLDER_EMPTY, c, folder,
                       folder + L" holds no language folder: " + UsersOf(c) +
                           L" see an empty list and OK starts nothing; put the language folders there.", findings);
        break;
    }
}

// Languages offered for one platform and not the other.
void FindOneSidedLanguages(const PackageFacts &facts, std::vector<Finding> *findings)
{
    if (facts.platforms[0].items.empty() || facts.platforms[1].items.empty())
        return;  // a missing or empty side has a finding of its own
    // Each side takes its turn as the one that offers, so gaps are found in both directions: with
    // codes 7 and 12 on one side and 12 and 16 on the other, one pass reports 7 and the other 16.
    for (const PlatformFacts &here : facts.platforms) {
        const PlatformFacts &there = OtherPlatform(facts, here);
        // Codes of this side already dealt with. Several folders can have one code, and only the
        // first of them is compared and named, so the others add no second finding.
        std::set<int> done;
        for (size_t i = 0; i < here.items.size(); i++) {
            int code = here.items[i].code;
            if (done.count(code))
                continue;
            done.insert(code);
            bool offered = false;
            for (size_t j = 0; j < there.items.size(); j++)
                offered = offered || there.items[j].code == code;
            if (offered)
                continue;
            // A misspelt folder on the other side is the cause: the finding points at it.
            std::wstring cause;
            for (size_t j = 0; j < there.items.size() && cause.empty(); j++) {
                BOOL caseOnly = FALSE;
                const ItemFacts &item = there.items[j];
                // The near names must give exactly one code, the one being looked for: a folder
                // name close to two languages gives two codes, fails the comparison and is not
                // named as the cause. Folders with any code but English are passed over, as the
                // cause sought is a misspelling that counts as English.
                if (item.code == LANGUAGE_CODE_ENGLISH &&
                    LanguageCodesFromNearName(item.folder.c_str(), &caseOnly) == std::vector<int>(1, code))
                    cause = L" (" + there.folder + L"\\" + item.folder + L" there counts as English: see "
                            L"folder-counts-as-english)";
            }
            // A known cause changes the advice as well: adding a folder would leave the misspelt
            // one still counting as English, so renaming it is advised instead.
            AddRuleFinding(FINDING_LANGUAGE_ON_ONE_PLATFORM, here.platformClass,
                       here.folder + L"\\" + here.items[i].folder,
                       FolderNameOf(code) + L" is offered below " + here.folder + L" but not below " + there.folder +
                           cause + L", so " + UsersOf(there.platformClass) + L" cannot choose it; " +
                           (cause.empty() ? L"add it to " + there.folder + L" or remove it from " + here.folder
                                          : L"rename that folder") + L".", findings);
        }
    }
}

void FindDifferentTitles(const PackageFacts &facts, std::vector<Finding> *findings)
{
    std::map<std::wstring, std::wstring> firstFolderOfTitle;  // title -> a folder that has it
    // Titles in the order they are met, platforms[0] first. The map sorts by title, so it cannot
    // give the message this order.
    std::vector<std::wstring> order;
    for (int side = 0; side < 2; side++) {
        const PlatformFacts &platform = facts.platforms[side];
        for (size_t i = 0; i < platform.items.size(); i++) {
            const ItemFacts &item = platform.items[i];
            // A folder without a title takes no part in the comparison. A title met again keeps
            // its first folder, so `order` holds each title once.
            if (item.title.empty() || firstFolderOfTitle.count(item.title))
                continue;
            firstFolderOfTitle[item.title] = L"WIN32\\" + item.folder;
            order.push_back(item.title);
        }
    }
    // One distinct title, or none, is no difference, however many folders share it.
    if (order.size() < 2)
        return;
    std::wstring titles;
    // At most four titles are quoted and the rest counted: six titles give four and "and 2 more".
    // The subtraction is made only above four, so it cannot wrap.
    for (size_t i = 0; i < order.size() && i < 4; i++)
        titles += (i ? L", " : L"") + Quoted(order[i]) + L" in " + firstFolderOfTitle[order[i]];
    if (order.size() > 4)
        titles += L" and " + Number(order.size() - 4) + L" more";
    // Titles are compared across both sides together, so the finding is tied to neither platform
    // and to no folder.
    AddRuleFinding(FINDING_TITLES_DIFFER, PLATFORM_CLASS_NONE, L"",
               L"The model titles differ (" + titles +
                   L"): the caption shows the title of whichever folder the medium lists last, so it differs "
                   L"from NTFS, from a disc and from FAT or UDF (the report names each); give every DRVINFO.INI the "
                   L"same title.", findings);
}
