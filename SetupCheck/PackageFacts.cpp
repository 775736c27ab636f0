#include "PackageFacts.h"

#include <algorithm>

#include "Findings.h"
#include "InstallerFile.h"
#include "catalogue/LanguageCatalogue.h"
#include "package/LanguageDiscovery.h"
#include "package/PackagePaths.h"
#include "package/PlatformClass.h"

static const WCHAR *const kPlatformFolders[] = {L"WIN32", L"WIN64"};

DWORD GetFolderNames(const std::wstring &folder, std::vector<std::wstring> *names)
{
    names->clear();
    WIN32_FIND_DATAW entry;
    HANDLE listing = FindFirstFileW((folder + L"\\*").c_str(), &entry);
    if (listing == INVALID_HANDLE_VALUE)
        return GetLastError();
    do {
        if (lstrcmpW(entry.cFileName, L".") != 0 && lstrcmpW(entry.cFileName, L"..") != 0)
            names->push_back(entry.cFileName);
    } while (FindNextFileW(listing, &entry));
    DWORD error = GetLastError();
    FindClose(listing);
    return error == ERROR_NO_MORE_FILES ? ERROR_SUCCESS : error;
}

bool ItemStarts(const ItemFacts &item)
{
    return item.installerState == INSTALLER_STARTS && item.installer.size() < MAX_PATH;
}

std::wstring RelativePath(const PackageFacts &facts, const std::wstring &path)
{
    if (path.compare(0, facts.root.size(), facts.root) == 0 && path.size() > facts.root.size())
        return path.substr(facts.root.size() + 1);
    return path;
}

// Length of the title as stored, read with far more room than the launcher has.
static size_t GetStoredTitleLength(LPCWSTR descriptionPath)
{
    static const DWORD kRoom = 32768;
    std::vector<WCHAR> title(kRoom);
    return GetPrivateProfileStringW(L"MODELINFO", L"MODELTITLE", L"", title.data(), kRoom, descriptionPath);
}

// The description file's first bytes: whether they are text read through the
// ANSI code page, and their text as the profile read decodes it (a UTF-16 LE
// byte order mark, else the ANSI code page), for the lines of its keys.
static void ReadDescriptionFile(LPCWSTR path, bool *inCodePage, std::wstring *text)
{
    *inCodePage = false;
    text->clear();
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE)
        return;
    static const DWORD kRoom = 65536;
    std::vector<BYTE> bytes(kRoom);
    DWORD read = 0;
    BOOL ok = ReadFile(file, bytes.data(), kRoom, &read, NULL);
    CloseHandle(file);
    if (!ok)
        return;
    *inCodePage = IsTextInCodePage(bytes.data(), read) != FALSE;
    if (read >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
        text->assign(reinterpret_cast<const WCHAR *>(bytes.data() + 2), (read - 2) / sizeof(WCHAR));
        return;
    }
    int size = MultiByteToWideChar(CP_ACP, 0, reinterpret_cast<const char *>(bytes.data()), static_cast<int>(read),
                                   NULL, 0);
    if (size <= 0)
        return;
    text->resize(static_cast<size_t>(size));
    MultiByteToWideChar(CP_ACP, 0, reinterpret_cast<const char *>(bytes.data()), static_cast<int>(read), &(*text)[0],
                        size);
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

static void GetItemFacts(LPCWSTR root, int platformClass, ItemFacts *item)
{
    // OK starts the catalogue's folder of the item's code, not the folder listed.
    WCHAR folderName[LANGUAGE_FOLDER_NAME_SIZE];
    FolderNameFromLanguageCode(item->code, folderName);
    WCHAR path[PATH_BUFFER_SIZE];
    FormatInstallerPath(path, root, folderName, platformClass);
    item->installer = path;
    item->installerState = GetInstallerState(path, platformClass, &item->header);
    item->installerSignature = item->installerState == INSTALLER_STARTS
                                   ? GetSignatureState(path, &item->installerSigner)
                                   : SIGNATURE_NONE;

    FormatDescriptionPath(path, root, item->folder.c_str());
    item->description = path;
    DWORD attributes = GetFileAttributesW(path);
    item->descriptionExists = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;

    std::wstring text;
    ReadDescriptionFile(path, &item->descriptionInCodePage, &text);
    item->descriptionInCodePage = item->descriptionExists && item->descriptionInCodePage;
    GetDescriptionKeys(text, &item->keys);
    // The launcher reads every title below WIN32; a file below WIN64 is read by nothing.
    std::wstring win64Description = std::wstring(root) + L"\\WIN64\\" + item->folder + L"\\DRVINFO.INI";
    DWORD win64Attributes = GetFileAttributesW(win64Description.c_str());
    item->win64Description = !item->descriptionExists && win64Attributes != INVALID_FILE_ATTRIBUTES &&
                             (win64Attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
    if (item->win64Description) {
        // Where the author wrote the title is what a reader is pointed at.
        bool unused;
        ReadDescriptionFile(win64Description.c_str(), &unused, &text);
        GetDescriptionKeys(text, &item->keys);
    }

    WCHAR title[PATH_BUFFER_SIZE];
    GetModelTitle(root, item->folder.c_str(), title);
    item->title = title;
    item->storedTitleLength = GetStoredTitleLength(path);
}

static void GetPlatformFacts(LPCWSTR root, int platformClass, PlatformFacts *platform)
{
    platform->platformClass = platformClass;
    platform->folder = kPlatformFolders[platformClass - 1];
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

    for (size_t i = 0; i < platform->items.size(); i++) {
        GetItemFacts(root, platformClass, &platform->items[i]);
        GetFolderNames(folderPath + L"\\" + platform->items[i].folder, &platform->items[i].names);
    }
}

static bool IsFile(const std::wstring &path)
{
    DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

static bool IsFolder(const std::wstring &path)
{
    DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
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
static bool IsPackageRoot(const std::wstring &folder)
{
    return IsFile(folder + L"\\Setup.exe") && (IsFolder(folder + L"\\WIN32") || IsFolder(folder + L"\\WIN64"));
}

// The symbolic links (and other reparse points) below `folder`, whose path
// relative to the root is `relative`; links are not followed.
static void GetLinks(const std::wstring &folder, const std::wstring &relative, int depth,
                     std::vector<std::wstring> *links)
{
    WIN32_FIND_DATAW entry;
    HANDLE listing = FindFirstFileW((folder + L"\\*").c_str(), &entry);
    if (listing == INVALID_HANDLE_VALUE)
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
    } while (FindNextFileW(listing, &entry));
    FindClose(listing);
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
    facts->launcherExists = IsFile(facts->root + L"\\Setup.exe");
    facts->packageAbove.clear();
    for (std::wstring above = GetParentFolder(facts->root); !facts->launcherExists && !above.empty();
         above = GetParentFolder(above)) {
        if (IsPackageRoot(above)) {
            facts->packageAbove = above;
            break;
        }
    }
    if (facts->launcherExists)
        GetProgramIdentity((facts->root + L"\\Setup.exe").c_str(), &facts->launcher);
    GetAutoPlayFacts(root, facts->names, &facts->autoPlay);
    GetPlatformFacts(root, 1, &facts->platforms[0]);
    GetPlatformFacts(root, 2, &facts->platforms[1]);

    facts->packageBelow.clear();
    for (int c = 0; c < 2; c++)
        facts->misnamedPlatforms[c].clear();
    bool platformFound = facts->platforms[0].state != PLATFORM_FOLDER_MISSING ||
                         facts->platforms[1].state != PLATFORM_FOLDER_MISSING;
    for (size_t i = 0; i < facts->names.size(); i++) {
        std::wstring path = facts->root + L"\\" + facts->names[i];
        // A name with a trailing blank cannot be looked up by path (Windows drops the blank): not a file will do.
        int meant = IsFile(path) ? 0 : PlatformClassFromNearName(facts->names[i].c_str());
        if (meant != 0)
            facts->misnamedPlatforms[meant - 1].push_back(facts->names[i]);
        if (!facts->launcherExists && !platformFound && facts->packageBelow.empty() && IsPackageRoot(path))
            facts->packageBelow = facts->names[i];
    }
    facts->links.clear();
    GetLinks(facts->root, L"", 0, &facts->links);
}
