/*
 * Derives the findings that come from the medium itself: names a disc shows differently, zip
 * entries that Windows' unpacker merges, refuses or cannot write, image volumes that disagree, and
 * a package that sits too deep. FindMediumProblems is the entry point and runs the checks one
 * after another on one shared findings list. A check whose facts are empty adds nothing, so the
 * same sequence serves discs, sticks and zips. Some findings list paths in `covers`, which marks
 * other findings as consequences of the same cause. SettleFindings runs last, over the complete
 * list.
 */
#include "MediumFindings.h"

#include <algorithm>
#include <map>
#include <unordered_map>

#include "FindingRules.h"
#include "FindingText.h"
#include "MediumOrder.h"
#include "NameRules.h"
#include "catalogue/LanguageCatalogue.h"

// Changes a to z only and leaves other letters as they are, so the result does not depend on the
// locale.
static std::wstring UpperAscii(std::wstring text)
{
    for (size_t i = 0; i < text.size(); i++) {
        if (text[i] >= L'a' && text[i] <= L'z')
            text[i] = static_cast<WCHAR>(text[i] - L'a' + L'A');
    }
    return text;
}

// The language a shown folder stands for. A tree name settles it; without one the shown name is
// taken for the upper-cased, perhaps cut, form of a known folder name, and the first code in
// number order that fits wins.
int MeantLanguageCode(LPCWSTR shown, LPCWSTR treeName)
{
    if (treeName[0] != L'\0')
        return LanguageCodeFromFolderName(treeName);
    std::wstring name = shown;
    for (int code = LANGUAGE_CODE_FIRST; code <= LANGUAGE_CODE_LAST; code++) {
        std::wstring upper = UpperAscii(FolderNameOf(code));
        // ISO 9660 keeps 8 characters at level 1 and more at the levels above.
        if (upper == name || (name.size() >= 8 && upper.size() > name.size() && upper.compare(0, name.size(), name) == 0))
            return code;
    }
    // Neither a full nor a cut upper-case form, so the shown name is looked up as it stands.
    return LanguageCodeFromFolderName(shown);
}

// The names Windows reads on the medium, said for a person.
static std::wstring ShownNames(const MediumFacts &medium)
{
    if (medium.shownVolume == L"udf")
        return L"the names of its UDF " + medium.udfRevision + L" volume, as written";
    if (medium.shownVolume == L"joliet")
        return L"its Joliet names";
    // After UDF and Joliet, whatever is not ISO 9660 is a stick's FAT volume, whose kind goes into
    // the text as it is.
    if (medium.shownVolume != L"iso9660")
        return L"the names of its " + medium.shownVolume + L" volume, as written";
    // The std::wstring around the choice is needed because two plain string pointers cannot be
    // joined with +. An `iso-names` value other than "with-case" and "short" reads as upper case.
    return std::wstring(medium.isoNames == L"with-case" ? L"its ISO 9660 names, which this image records with their letter case"
                        : medium.isoNames == L"short" ? L"its ISO 9660 names, upper case and cut to 8 characters"
                                                      : L"its ISO 9660 names, upper case") +
           L" (the image has no Joliet volume and no UDF volume it reads)" +
           (medium.rockRidge ? L"; Linux shows the Rock Ridge names, which Windows does not read" : L"");
}

// Language folders that Windows shows under other names than the tree's: an
// error when that changes what the list offers.
static void FindRenamedFolders(const PlatformFacts &platform, const MediumFacts &medium,
                               std::vector<Finding> *findings)
{
    // `shown` and `tree` run in step, one pair per renamed folder. `english` holds those of the
    // shown names whose language changes, and `lost` the languages meant by them, each once
    // although several folders may mean the same one.
    std::vector<std::wstring> shown, tree, english, lost;
    bool anyUnknown = false;
    size_t englishItems = 0;
    for (size_t i = 0; i < platform.items.size(); i++) {
        const ItemFacts &item = platform.items[i];
        // Counts all English items of the platform, renamed or not, since the message says how
        // often the list offers English.
        englishItems += item.code == LANGUAGE_CODE_ENGLISH ? 1 : 0;
        for (size_t j = 0; j < medium.shownPaths.size(); j++) {
            const std::wstring &path = medium.shownPaths[j];
            size_t separator = path.find(L'\\');
            // The rest of the path must equal the item's folder exactly, letter case included,
            // because case is what this check is about. A deeper path such as `Plat\A\B` leaves
            // `A\B` and so fits no item named A. The platform's own folder is compared without
            // case.
            if (separator == std::wstring::npos || path.compare(separator + 1, std::wstring::npos, item.folder) != 0 ||
                lstrcmpiW(path.substr(0, separator).c_str(), platform.folder.c_str()) != 0)
                continue;
            const std::wstring &treeName = medium.treeNames[j];
            int meant = MeantLanguageCode(item.folder.c_str(), treeName.c_str());
            // Without a tree name the usual folder name of the guessed language stands in for it,
            // and `anyUnknown` then adds "probably" to the message.
            std::wstring named = treeName.empty() ? FolderNameOf(meant) : treeName;
            if (named == item.folder)
                break;  // recorded as the tree names it
            shown.push_back(item.folder);
            tree.push_back(named);
            anyUnknown = anyUnknown || treeName.empty();
            // The name differs either way; only a different language code changes what the list
            // offers, and that decides which of the two findings is made.
            if (meant != item.code) {
                english.push_back(item.folder);
                if (std::find(lost.begin(), lost.end(), FolderNameOf(meant)) == lost.end())
                    lost.push_back(FolderNameOf(meant));
            }
            // The first `tree-name` line for this item decides, so an item enters the lists at
            // most once.
            break;
        }
    }
    if (shown.empty())
        return;
    std::wstring names = L"Windows reads " + ShownNames(medium) + L": " + platform.folder + L" shows " +
                         JoinNames(shown, L" and ") + L", which the tree names " + (anyUnknown ? L"probably " : L"") +
                         JoinNames(tree, L" and ");
    // Every renamed folder still gives its own language, so the finding is about the names alone.
    if (english.empty()) {
        AddRuleFinding(FINDING_DISC_NAMES_DIFFER, platform.platformClass, platform.folder,
                       names + L". The list offers the same languages, but other names than the tree's; master the "
                       L"disc with Joliet or UDF, which keep the names as written.", findings);
        return;
    }
    // The count decides the wording: with 3 items that are all English it says that every folder
    // counts as English and that the list offers English 3 times, otherwise it names the folders
    // that changed. The reference is kept so that the covered paths can be added below, before
    // another finding joins the list.
    Finding &finding = AddRuleFinding(FINDING_DISC_NAMES_CHANGE_LIST, platform.platformClass, platform.folder,
                   names + L". The launcher compares folder names with case, so " +
                       (englishItems == platform.items.size() ? std::wstring(L"on Windows every folder counts as English")
                                                              : JoinNames(english, L" and ") + L" count as English") +
                       L": the list offers English " +
                       (englishItems == 1 ? std::wstring(L"once") : std::to_wstring(englishItems) + L" times") +
                       L" and no " +
                       JoinNames(lost, L" or ") +
                       L". Master the disc with Joliet or UDF, which keep the names as written (see the guide).",
                       findings);
    // The English named several times and the folders that count as English follow from this one cause.
    finding.covers.push_back(platform.folder);
    // The paths are built from the shown names, the ones the package's own findings on this medium
    // would carry.
    for (size_t i = 0; i < shown.size(); i++)
        finding.covers.push_back(platform.folder + L"\\" + shown[i]);
}

// Finds names in one folder of the zip that differ as written but are one name on Windows. It
// first lists each distinct path with the folders above it, then groups the paths that Windows
// takes for the same, and reports a group only if its last names differ.
void FindZipCaseTwins(const std::vector<std::wstring> &entries, const std::vector<bool> &isFolder,
                      std::vector<Finding> *findings)
{
    // Every path the entries make, folders above them included, in the zip's order.
    std::vector<std::wstring> paths;
    // In step with `paths`: whether that path is a folder. `pathIndex` finds a path's place by its
    // exact spelling, so twins stay separate here and meet only in the grouping.
    std::vector<bool> folders;
    std::unordered_map<std::wstring, size_t> pathIndex;
    for (size_t i = 0; i < entries.size(); i++) {
        // Visits each prefix that ends at a backslash and finally the whole entry, where `end` is
        // npos: `Drv\a.inf` gives `Drv`, then `Drv\a.inf`. The break at the bottom has to come
        // before the step expression, because npos + 1 is 0 and the search would start over.
        for (size_t end = entries[i].find(L'\\');; end = entries[i].find(L'\\', end + 1)) {
            std::wstring prefix = entries[i].substr(0, end);
            bool folder = end != std::wstring::npos || isFolder[i];
            std::pair<std::unordered_map<std::wstring, size_t>::iterator, bool> known =
                pathIndex.insert(std::make_pair(prefix, paths.size()));
            if (known.second) {
                paths.push_back(prefix);
                folders.push_back(folder);
            } else if (folder) {
                // The path may have been met first as an entry marked a file; something below it
                // proves it a folder.
                folders[known.first->second] = true;
            }
            if (end == std::wstring::npos)
                break;
        }
    }
    // The paths that are one path on Windows, each group in the order of its first path.
    std::vector<std::vector<size_t>> groups = GroupSameNtfsNames(paths);
    for (size_t g = 0; g < groups.size(); g++) {
        // The group's first path stands for the group: its spelling, its parent folder and whether
        // it is a folder go into the finding.
        size_t i = groups[g][0];
        std::vector<std::wstring> names;  // the group's names as written, each once
        for (size_t k = 0; k < groups[g].size(); k++) {
            const std::wstring &path = paths[groups[g][k]];
            std::wstring name = path.substr(path.rfind(L'\\') + 1);
            if (std::find(names.begin(), names.end(), name) == names.end())
                names.push_back(name);
        }
        // Twins that come only from the folders above are left to the group of those folders. With
        // `Drv\a.inf` and `drv\a.inf` the two files form a group with the single name a.inf and
        // are passed over, while `Drv` and `drv` are reported.
        if (names.size() < 2)
            continue;
        size_t separator = paths[i].rfind(L'\\');
        std::wstring where = separator == std::wstring::npos ? L"the zip's top" : paths[i].substr(0, separator);
        std::wstring quoted;
        for (size_t j = 0; j < names.size(); j++)
            quoted += (j == 0 ? L"\"" : L" and \"") + names[j] + L"\"";
        // A folder clash and a file clash end differently, merged contents against one surviving
        // file, so each has its own advice.
        std::wstring what =
            folders[i] ? L"Windows' unpacker merges them into one folder, \"" + names[0] +
                             L"\" (the name the zip gives first), with the files of all of them, and asks which to "
                             L"keep where two hold a file of one name; name them alike, or remove all but one"
                       : std::wstring(L"Windows' unpacker keeps only one of them (it asks whether to replace the "
                                      L"first), so what users get depends on the answer; rename or remove all but one");
        // Names the unpacker here writes apart are these twins, which say what Windows' unpacker does with them.
        AddRuleFinding(FINDING_ZIP_CASE_TWINS, PlatformClassOfPath(paths[i]), paths[i],
                       L"The zip holds " + quoted + L" in " + where + L", which differ only in letter case: " +
                           what + L".", findings)
            .covers.push_back(paths[i]);
    }
}

// Entry names of which Windows makes no file or folder: each named once, by
// its path in the zip; what lies below a folder so named goes with it.
static void FindZipNamesNotOnWindows(const MediumFacts &medium, std::vector<Finding> *findings)
{
    // Paths already reported, so a folder that many entries share gives one finding.
    std::vector<std::wstring> named;
    for (size_t i = 0; i < medium.zipEntries.size(); i++) {
        const std::wstring &entry = medium.zipEntries[i];
        // Goes through the entry part by part. For the last part `end` is the entry's size, and
        // the next `start` lies one past it, which ends the loop.
        for (size_t start = 0; start <= entry.size();) {
            size_t end = std::min(entry.find(L'\\', start), entry.size());
            std::wstring path = entry.substr(0, end), name = entry.substr(start, end - start);
            LPCWSTR problem = NameProblemFromName(name.c_str());
            if (problem == NULL) {
                start = end + 1;
                continue;
            }
            // With `Drv\bad\x` and `Drv\bad\y`, where Windows refuses the name bad, the first
            // entry reports `Drv\bad` and the second finds it in `named`. The break below is taken
            // in both cases, so parts under a refused folder are not examined.
            if (std::find(named.begin(), named.end(), path) == named.end()) {
                named.push_back(path);
                // A part with something after it is a folder whatever the entry itself is; for the
                // last part the entry's own kind decides.
                bool folder = end < entry.size() || medium.zipEntryIsFolder[i];
                size_t separator = path.rfind(L'\\');
                AddRuleFinding(FINDING_ZIP_NAME_NOT_ON_WINDOWS, PlatformClassOfPath(path), path,
                               L"The zip holds the " + std::wstring(folder ? L"folder " : L"file ") + Quoted(name) +
                                   L" in " + (separator == std::wstring::npos ? L"the zip's top" : path.substr(0, separator)) +
                                   L", whose name " + problem + L": Windows' unpacker makes no " +
                                   (folder ? L"folder" : L"file") + L" of that name, so users do not get it as the "
                                   L"zip holds it; rename it in the zip.", findings);
            }
            break;
        }
    }
}

// The package one folder down on a medium: what users of that medium see,
// and that the package there is the one checked.
static void FindPackageOneFolderDown(const PackageFacts &facts, const MediumFacts &medium,
                                     std::vector<Finding> *findings)
{
    const std::wstring &folder = facts.folderOnMedium;
    // Empty means that the package stands at the medium's top, where there is nothing to say.
    if (folder.empty())
        return;
    std::wstring launcher = folder + L"\\" + kLauncherName;
    std::wstring checked = L"the package there is the one checked here";
    std::wstring message;
    if (facts.medium == PACKAGE_MEDIUM_ZIP) {
        message = L"The zip holds the package in the folder " + Quoted(folder) + L", not at its top: Extract All "
                  L"puts it at " + medium.unpackRoot + L", so users who open the unpacked folder find no " +
                  kLauncherName + L" there and must open " + folder + L" first; " + checked +
                  L". Zip the folder's contents, not the folder.";
    } else {
        std::wstring what = facts.medium == PACKAGE_MEDIUM_STICK ? L"stick" : L"disc";
        message = L"The " + what + L" holds the package in the folder " + Quoted(folder) + L", not at its top; ";
        // Three outcomes for a disc or stick: AutoPlay starts the launcher from a disc, open=
        // names it but a stick does not run it, or nothing names it. The disc is tested first
        // because the next branch has the stick's wording and tests the program alone.
        if (facts.autoPlay.programState == AUTOPLAY_PROGRAM_LAUNCHER && facts.medium == PACKAGE_MEDIUM_DISC)
            message += facts.autoPlay.file + L" opens " + launcher + L", so AutoPlay starts it, and it lists " +
                       facts.root + L": " + checked + L". Users without AutoPlay (turned off, or the disc opened in "
                       L"Explorer) find no " + kLauncherName + L" at the disc's top and must open " + folder +
                       L" first.";
        else if (facts.autoPlay.programState == AUTOPLAY_PROGRAM_LAUNCHER)
            message += facts.autoPlay.file + L" opens " + launcher + L", but Windows 7 and later run no open= "
                       L"from a stick, so users find no " + kLauncherName + L" at its top and must open " +
                       folder + L" first; " + checked + L".";
        else
            message += L"users who open it find no " + std::wstring(kLauncherName) + L" at its top and must open " +
                       folder + L" first, where " + launcher + L" lists " + facts.root + L"; " + checked + L".";
        message += L" Put the folder's contents at the top of the " + what + L".";
    }
    // Concerns the medium as a whole, hence no platform and an empty path.
    AddRuleFinding(FINDING_PACKAGE_ONE_FOLDER_DOWN, PLATFORM_CLASS_NONE, L"", message, findings);
}

// Entries the zip stores as symbolic links, which Windows' unpacker writes as
// small files: a language folder so written is missing on its platform,
// which this finding names as the cause.
static void FindZipLinks(const PackageFacts &facts, const MediumFacts &medium, std::vector<Finding> *findings)
{
    for (size_t i = 0; i < medium.zipLinks.size(); i++) {
        std::wstring link = medium.zipLinks[i];
        std::wstring rest;
        // The package may stand one folder down in the zip.
        if (!facts.folderOnMedium.empty()) {
            // The zip's links still count from its top, because RebaseMediumFacts leaves them
            // alone. For a package in Pkg, `Pkg\Plat\German` becomes `Plat\German`, the form in
            // which the covered paths below are built; other links are skipped.
            if (link.size() <= facts.folderOnMedium.size() + 1 ||
                !IsSameNtfsName(link.substr(0, facts.folderOnMedium.size()).c_str(), facts.folderOnMedium.c_str()))
                continue;
            link = link.substr(facts.folderOnMedium.size() + 1);
        }
        size_t separator = link.find(L'\\');
        PlatformClass platformClass = PlatformClassOfPath(link);
        // Starts without a message, because the text depends on which findings this one
        // supersedes, and that can be asked only once `covers` is filled.
        Finding finding(FINDING_ZIP_SYMBOLIC_LINK, platformClass, link, L"");
        std::wstring missed;
        // Exactly two parts, the first in a platform's class: `Plat\German` is a language folder,
        // `Plat\German\x.inf` is not and gets the general wording.
        if (platformClass != PLATFORM_CLASS_NONE && separator != std::wstring::npos &&
            link.find(L'\\', separator + 1) == std::wstring::npos) {
            // A language folder: the other platform's finding that it is missing here follows from this.
            std::wstring name = link.substr(separator + 1);
            for (const PlatformFacts &other : facts.platforms) {
                if (other.platformClass != platformClass)
                    finding.covers.push_back(other.folder + L"\\" + name);
            }
            // Searches the findings made so far, so those of the package must already be in the
            // list when FindMediumProblems is called. The sentence about users who cannot choose
            // the language is added only if one of them follows from this link.
            bool offeredThere = std::any_of(findings->begin(), findings->end(),
                                            [&finding](const Finding &f) { return IsSupersededBy(f, finding); });
            missed = L", so " + link.substr(0, separator) + L" offers no " + name + L" folder" +
                     (offeredThere ? L" and its users cannot choose that language" : L"");
        }
        finding.message = L"The zip stores " + link + L" as a symbolic link (to " + medium.zipLinkTargets[i] +
                          L"): Windows' unpacker makes no link of it but a small file of that name holding the "
                          L"link's target" + missed + L"; put the " +
                          (missed.empty() ? std::wstring(L"file or folder") : std::wstring(L"folder")) +
                          L" itself into the zip (zip without -y stores what a link points to).";
        // Added after the search above, so the finding is not compared with itself.
        findings->push_back(finding);
    }
}

// "a, b, c and 3 more": the first `listed` of `paths`, and how many follow.
static std::wstring ListedPaths(const std::vector<std::wstring> &paths, size_t listed)
{
    std::wstring out;
    for (size_t i = 0; i < paths.size() && i < listed; i++)
        out += (i ? L", " : L"") + paths[i];
    // Eight paths with `listed` 6 end in "and 2 more"; six or fewer are written out in full.
    if (paths.size() > listed)
        out += L" and " + std::to_wstring(paths.size() - listed) + L" more";
    return out;
}

// A UDF revision as the file says it ("2.50") as a number (0x0250).
static unsigned UdfRevisionOf(const std::wstring &text)
{
    // Both halves are read as hexadecimal so that the digits stay as written: "2.50" becomes 2 <<
    // 8 | 0x50, that is 0x0250, and "2.01" becomes 0x0201. Such numbers compare in the order of
    // the revisions as long as two digits follow the dot. Text without a dot, the empty one
    // included, gives 0.
    size_t dot = text.find(L'.');
    if (dot == std::wstring::npos)
        return 0;
    return static_cast<unsigned>(wcstoul(text.substr(0, dot).c_str(), NULL, 16) << 8 |
                                 wcstoul(text.substr(dot + 1).c_str(), NULL, 16));
}

// Windows XP reads UDF up to revision 2.01 (Vista and later up to 2.60, which
// decides the volume the medium findings file says Windows shows).
static const unsigned kUdfReadByXp = 0x0201;
// How many paths a message on mastering writes out before it only counts the rest.
static const size_t kListedMasteringPaths = 6;

// How the disc image is mastered: Joliet names that Windows shows cut, and a
// UDF volume that a Windows reading its ISO 9660 part instead sees otherwise.
static void FindMasteringProblems(const PackageFacts &facts, const MediumFacts &medium, std::vector<Finding> *findings)
{
    // Asked apart from the number, since the revision is 0 without a UDF volume and would pass for
    // one that XP reads.
    bool hasUdf = !medium.udfRevision.empty();
    unsigned revision = UdfRevisionOf(medium.udfRevision);
    // Some Windows reads the Joliet names: every one where there is no UDF volume it reads, or XP alone.
    if (medium.jolietLimit > 0 && !(hasUdf && revision <= kUdfReadByXp)) {
        std::vector<std::wstring> cut;
        // Becomes true with the first cut name that has a tree name to prove it; while false, the
        // message says "probably".
        bool named = false;
        for (size_t i = 0; i < medium.jolietNames.size(); i++) {
            const std::wstring &path = medium.jolietNames[i], &treeName = medium.jolietTreeNames[i];
            // Length of the last part alone, since the limit holds per name: `a\bcd` has 5
            // characters and its last backslash at 1, which leaves 3.
            size_t length = path.size() - (path.rfind(L'\\') == std::wstring::npos ? 0 : path.rfind(L'\\') + 1);
            // Named longer elsewhere on the image, or of the full length the tool kept to with nothing to compare.
            if (treeName.empty() ? length >= medium.jolietLimit : treeName.size() > length) {
                cut.push_back(path);
                named = named || !treeName.empty();
            }
        }
        std::wstring limit = std::to_wstring(medium.jolietLimit);
        if (!cut.empty())
            AddRuleFinding(FINDING_DISC_JOLIET_NAMES_CUT, PlatformClassOfPath(cut[0]), cut[0],
                           L"Joliet keeps " + limit + L" characters of a name on this image, and Windows shows these "
                           L"names cut to that length" +
                               (named ? L"" : L" (probably: they have that full length, and nothing else on the image "
                                              L"names them)") +
                               L": " + ListedPaths(cut, kListedMasteringPaths) + L"; a file looked up by its whole "
                               L"name is not found there; shorten the names to " + limit + L" characters, or add UDF.",
                           findings);
    }
    // The checks below compare two volumes, so an image with only one is done here.
    if (!hasUdf || medium.otherVolume.empty())
        return;
    // Vista and later read UDF past 2.01: XP's view counts only where the package supports XP.
    if (medium.shownVolume == L"udf" && revision > kUdfReadByXp && medium.udfPathsDiffer &&
        facts.oldestWindows < 0x0600)
        AddRuleFinding(FINDING_DISC_UDF_PAST_XP, PLATFORM_CLASS_NONE, L"",
                       L"The UDF volume has revision " + medium.udfRevision + L", which Windows XP does not read (it "
                       L"reads up to 2.01): XP users see the " + medium.otherVolume + L" part instead, which names "
                       L"the entries otherwise: " + ListedPaths(medium.otherNotOnUdf, kListedMasteringPaths) +
                           L"; master the UDF volume at revision 2.01 or lower, or give that part the same names "
                           L"(Joliet).", findings);
    // Separate from the finding above: differing paths and differing contents are two flags, and
    // an image can get both findings.
    if (!medium.udfContentsDiffer)
        return;
    std::wstring detail;
    if (medium.otherVolume == L"ISO 9660") {
        detail = L"their files and folders differ in number, depth or size";  // cut names compare by shape alone
    } else {
        if (!medium.onlyOnUdf.empty())
            detail = L"only in UDF: " + ListedPaths(medium.onlyOnUdf, kListedMasteringPaths);
        // The separator is added only when the UDF part has already been written.
        if (!medium.onlyOnOther.empty())
            detail += (detail.empty() ? L"" : L"; ") + (L"only in " + medium.otherVolume + L": ") +
                      ListedPaths(medium.onlyOnOther, kListedMasteringPaths);
        // The contents differ although neither volume has a path of its own, which leaves the
        // sizes.
        if (detail.empty())
            detail = L"some files differ in size";
    }
    AddRuleFinding(FINDING_DISC_UDF_ISO_DIFFER, PLATFORM_CLASS_NONE, L"",
                   L"The UDF volume and the " + medium.otherVolume + L" part of this image hold different trees (" +
                       detail + L"): Windows reads UDF, " +
                       (revision > kUdfReadByXp ? L"Windows XP" : L"a Windows that reads no UDF") +
                       L" reads the other; master both from one tree.", findings);
}

// The name of a compression method Windows' unpacker refuses, as the zip's
// `method N` or `strong-encryption` says it.
static std::wstring RefusedMethodName(const std::wstring &why)
{
    // The numbers are the compression method ids of the zip format. A method without a row is
    // still reported, under its number.
    static const struct {
        unsigned method;
        LPCWSTR name;
    } kMethods[] = {{1, L"Shrink"},     {6, L"Implode"}, {12, L"bzip2"},   {14, L"LZMA"}, {93, L"Zstandard"},
                    {95, L"XZ"},        {96, L"JPEG"},   {97, L"WavPack"}, {98, L"PPMd"}, {99, L"AES-encrypted"}};
    if (why == L"strong-encryption")
        return L"strongly encrypted";
    // Skips the 7 characters of "method ", so "method 14" gives 14 and the name LZMA. The text
    // must have that form here, which is why `strong-encryption` is handled before.
    unsigned method = static_cast<unsigned>(wcstoul(why.c_str() + 7, NULL, 10));
    for (size_t i = 0; i < sizeof(kMethods) / sizeof(kMethods[0]); i++) {
        if (kMethods[i].method == method)
            return kMethods[i].name;
    }
    // No row has this number, so the reason itself, such as "method 200", serves as the name.
    return why;
}

// How many entries a message on refused or locked entries writes out.
static const size_t kListedEntries = 5;

// What the unpacker left out of a zip, and names stored in a code page.
static void FindUnpackProblems(const MediumFacts &medium, std::vector<Finding> *findings)
{
    // One finding per method instead of one per entry. The map is ordered by name, so these
    // findings come in the order of the method names and not of the zip.
    std::map<std::wstring, std::vector<std::wstring>> refused;  // by the method's name
    std::vector<std::wstring> locked;
    for (size_t i = 0; i < medium.leftOut.size(); i++) {
        const std::wstring &name = medium.leftOut[i], &why = medium.leftOutWhy[i];
        // NULL for other reasons. An entry that climbs gets a finding of its own, as each has to
        // be removed by name, while locked and refused entries are collected and reported together
        // below.
        LPCWSTR climbs = why == L"absolute" ? L"an absolute path"
                         : why == L"drive"  ? L"a drive letter"
                         : why == L"dots"   ? L"a \"..\" part"
                                            : NULL;
        if (climbs != NULL)
            AddRuleFinding(FINDING_ZIP_ENTRY_CLIMBS, PLATFORM_CLASS_NONE, L"",
                           L"The zip entry " + Quoted(name) + L" names a place outside the folder it is unpacked into (" +
                               climbs + L"): it was not unpacked, and an unpacker that writes it puts a file outside "
                               L"the package; remove it from the zip.", findings);
        else if (why == L"password")
            locked.push_back(name);
        else
            refused[RefusedMethodName(why)].push_back(name);
    }
    for (const std::wstring &path : medium.codePageNames) {
        // Read in a code page, a name in ASCII reads the same everywhere.
        if (std::all_of(path.begin(), path.end(), [](WCHAR c) { return c < 0x80; }))
            continue;
        std::wstring name = path;
        // The message shows the name with the forward slashes that zip files use; the finding's
        // path keeps the backslashes.
        std::replace(name.begin(), name.end(), L'\\', L'/');
        AddRuleFinding(FINDING_ZIP_NAME_NOT_UTF8, PlatformClassOfPath(path), path,
                       L"The zip stores the name " + Quoted(name) + L" without the UTF-8 flag: Windows' unpacker reads "
                       L"it in the system's OEM code page, so it reads as here (code page 437, an English Windows) "
                       L"only where that code page is 437; store the names as UTF-8 (the flag is set by Python's "
                       L"zipfile, 7-Zip and `zip` on a UTF-8 system).", findings);
    }
    for (const auto &method : refused) {
        // Chooses between "entry" and "entries".
        bool one = method.second.size() == 1;
        AddRuleFinding(FINDING_ZIP_METHOD_REFUSED, PLATFORM_CLASS_NONE, L"",
                       L"Windows' unpacker refuses the zip's " + method.first + (one ? L" entry (" : L" entries (") +
                           ListedPaths(method.second, kListedEntries) + L"): Extract All stops with an error and "
                           L"users get none of them; they are not unpacked here either, so the package's findings "
                           L"miss them. Make the zip again with deflate, which every zip tool writes (7-Zip: "
                           L"-mm=Deflate).", findings);
    }
    if (!locked.empty()) {
        bool one = locked.size() == 1;
        AddRuleFinding(FINDING_ZIP_NEEDS_PASSWORD, PLATFORM_CLASS_NONE, L"",
                       std::wstring(one ? L"The zip's entry " : L"The zip's entries ") +
                           ListedPaths(locked, kListedEntries) + (one ? L" is" : L" are") +
                           L" encrypted with a password (ZipCrypto): Windows' unpacker asks users for it, and "
                           L"without it they get none of them; they are not unpacked here, so the package's "
                           L"findings miss them. Make the zip without a password.", findings);
    }
}

// Adds the medium's findings to a list that already holds the package's, which FindZipLinks reads
// to word its message.
void FindMediumProblems(const PackageFacts &facts, const MediumFacts &medium, std::vector<Finding> *findings)
{
    FindPackageOneFolderDown(facts, medium, findings);
    FindZipLinks(facts, medium, findings);
    // Each of the two platforms is checked by itself, so a renamed folder on both gives two
    // findings, each with its own count of English items.
    for (int side = 0; side < 2; side++)
        FindRenamedFolders(facts.platforms[side], medium, findings);
    FindZipCaseTwins(medium.zipEntries, medium.zipEntryIsFolder, findings);
    FindZipNamesNotOnWindows(medium, findings);
    FindMasteringProblems(facts, medium, findings);
    FindUnpackProblems(medium, findings);

    int installers, titles;
    // Without an unpack root there is no depth to judge, and the test order spares the call. The
    // two limits have no value until GetDeepestRoots sets them, so they are read only after it
    // returned true.
    if (!medium.unpackRoot.empty() && GetDeepestRoots(facts, &installers, &titles)) {
        // If the package stands one folder down, RebaseMediumFacts has already added that folder
        // to the root, so its length counts here.
        int length = static_cast<int>(medium.unpackRoot.size());
        // Passing either limit is enough, and the installers' limit is named first if both are
        // passed. With a root of 60 characters and limits of 50 for installers and 80 for titles,
        // the message names installers and 50. A limit can be below zero when no root is short
        // enough; std::max writes it as 0.
        if (length > installers || length > titles)
            AddRuleFinding(FINDING_ZIP_ROOT_TOO_DEEP, PLATFORM_CLASS_NONE, L"",
                           L"The package is unpacked at " + medium.unpackRoot + L" (" + std::to_wstring(length) +
                               L" characters), " + medium.unpackBy + L"; " +
                               (length > installers ? L"installers start only from a root of up to " +
                                                          std::to_wstring(std::max(installers, 0)) + L" characters"
                                                    : L"titles are read only from a root of up to " +
                                                          std::to_wstring(std::max(titles, 0)) + L" characters") +
                               L", so users who unpack it there get items that do not work; shorten the folder "
                               L"names or the zip's name, or tell users to unpack it to a short folder such as "
                               L"C:\\Drivers.", findings);
    }
    // Has to stay the last step: a finding added after it would not be settled against the paths
    // the others cover.
    SettleFindings(facts.medium, findings);
}
