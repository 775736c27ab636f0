#include "PackageFacts.h"

#include <algorithm>

#include "DescriptionFile.h"
#include "FileReading.h"
#include "InstallerFile.h"
#include "NameRules.h"
#include "OwnedHandle.h"
#include "WindowsReading.h"
#include "catalogue/LanguageCatalogue.h"
#include "package/LanguageDiscovery.h"
#include "package/ListingOutcome.h"
#include "package/PackagePaths.h"
#include "package/PlatformClass.h"

const WCHAR kLauncherName[] = L"Setup.exe";

// Every entry name of a folder, "." and ".." left out. Returns ERROR_SUCCESS
// when the listing ran to its end, else the error that stopped it (the names
// listed before an error stay).
static DWORD GetFolderNames(const std::wstring &folder, std::vector<std::wstring> *names)
{
    names->clear();
    WIN32_FIND_DATAW entry;
    OwnedFind listing(FindFirstFileW((folder + L"\\*").c_str(), &entry));
    if (!listing.IsValid())
        return GetLastError();
    do {
        if (lstrcmpW(entry.cFileName, L".") != 0 && lstrcmpW(entry.cFileName, L"..") != 0)
            names->push_back(entry.cFileName);
    } while (FindNextFileW(listing.Get(), &entry));
    DWORD error = GetLastError();
    return error == ERROR_NO_MORE_FILES ? ERROR_SUCCESS : error;
}

size_t PlatformIndex(PlatformClass platformClass)
{
    return platformClass == PLATFORM_CLASS_WIN64 ? 1 : 0;
}

const PlatformFacts &OtherPlatform(const PackageFacts &facts, const PlatformFacts &platform)
{
    return facts.platforms[1 - PlatformIndex(platform.platformClass)];
}

BOOL LauncherIsNotSetup(const PackageFacts &facts)
{
    return facts.launcherExists &&
           (facts.launcherBuild == LAUNCHER_OTHER_PROGRAM || facts.launcherBuild == LAUNCHER_DAMAGED);
}

BOOL ItemStarts(const ItemFacts &item)
{
    return item.installerState == INSTALLER_STARTS && item.installer.size() < MAX_PATH;
}

std::wstring RelativePath(const PackageFacts &facts, const std::wstring &path)
{
    if (path.compare(0, facts.root.size(), facts.root) == 0 && path.size() > facts.root.size())
        return path.substr(facts.root.size() + 1);
    return path;
}

std::wstring ShownPath(const PackageFacts &facts, const std::wstring &path)
{
    if (facts.shownRoot.empty() || path.compare(0, facts.root.size(), facts.root) != 0)
        return path;
    return facts.shownRoot + path.substr(facts.root.size());
}

size_t RootLengthOnWindows(const PackageFacts &facts)
{
    return facts.rootOnWindows.empty() ? facts.root.size() : facts.rootOnWindows.size();
}

// The launcher's listing hands each folder here, in its order.
static void CALLBACK AddListedItem(LPCWSTR folderName, int code, LPARAM param)
{
    std::vector<ItemFacts> *items = reinterpret_cast<std::vector<ItemFacts> *>(param);
    ItemFacts item = {};
    item.folder = folderName;
    item.code = code;
    items->push_back(item);
}

// The installer OK starts for the item, and whether and by whom it is signed when it starts.
static void GetInstallerFacts(LPCWSTR root, PlatformClass platformClass, ItemFacts *item)
{
    WCHAR path[PATH_BUFFER_SIZE];
    FormatItemInstallerPath(root, item->code, platformClass, path);
    item->installer = path;
    item->installerState = GetInstallerState(path, platformClass, &item->header, &item->installerSize);
    if (item->installerState == INSTALLER_STARTS && item->header.clrHeaderRva != 0)
        item->runtimeVersion = GetRuntimeVersion(path, item->header.clrHeaderRva);
    item->installerSignature = item->installerState == INSTALLER_STARTS
                                   ? GetSignatureState(path, &item->installerSigner)
                                   : SIGNATURE_NONE;
}

// The description file the launcher reads the item's title from: its
// encoding, where its keys stand, and the title as Windows, this system and
// its author read it.
static void GetDescriptionFacts(LPCWSTR root, ItemFacts *item)
{
    WCHAR path[PATH_BUFFER_SIZE];
    FormatDescriptionPath(root, item->folder.c_str(), path);
    item->description = path;
    item->descriptionExists = IsFile(item->description);
    item->descriptionIsFolder = !item->descriptionExists && IsFolder(item->description);

    // Enough to tell the encoding; the whole file where Windows' text is made of it.
    static const DWORD kStartSize = 65536, kWholeSize = 64 << 20;
    std::vector<BYTE> bytes;
    if (item->descriptionExists)
        bytes = ReadFileStart(path, kStartSize);
    item->descriptionEncoding = DescriptionEncodingFromBytes(bytes.data(), bytes.size());
    // The UTF-8 mark's own bytes have a finding of their own.
    size_t mark = item->descriptionEncoding == DESCRIPTION_UTF8_MARK ? 3 : 0;
    item->descriptionInCodePage = IsTextInCodePage(bytes.data() + mark, bytes.size() - mark) != FALSE;
    GetDescriptionKeys(DescriptionTextFromBytes(bytes), &item->keys);
    // The launcher reads every title below WIN32; a file below WIN64 is read by nothing.
    std::wstring win64Description = std::wstring(root) + L"\\WIN64\\" + item->folder + L"\\DRVINFO.INI";
    item->win64Description = !item->descriptionExists && IsFile(win64Description);
    // Where the author wrote the title is what a reader is pointed at.
    if (item->win64Description)
        GetDescriptionKeys(DescriptionTextFromBytes(ReadFileStart(win64Description.c_str(), kStartSize)), &item->keys);

    // Windows reads no title from such a path, on any system the checker runs on.
    if (IsProfilePathTooLong(item->description.size())) {
        item->title.clear();
        item->titleHere.clear();
        item->titleAsWritten.clear();
        item->storedTitleLength = 0;
        return;
    }
    WCHAR title[PATH_BUFFER_SIZE];
    GetModelTitle(root, item->folder.c_str(), title);
    item->titleHere = title;
    item->title = title;
    item->storedTitleLength = GetStoredTitleLength(path);
    item->titleAsWritten = title;
    // Where Windows reads the file otherwise than it was written, the
    // launcher's read of what Windows reads, and of what was written.
    if (IsEncodingMisread(item->descriptionEncoding)) {
        bytes = ReadFileStart(path, kWholeSize);
        size_t written = 0;
        if (!ReadTitleFromText(WrittenTextFromBytes(bytes.data(), bytes.size(), item->descriptionEncoding),
                               &item->titleAsWritten, &written))
            item->titleAsWritten.clear();
    }
    if (WindowsReadsEncodingOtherwise(item->descriptionEncoding) &&
        !ReadTitleFromText(WindowsProfileTextFromBytes(bytes.data(), bytes.size()), &item->title,
                           &item->storedTitleLength))
        item->title.clear();
}

static void GetItemFacts(LPCWSTR root, PlatformClass platformClass, ItemFacts *item)
{
    GetInstallerFacts(root, platformClass, item);
    GetDescriptionFacts(root, item);
}

static void GetPlatformFacts(LPCWSTR root, PlatformClass platformClass, PlatformFacts *platform)
{
    platform->platformClass = platformClass;
    platform->folder = PlatformFolderName(platformClass);
    platform->error = ERROR_SUCCESS;
    platform->items.clear();

    // The items come from the launcher's own listing; a second listing of the
    // same folder tells why it ended, which the launcher does not look at.
    EnumLanguageFolders(root, platformClass, AddListedItem, reinterpret_cast<LPARAM>(&platform->items));
    std::wstring folderPath = std::wstring(root) + L"\\" + platform->folder;
    DWORD error = GetFolderNames(folderPath, &platform->names);
    DWORD attributes = GetFileAttributesW(folderPath.c_str());
    DWORD attributesError = GetLastError();

    if (error == ERROR_SUCCESS)
        platform->state = PLATFORM_FOLDER_LISTED;
    else if (!platform->names.empty())
        platform->state = PLATFORM_FOLDER_LISTING_FAILED;
    else if (attributes == INVALID_FILE_ATTRIBUTES &&
             (attributesError == ERROR_FILE_NOT_FOUND || attributesError == ERROR_PATH_NOT_FOUND))
        platform->state = PLATFORM_FOLDER_MISSING;
    else if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
        platform->state = PLATFORM_FOLDER_IS_FILE;
    else if (error == ERROR_FILE_NOT_FOUND || error == ERROR_NO_MORE_FILES)
        platform->state = PLATFORM_FOLDER_LISTED;  // an empty folder that lists not even "."
    else
        platform->state = PLATFORM_FOLDER_UNREADABLE;
    if (platform->state != PLATFORM_FOLDER_LISTED)
        platform->error = error;

    // The items are still in this system's listing order; the language does
    // not move the caption.
    ListingOutcome outcome;
    InitListingOutcome(LANGUAGE_CODE_ENGLISH, &outcome);
    for (size_t i = 0; i < platform->items.size(); i++)
        UpdateListingOutcome(platform->items[i].folder.c_str(), platform->items[i].code, &outcome);
    platform->lastListedHere = outcome.captionFolder;
    for (size_t i = 0; i < platform->items.size(); i++) {
        GetItemFacts(root, platformClass, &platform->items[i]);
        GetFolderNames(folderPath + L"\\" + platform->items[i].folder, &platform->items[i].names);
    }
}

// The folder above `folder` in the launcher's form (a drive's root as the bare
// drive), or empty at a drive or a share.
static std::wstring GetParentFolder(const std::wstring &folder)
{
    size_t slash = folder.find_last_of(L'\\');
    if (slash == std::wstring::npos || slash == 0)
        return L"";
    std::wstring parent = folder.substr(0, slash);
    if (parent.compare(0, 2, L"\\\\") == 0 && std::count(parent.begin(), parent.end(), L'\\') < 3)
        return L"";  // \\server alone names no folder
    return parent;
}

// Whether `folder` looks like a package root: the launcher and a platform folder.
static BOOL IsPackageRoot(const std::wstring &folder)
{
    return IsFile(folder + L"\\" + kLauncherName) &&
           (IsFolder(folder + L"\\" + PlatformFolderName(PLATFORM_CLASS_WIN32)) ||
            IsFolder(folder + L"\\" + PlatformFolderName(PLATFORM_CLASS_WIN64)));
}

// The symbolic links (and other reparse points) below `folder`, whose path
// relative to the root is `relative`; links are not followed.
static void GetLinks(const std::wstring &folder, const std::wstring &relative, int depth,
                     std::vector<std::wstring> *links)
{
    WIN32_FIND_DATAW entry;
    OwnedFind listing(FindFirstFileW((folder + L"\\*").c_str(), &entry));
    if (!listing.IsValid())
        return;
    std::vector<std::wstring> folders;
    do {
        std::wstring name = entry.cFileName;
        if (name == L"." || name == L"..")
            continue;
        std::wstring path = relative.empty() ? name : relative + L"\\" + name;
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
            links->push_back(path);
        else if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            folders.push_back(name);
    } while (FindNextFileW(listing.Get(), &entry));
    // Closed before the folders below are listed: one listing open a level at most.
    listing.Reset(INVALID_HANDLE_VALUE);
    // A package is a few levels deep; a tree far deeper is no package to walk through.
    for (size_t i = 0; i < folders.size() && depth < 8; i++)
        GetLinks(folder + L"\\" + folders[i], relative.empty() ? folders[i] : relative + L"\\" + folders[i],
                 depth + 1, links);
}

void GetPackageFacts(LPCWSTR root, PackageFacts *facts)
{
    facts->root = root;
    facts->systemClass = GetPlatformClass();
    facts->systemCode = LanguageCodeFromSystem();
    GetFolderNames(root, &facts->names);
    facts->launcherExists = IsFile(facts->root + L"\\" + kLauncherName);
    facts->packageAbove.clear();
    for (std::wstring above = GetParentFolder(facts->root); !facts->launcherExists && !above.empty();
         above = GetParentFolder(above)) {
        if (IsPackageRoot(above)) {
            facts->packageAbove = above;
            break;
        }
    }
    facts->launcherMarks = LauncherMarks();
    facts->launcherBuild = LAUNCHER_THIS_BUILD;
    if (facts->launcherExists) {
        std::wstring launcher = facts->root + L"\\" + kLauncherName;
        GetProgramIdentity(launcher.c_str(), &facts->launcher);
        // Compared with the launcher the checker ships with, beside it.
        WCHAR checkerFolder[PATH_BUFFER_SIZE];
        GetModuleDirectory(checkerFolder);
        GetLauncherMarks(launcher.c_str(), (std::wstring(checkerFolder) + L"\\" + kLauncherName).c_str(),
                         &facts->launcherMarks);
        facts->launcherBuild = LauncherBuildFromMarks(facts->launcherMarks);
    }
    GetAutoPlayFacts(root, facts->names, &facts->autoPlay);
    GetPlatformFacts(root, PLATFORM_CLASS_WIN32, &facts->platforms[PlatformIndex(PLATFORM_CLASS_WIN32)]);
    GetPlatformFacts(root, PLATFORM_CLASS_WIN64, &facts->platforms[PlatformIndex(PLATFORM_CLASS_WIN64)]);

    facts->packageBelow.clear();
    for (int c = 0; c < 2; c++)
        facts->misnamedPlatforms[c].clear();
    bool platformFound = facts->platforms[0].state != PLATFORM_FOLDER_MISSING ||
                         facts->platforms[1].state != PLATFORM_FOLDER_MISSING;
    for (size_t i = 0; i < facts->names.size(); i++) {
        std::wstring path = facts->root + L"\\" + facts->names[i];
        // A name with a trailing blank cannot be looked up by path (Windows drops the blank): not a file will do.
        PlatformClass meant = IsFile(path) ? PLATFORM_CLASS_NONE : PlatformClassFromNearName(facts->names[i].c_str());
        if (meant != PLATFORM_CLASS_NONE)
            facts->misnamedPlatforms[PlatformIndex(meant)].push_back(facts->names[i]);
        if (!facts->launcherExists && !platformFound && facts->packageBelow.empty() && IsPackageRoot(path))
            facts->packageBelow = facts->names[i];
    }
    facts->links.clear();
    GetLinks(facts->root, L"", 0, &facts->links);
}
