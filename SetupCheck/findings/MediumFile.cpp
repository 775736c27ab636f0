/*
 * Turns the text of a medium findings file into a MediumFacts and then fits those facts and the
 * package's own to each other. Control runs from ReadMediumFindings (bytes, UTF-8 decoding)
 * through ParseMediumFindings (lines, fields) to TakeMediumLine, which looks a line's kind up in
 * three tables of member pointers before its own special cases. The other functions work on facts
 * already filled in. RebaseMediumFacts rewrites paths in place, so for a package in a folder of
 * the medium it has to run before OrderItemsAsListed and AddMediumLinks, which compare with paths
 * relative to the package.
 */
#include "MediumFile.h"

#include <algorithm>

#include "MediumOrder.h"
#include "NameRules.h"
#include "TextCoding.h"
#include "WholeFile.h"

// Lines that add their path, and their value, to lists of the facts.
static const struct {
    LPCWSTR kind;
    // A member pointer, so a further list kind needs a row here and no code. Both lists grow by
    // one per line, which keeps entry i of `paths` and entry i of `values` together.
    std::vector<std::wstring> MediumFacts::*paths;
    std::vector<std::wstring> MediumFacts::*values;  // NULL: the value is not kept
} kListKinds[] = {
    {L"tree-name", &MediumFacts::shownPaths, &MediumFacts::treeNames},
    {L"listed", &MediumFacts::listedFolders, &MediumFacts::listedNames},
    {L"link", &MediumFacts::links, NULL},
    {L"zip-link", &MediumFacts::zipLinks, &MediumFacts::zipLinkTargets},
    {L"zip-left-out", &MediumFacts::leftOut, &MediumFacts::leftOutWhy},
    {L"zip-code-page-name", &MediumFacts::codePageNames, NULL},
    {L"joliet-name", &MediumFacts::jolietNames, &MediumFacts::jolietTreeNames},
    {L"udf-only", &MediumFacts::onlyOnUdf, NULL},
    {L"other-only", &MediumFacts::onlyOnOther, NULL},
    {L"other-not-udf", &MediumFacts::otherNotOnUdf, NULL},
};

// Lines that set one fact to their value: one of `values` (blank-separated) where given.
static const struct {
    LPCWSTR kind;
    std::wstring MediumFacts::*fact;
    // NULL takes the value unchecked, an empty one included. A repeated line overwrites the
    // earlier value.
    LPCWSTR values;
} kValueKinds[] = {
    {L"medium-kind", &MediumFacts::kind, L"disc stick zip"},
    {L"listing", &MediumFacts::listing, L"written by-name"},
    {L"shown-volume", &MediumFacts::shownVolume, NULL},
    {L"iso-names", &MediumFacts::isoNames, L"with-case short upper"},
    {L"udf-revision", &MediumFacts::udfRevision, NULL},
    {L"other-volume", &MediumFacts::otherVolume, NULL},
};

// Lines that set a flag of the facts: the kind's value names which.
static const struct {
    LPCWSTR kind;
    // Part of the lookup: two rows may share a kind, as `volumes-differ` does, and both fields
    // must match.
    LPCWSTR value;
    bool MediumFacts::*flag;
} kFlagKinds[] = {
    {L"volumes-differ", L"paths", &MediumFacts::udfPathsDiffer},
    {L"volumes-differ", L"contents", &MediumFacts::udfContentsDiffer},
    {L"has-volume", L"rock-ridge", &MediumFacts::rockRidge},
};

// Whether `value` is one of the blank-separated `values`.
static bool IsOneOf(const std::wstring &value, LPCWSTR values)
{
    // The blanks put around the list and the value make it match whole words: "disc" is found in "
    // disc stick zip ", "dis" is not. A value that itself holds a blank, such as "disc stick",
    // would match as a stretch of the list, so it is refused first.
    std::wstring list = L" " + std::wstring(values) + L" ";
    return !value.empty() && value.find(L' ') == std::wstring::npos && list.find(L" " + value + L" ") != std::wstring::npos;
}

// Takes one line's fields into the facts; false, with `*error`, for a kind the
// checker does not know or a value its kind does not take.
static bool TakeMediumLine(const std::wstring &kind, const std::wstring &path, const std::wstring &value,
                           MediumFacts *medium, std::wstring *error)
{
    for (const auto &list : kListKinds) {
        if (kind == list.kind) {
            (medium->*list.paths).push_back(path);
            if (list.values != NULL)
                (medium->*list.values).push_back(value);
            return true;
        }
    }
    for (const auto &one : kValueKinds) {
        if (kind == one.kind) {
            // Checked before the assignment, so a refused value leaves the fact as it was.
            if (one.values != NULL && !IsOneOf(value, one.values)) {
                *error = L"gives " + kind + L" the value \"" + value + L"\", not one of " + one.values;
                return false;
            }
            medium->*one.fact = value;
            return true;
        }
    }
    // Remembers that the kind exists although no row had this value, so the error blames the value
    // and not the kind.
    bool flagKind = false;
    for (const auto &flag : kFlagKinds) {
        if (kind == flag.kind && value == flag.value) {
            medium->*flag.flag = true;
            return true;
        }
        flagKind = flagKind || kind == flag.kind;
    }
    if (flagKind) {
        *error = L"gives " + kind + L" the value \"" + value + L"\", which it does not take";
        return false;
    }
    if (kind == L"zip-entry") {
        // Refused before either push_back, so that zipEntries and zipEntryIsFolder keep the same
        // length.
        if (value != L"folder" && value != L"file") {
            *error = L"names a zip entry neither a folder nor a file";
            return false;
        }
        medium->zipEntries.push_back(path);
        medium->zipEntryIsFolder.push_back(value == L"folder");
    } else if (kind == L"medium") {
        medium->mediumFile = value;
        medium->mediumRoot = path;
    } else if (kind == L"unpack-root") {
        medium->unpackRoot = path;
        medium->unpackBy = value;
    } else if (kind == L"joliet-limit") {
        // Text that does not start with a number gives 0, the same as no limit.
        medium->jolietLimit = static_cast<unsigned>(wcstoul(value.c_str(), NULL, 10));
    } else {
        *error = L"is of the unknown kind " + kind;
        return false;
    }
    return true;
}

bool ParseMediumFindings(const std::wstring &text, MediumFacts *medium, std::wstring *error)
{
    size_t start = 0, number = 0;
    while (start < text.size()) {
        size_t end = text.find(L'\n', start);
        if (end == std::wstring::npos)
            end = text.size();
        std::wstring line = text.substr(start, end - start);
        start = end + 1;
        // Blank lines count too, so the number in an error is the line's place in the file.
        number++;
        if (!line.empty() && line.back() == L'\r')
            line.pop_back();
        if (line.empty())
            continue;
        size_t tab1 = line.find(L'\t');
        // Without a first tab the second is npos as well, so one test below catches lines with no
        // tab and with one. Fields may be empty: a kind, two tabs and "disc" make an empty path
        // and the value "disc".
        size_t tab2 = tab1 == std::wstring::npos ? tab1 : line.find(L'\t', tab1 + 1);
        if (tab2 == std::wstring::npos || line.find(L'\t', tab2 + 1) != std::wstring::npos) {
            *error = L"line " + std::to_wstring(number) + L" has not three tab-separated fields";
            return false;
        }
        std::wstring why;
        // Facts of the lines before a refused one stay in `medium`, so after false it is only
        // partly filled.
        if (!TakeMediumLine(line.substr(0, tab1), line.substr(tab1 + 1, tab2 - tab1 - 1), line.substr(tab2 + 1),
                            medium, &why)) {
            *error = L"line " + std::to_wstring(number) + L" " + why;
            return false;
        }
    }
    return true;
}

void OrderItemsAsListed(const MediumFacts &medium, PlatformFacts *platform)
{
    std::vector<std::wstring> order;
    for (size_t i = 0; i < medium.listedFolders.size(); i++) {
        if (lstrcmpiW(medium.listedFolders[i].c_str(), platform->folder.c_str()) == 0)
            order.push_back(medium.listedNames[i]);
    }
    if (order.empty())
        return;
    // The host found the same names, only in its own order.
    std::stable_sort(platform->items.begin(), platform->items.end(), [&order](const ItemFacts &a, const ItemFacts &b) {
        // A name not in `order` gives end(), which is after every listed position and equal to
        // itself; with the stable sort such items stay last, in the host's order. With b, a
        // listed, the items a, b, c become b, a, c.
        return std::find(order.begin(), order.end(), a.folder) < std::find(order.begin(), order.end(), b.folder);
    });
}

MediumListing ListingOfMedium(const MediumFacts &medium, bool asWritten, bool sortedHere)
{
    if (!asWritten)
        return MEDIUM_LISTING_NONE;
    if (medium.listing == L"by-name")
        return MEDIUM_LISTING_BY_NAME;
    // A host that sorts shows no medium's own order: only the file's `listed` lines can.
    bool orderHanded = !medium.listing.empty() || !medium.listedFolders.empty();
    // With `listing` "written" or a `listed` line the answer is WRITTEN even on a system that
    // sorts; without them it is NOT_READ there and WRITTEN elsewhere.
    return orderHanded || !sortedHere ? MEDIUM_LISTING_WRITTEN : MEDIUM_LISTING_NOT_READ;
}

// `path` without the leading `folder\`, or false when it lies elsewhere.
static bool PathBelow(const std::wstring &folder, const std::wstring &path, std::wstring *rest)
{
    // The length test comes first, so that the index is in range and at least one character
    // follows the backslash. For the folder Pkg, `Pkg\a` leaves `a`, while `Pkg`, `Pkg\` and
    // `Pkg2\a` are refused with `rest` untouched.
    if (path.size() <= folder.size() + 1 || path[folder.size()] != L'\\' ||
        !IsSameNtfsName(path.substr(0, folder.size()).c_str(), folder.c_str()))
        return false;
    *rest = path.substr(folder.size() + 1);
    return true;
}

// Keeps the pairs whose path lies below `folder`, made relative to it.
static void KeepBelow(const std::wstring &folder, std::vector<std::wstring> *paths, std::vector<std::wstring> *values)
{
    // Path and value are kept or dropped together, or the values would slide to other paths.
    std::vector<std::wstring> keptPaths, keptValues;
    for (size_t i = 0; i < paths->size(); i++) {
        std::wstring rest;
        if (PathBelow(folder, (*paths)[i], &rest)) {
            keptPaths.push_back(rest);
            keptValues.push_back((*values)[i]);
        }
    }
    paths->swap(keptPaths);
    values->swap(keptValues);
}

void RebaseMediumFacts(const std::wstring &folder, MediumFacts *medium)
{
    KeepBelow(folder, &medium->shownPaths, &medium->treeNames);
    KeepBelow(folder, &medium->listedFolders, &medium->listedNames);
    std::vector<std::wstring> links;
    for (size_t i = 0; i < medium->links.size(); i++) {
        std::wstring rest;
        if (PathBelow(folder, medium->links[i], &rest))
            links.push_back(rest);
    }
    medium->links.swap(links);
    // An empty unpack root means there is none, and it must stay empty for the depth check in
    // FindMediumProblems to be skipped. Each call goes one folder further down, so a folder is
    // applied once.
    if (!medium->unpackRoot.empty())
        medium->unpackRoot += L"\\" + folder;
    medium->mediumRoot = medium->mediumRoot.empty() ? folder : medium->mediumRoot + L"\\" + folder;
}

void AdoptAutoPlayOfTop(const std::wstring &folder, AutoPlayFacts *autoPlay)
{
    std::wstring program;
    // The launcher must stand directly in `folder`: what is left of the path has to be its bare
    // name, so one in a subfolder does not count. `program` itself keeps its path from the top.
    if (autoPlay->programState == AUTOPLAY_PROGRAM_OTHER && PathBelow(folder, autoPlay->program, &program) &&
        lstrcmpiW(program.c_str(), kLauncherName) == 0)
        autoPlay->programState = AUTOPLAY_PROGRAM_LAUNCHER;
}

void AddMediumLinks(const MediumFacts &medium, PackageFacts *facts)
{
    for (size_t i = 0; i < medium.links.size(); i++) {
        bool known = false;
        // The list searched grows with each link added, so a link the medium names twice, or in
        // another letter case, is also added once.
        for (size_t j = 0; j < facts->links.size(); j++)
            known = known || lstrcmpiW(facts->links[j].c_str(), medium.links[i].c_str()) == 0;
        if (!known)
            facts->links.push_back(medium.links[i]);
    }
}

BOOL ReadMediumFindings(LPCWSTR path, MediumFacts *medium, std::wstring *error)
{
    std::string bytes;
    if (!ReadWholeFile(path, SIZE_MAX, &bytes)) {
        *error = L"cannot open " + std::wstring(path) + L" (Windows error " + std::to_wstring(GetLastError()) + L")";
        return FALSE;
    }
    std::wstring text;
    if (!WideFromUtf8(bytes.data(), bytes.size(), &text)) {
        *error = std::wstring(path) + L" is not UTF-8";
        return FALSE;
    }
    std::wstring why;
    if (!ParseMediumFindings(text, medium, &why)) {
        *error = std::wstring(path) + L": " + why;
        return FALSE;
    }
    return TRUE;
}
