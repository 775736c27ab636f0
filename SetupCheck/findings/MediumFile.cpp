#include "MediumFile.h"

#include <algorithm>

#include "FindingRules.h"
#include "MediumOrder.h"
#include "NameRules.h"
#include "TextCoding.h"
#include "WholeFile.h"

// The findings a medium findings file may name; their severities and
// meanings are in the checker's table of findings (FindingRules.cpp), like
// those made from the file's facts (disc-names-..., zip-case-twins,
// zip-symbolic-link, zip-root-too-deep, package-one-folder-down).
static const char *const kMediumFileFindings[] = {
    "disc-joliet-names-cut", "disc-udf-past-xp", "disc-udf-iso-differ",
    "zip-entry-climbs",      "zip-name-not-utf8", "zip-method-refused",
    "zip-needs-password",
};

// The rule of a finding the file may name, or NULL.
static const FindingRule *MediumFileRuleFromId(const std::string &id)
{
    for (size_t i = 0; i < sizeof(kMediumFileFindings) / sizeof(kMediumFileFindings[0]); i++) {
        if (id == kMediumFileFindings[i])
            return FindingRuleFromId(kMediumFileFindings[i]);
    }
    return NULL;
}

BOOL ParseMediumFindings(const std::wstring &text, MediumFacts *medium, std::wstring *error)
{
    size_t start = 0, number = 0;
    while (start < text.size()) {
        size_t end = text.find(L'\n', start);
        if (end == std::wstring::npos)
            end = text.size();
        std::wstring line = text.substr(start, end - start);
        start = end + 1;
        number++;
        if (!line.empty() && line.back() == L'\r')
            line.pop_back();
        if (line.empty())
            continue;
        size_t tab1 = line.find(L'\t');
        size_t tab2 = tab1 == std::wstring::npos ? tab1 : line.find(L'\t', tab1 + 1);
        if (tab2 == std::wstring::npos || line.find(L'\t', tab2 + 1) != std::wstring::npos) {
            *error = L"line " + std::to_wstring(number) + L" has not three tab-separated fields";
            return FALSE;
        }
        std::wstring id = line.substr(0, tab1), path = line.substr(tab1 + 1, tab2 - tab1 - 1),
                     value = line.substr(tab2 + 1);
        if (id == L"volume") {
            medium->volume = value;
        } else if (id == L"medium-kind") {
            if (value != L"disc" && value != L"stick" && value != L"zip") {
                *error = L"line " + std::to_wstring(number) + L" names a medium neither a disc, a stick nor a zip";
                return FALSE;
            }
            medium->kind = value;
        } else if (id == L"listing") {
            if (value != L"written" && value != L"by-name") {
                *error = L"line " + std::to_wstring(number) + L" names a listing order neither written nor by-name";
                return FALSE;
            }
            medium->listing = value;
        } else if (id == L"tree-name") {
            medium->shownPaths.push_back(path);
            medium->treeNames.push_back(value);
        } else if (id == L"listed") {
            medium->listedFolders.push_back(path);
            medium->listedNames.push_back(value);
        } else if (id == L"link") {
            medium->links.push_back(path);
        } else if (id == L"medium") {
            medium->mediumFile = value;
            medium->mediumRoot = path;
        } else if (id == L"zip-entry") {
            if (value != L"folder" && value != L"file") {
                *error = L"line " + std::to_wstring(number) + L" names a zip entry neither a folder nor a file";
                return FALSE;
            }
            medium->zipEntries.push_back(path);
            medium->zipEntryIsFolder.push_back(value == L"folder");
        } else if (id == L"zip-link") {
            medium->zipLinks.push_back(path);
            medium->zipLinkTargets.push_back(value);
        } else if (id == L"unpack-root") {
            medium->unpackRoot = path;
            medium->unpackBy = value;
        } else {
            const FindingRule *rule = NULL;
            if (std::all_of(id.begin(), id.end(), [](WCHAR c) { return c < 0x80; }))
                rule = MediumFileRuleFromId(std::string(id.begin(), id.end()));
            if (rule == NULL) {
                *error = L"line " + std::to_wstring(number) + L" names the unknown finding " + id;
                return FALSE;
            }
            Finding finding = {rule->id, rule->severity, PlatformClassOfPath(path), path, value};
            medium->findings.push_back(finding);
        }
    }
    return TRUE;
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
    return orderHanded || !sortedHere ? MEDIUM_LISTING_WRITTEN : MEDIUM_LISTING_NOT_READ;
}

// `path` without the leading `folder\`, or FALSE when it lies elsewhere.
static BOOL PathBelow(const std::wstring &folder, const std::wstring &path, std::wstring *rest)
{
    if (path.size() <= folder.size() + 1 || path[folder.size()] != L'\\' ||
        !IsSameNtfsName(path.substr(0, folder.size()).c_str(), folder.c_str()))
        return FALSE;
    *rest = path.substr(folder.size() + 1);
    return TRUE;
}

// Keeps the pairs whose path lies below `folder`, made relative to it.
static void KeepBelow(const std::wstring &folder, std::vector<std::wstring> *paths, std::vector<std::wstring> *values)
{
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
    if (!medium->unpackRoot.empty())
        medium->unpackRoot += L"\\" + folder;
    medium->mediumRoot = medium->mediumRoot.empty() ? folder : medium->mediumRoot + L"\\" + folder;
}

void AdoptAutoPlayOfTop(const std::wstring &folder, AutoPlayFacts *autoPlay)
{
    std::wstring program;
    if (autoPlay->programState == AUTOPLAY_PROGRAM_OTHER && PathBelow(folder, autoPlay->program, &program) &&
        lstrcmpiW(program.c_str(), kLauncherName) == 0)
        autoPlay->programState = AUTOPLAY_PROGRAM_LAUNCHER;
}

// The place of the first zip entry at or below `path`; past the end for none.
static size_t FirstZipEntry(const MediumFacts &medium, const std::wstring &path)
{
    for (size_t i = 0; i < medium.zipEntries.size(); i++) {
        const std::wstring &entry = medium.zipEntries[i];
        if (entry.size() >= path.size() && (entry.size() == path.size() || entry[path.size()] == L'\\') &&
            IsSameNtfsName(entry.substr(0, path.size()).c_str(), path.c_str()))
            return i;
    }
    return medium.zipEntries.size();
}

void MergeZipTwinItems(const MediumFacts &medium, const std::wstring &top, PlatformFacts *platform)
{
    std::vector<ItemFacts> &items = platform->items;
    for (size_t i = 0; i < items.size(); i++) {
        for (size_t j = i + 1; j < items.size();) {
            if (!IsSameNtfsName(items[i].folder.c_str(), items[j].folder.c_str())) {
                j++;
                continue;
            }
            if (FirstZipEntry(medium, top + L"\\" + items[j].folder) < FirstZipEntry(medium, top + L"\\" + items[i].folder))
                items[i] = items[j];
            items.erase(items.begin() + static_cast<std::ptrdiff_t>(j));
        }
    }
}

void AddMediumLinks(const MediumFacts &medium, PackageFacts *facts)
{
    for (size_t i = 0; i < medium.links.size(); i++) {
        bool known = false;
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
