#include "TreeFiles.h"

#include <algorithm>

#include "OwnedHandle.h"

// How many folders the search for a nearest file lists at most: a package is
// far smaller, a tree checked by mistake (a whole drive) is not searched whole.
static const size_t kMostFolders = 512;

int NearestFileEntry(const std::vector<FolderEntry> &entries)
{
    static const WCHAR *const kKnownFiles[] = {L"Setup.exe", L"Install.exe", L"DRVINFO.INI", L"autorun.inf"};
    for (const WCHAR *known : kKnownFiles) {
        for (size_t i = 0; i < entries.size(); i++) {
            if (!entries[i].folder && lstrcmpiW(entries[i].name.c_str(), known) == 0)
                return static_cast<int>(i);
        }
    }
    int first = -1;
    for (size_t i = 0; i < entries.size(); i++) {
        if (!entries[i].folder &&
            (first < 0 || lstrcmpiW(entries[i].name.c_str(), entries[static_cast<size_t>(first)].name.c_str()) < 0))
            first = static_cast<int>(i);
    }
    return first;
}

std::vector<std::wstring> SubfoldersInOrder(const std::vector<FolderEntry> &entries)
{
    std::vector<std::wstring> folders;
    for (const FolderEntry &entry : entries) {
        if (entry.folder)
            folders.push_back(entry.name);
    }
    std::sort(folders.begin(), folders.end(),
              [](const std::wstring &a, const std::wstring &b) { return lstrcmpiW(a.c_str(), b.c_str()) < 0; });
    return folders;
}

// `below` (relative, maybe empty) joined to `base`.
static std::wstring JoinedPath(const std::wstring &base, const std::wstring &below)
{
    return base.empty() ? below : below.empty() ? base : base + L"\\" + below;
}

// A full path that Windows takes name by name as written: a name ending in a
// dot or a blank, which a tree made elsewhere can hold, is not trimmed.
static std::wstring LiteralPath(const std::wstring &path)
{
    if (path.compare(0, 2, L"\\\\") == 0)
        return L"\\\\?\\UNC\\" + path.substr(2);
    return L"\\\\?\\" + path;
}

// The entry `name` of the folder `folder` (full), as the tree spells it;
// FALSE when there is none.
static BOOL FindFolderEntry(const std::wstring &folder, const std::wstring &name, FolderEntry *entry)
{
    if (name.empty() || name.find_first_of(L"*?") != std::wstring::npos)
        return FALSE;  // a pattern would match other names
    WIN32_FIND_DATAW data;
    OwnedFind found(FindFirstFileW(LiteralPath(folder + L"\\" + name).c_str(), &data));
    if (!found.IsValid())
        return FALSE;
    entry->name = data.cFileName;
    entry->folder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    return TRUE;
}

// Every entry of the folder `folder` (full) but "." and ".."; none when it cannot be listed.
static std::vector<FolderEntry> GetFolderEntries(const std::wstring &folder)
{
    std::vector<FolderEntry> entries;
    WIN32_FIND_DATAW data;
    OwnedFind listing(FindFirstFileW(LiteralPath(folder + L"\\*").c_str(), &data));
    if (!listing.IsValid())
        return entries;
    do {
        if (lstrcmpW(data.cFileName, L".") != 0 && lstrcmpW(data.cFileName, L"..") != 0) {
            FolderEntry entry = {data.cFileName, (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0};
            entries.push_back(entry);
        }
    } while (FindNextFileW(listing.Get(), &data));
    return entries;
}

// The nearest file in or below the folder `folder` (below the root, spelled
// as the tree spells it): level by level, each level's folders by name.
static BOOL FindFileBelow(const std::wstring &root, const std::wstring &folder, std::wstring *file)
{
    std::vector<std::wstring> level(1, folder);
    size_t listed = 0;
    while (!level.empty()) {
        std::vector<std::wstring> next;
        for (const std::wstring &at : level) {
            if (listed++ >= kMostFolders)
                return FALSE;
            std::vector<FolderEntry> entries = GetFolderEntries(JoinedPath(root, at));
            int nearest = NearestFileEntry(entries);
            if (nearest >= 0) {
                *file = JoinedPath(at, entries[static_cast<size_t>(nearest)].name);
                return TRUE;
            }
            for (const std::wstring &name : SubfoldersInOrder(entries))
                next.push_back(JoinedPath(at, name));
        }
        level.swap(next);
    }
    return FALSE;
}

// The folder above `folder` (below the root); "" for the root's own folders.
static std::wstring ParentFolder(const std::wstring &folder)
{
    size_t slash = folder.rfind(L'\\');
    return slash == std::wstring::npos ? std::wstring() : folder.substr(0, slash);
}

void GetShownPlace(const std::wstring &root, const std::wstring &path, ShownPlace *shown)
{
    *shown = ShownPlace();
    std::wstring deepestFolder;  // of the path's folders that are there, spelled
    bool there = true, folder = true;
    for (size_t start = 0; start < path.size();) {
        size_t end = path.find(L'\\', start);
        if (end == std::wstring::npos)
            end = path.size();
        std::wstring name = path.substr(start, end - start);
        start = end + 1;
        if (name.empty())
            continue;
        FolderEntry entry;
        if (there && folder && FindFolderEntry(JoinedPath(root, shown->place), name, &entry)) {
            shown->place = JoinedPath(shown->place, entry.name);
            folder = entry.folder;
            if (folder)
                deepestFolder = shown->place;
        } else {
            there = false;
            shown->place = JoinedPath(shown->place, name);
        }
    }
    shown->kind = !there ? PLACE_MISSING : folder ? PLACE_FOLDER : PLACE_FILE;
    if (shown->kind == PLACE_FILE) {
        shown->file = shown->place;
        return;
    }
    if (FindFileBelow(root, deepestFolder, &shown->file))
        return;
    for (std::wstring above = deepestFolder; !above.empty();) {
        above = ParentFolder(above);
        std::vector<FolderEntry> entries = GetFolderEntries(JoinedPath(root, above));
        int nearest = NearestFileEntry(entries);
        if (nearest >= 0) {
            shown->file = JoinedPath(above, entries[static_cast<size_t>(nearest)].name);
            return;
        }
    }
    if (!deepestFolder.empty())
        FindFileBelow(root, L"", &shown->file);
}
