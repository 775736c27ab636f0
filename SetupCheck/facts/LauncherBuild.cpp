#include "LauncherBuild.h"

#include <map>
#include <string>
#include <vector>

#include "FileReading.h"
#include "InstallerFile.h"
#include "OwnedHandle.h"
#include "resource.h"

// A branded launcher with a large icon is a few MiB; a file past this is no launcher to compare.
static const DWORD kLauncherReadLimit = 64 * 1024 * 1024;

LauncherBuild LauncherBuildFromMarks(const LauncherMarks &marks)
{
    if (marks.header != EXECUTABLE_OK || marks.cutShort)
        return LAUNCHER_DAMAGED;
    if (!marks.resourcesRead)
        return LAUNCHER_BUILD_UNKNOWN;
    if (!marks.hasDialog || !marks.hasNames)
        return LAUNCHER_OTHER_PROGRAM;
    if (!marks.referenceRead)
        return LAUNCHER_BUILD_UNKNOWN;
    return marks.sameTexts && marks.sameCode ? LAUNCHER_THIS_BUILD : LAUNCHER_OTHER_BUILD;
}

// The bytes of every resource of one type, by name and language.
typedef std::map<std::pair<ULONG_PTR, WORD>, std::vector<BYTE> > ResourceBytes;

struct ResourceWalk {
    LPCWSTR type;
    ResourceBytes *found;
};

static BOOL CALLBACK AddResourceLanguage(HMODULE module, LPCWSTR type, LPCWSTR name, WORD language, LONG_PTR context)
{
    // The launcher names its dialog and string blocks by number only.
    if (!IS_INTRESOURCE(name))
        return TRUE;
    HRSRC found = FindResourceExW(module, type, name, language);
    HGLOBAL loaded = found ? LoadResource(module, found) : NULL;
    const BYTE *data = loaded ? static_cast<const BYTE *>(LockResource(loaded)) : NULL;
    if (data != NULL)
        (*reinterpret_cast<ResourceWalk *>(context)->found)[std::make_pair(reinterpret_cast<ULONG_PTR>(name), language)]
            .assign(data, data + SizeofResource(module, found));
    return TRUE;
}

static BOOL CALLBACK AddResourceName(HMODULE module, LPCWSTR type, LPWSTR name, LONG_PTR context)
{
    EnumResourceLanguagesW(module, type, name, AddResourceLanguage, context);
    return TRUE;
}

// The dialogs and string blocks of `module`, the texts the dialog shows.
static void GetDialogTexts(HMODULE module, ResourceBytes *dialogs, ResourceBytes *strings)
{
    ResourceWalk dialogWalk = {RT_DIALOG, dialogs};
    EnumResourceNamesW(module, RT_DIALOG, AddResourceName, reinterpret_cast<LONG_PTR>(&dialogWalk));
    ResourceWalk stringWalk = {RT_STRING, strings};
    EnumResourceNamesW(module, RT_STRING, AddResourceName, reinterpret_cast<LONG_PTR>(&stringWalk));
}

// Whether the module has the US English string blocks of every string the
// dialog loads (the names 151 to 177 and the labels up to 193). By block, not
// by LoadStringW, which loads the thread's language, where a name may be empty.
static BOOL HasLauncherNames(HMODULE module)
{
    WORD english = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);
    for (UINT block = 151 / 16 + 1; block <= IDS_SELECT_LANGUAGE / 16 + 1; block++) {
        if (FindResourceExW(module, RT_STRING, MAKEINTRESOURCEW(block), english) == NULL)
            return FALSE;
    }
    return TRUE;
}

// The code sections' bytes one after the other; false when they cannot be read.
static BOOL GetCodeBytes(const std::vector<BYTE> &file, std::vector<BYTE> *code)
{
    ExecutableRange ranges[16];
    int count = ReadCodeRanges(file.data(), file.size(), ranges, 16);
    if (count < 0 || count > 16)
        return FALSE;
    code->clear();
    for (int i = 0; i < count; i++)
        code->insert(code->end(), file.begin() + static_cast<std::ptrdiff_t>(ranges[i].offset),
                     file.begin() + static_cast<std::ptrdiff_t>(ranges[i].offset + ranges[i].size));
    return TRUE;
}

void GetLauncherMarks(LPCWSTR path, LPCWSTR referencePath, LauncherMarks *marks)
{
    *marks = LauncherMarks();
    std::vector<BYTE> start = ReadFileStart(path, INSTALLER_HEADER_READ_SIZE);
    ExecutableHeaderFacts header = {};
    marks->header = ReadExecutableHeader(start.data(), start.size(), &header);
    WIN32_FILE_ATTRIBUTE_DATA file = {};
    if (!GetFileAttributesExW(path, GetFileExInfoStandard, &file)) {
        marks->header = EXECUTABLE_EMPTY;
        return;
    }
    marks->fileSize = (static_cast<uint64_t>(file.nFileSizeHigh) << 32) | file.nFileSizeLow;
    marks->sectionsEnd = header.sectionsEnd;
    marks->cutShort = marks->header == EXECUTABLE_OK && ExecutableCutShort(&header, marks->fileSize);
    if (marks->header != EXECUTABLE_OK || marks->cutShort)
        return;

    // As data only: nothing of either file runs.
    OwnedModule module(LoadLibraryExW(path, NULL, LOAD_LIBRARY_AS_DATAFILE));
    if (!module.IsValid())
        return;
    marks->resourcesRead = true;
    marks->hasDialog = FindResourceExW(module.Get(), RT_DIALOG, MAKEINTRESOURCEW(IDD_SETUP_DIALOG),
                                       MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US)) != NULL;
    marks->hasNames = HasLauncherNames(module.Get());
    ResourceBytes dialogs, strings;
    GetDialogTexts(module.Get(), &dialogs, &strings);
    if (!marks->hasDialog || !marks->hasNames)
        return;

    OwnedModule reference(LoadLibraryExW(referencePath, NULL, LOAD_LIBRARY_AS_DATAFILE));
    if (!reference.IsValid())
        return;
    ResourceBytes referenceDialogs, referenceStrings;
    GetDialogTexts(reference.Get(), &referenceDialogs, &referenceStrings);
    std::vector<BYTE> code, referenceCode;
    marks->referenceRead = GetCodeBytes(ReadFileStart(referencePath, kLauncherReadLimit), &referenceCode) &&
                           !referenceDialogs.empty();
    marks->sameTexts = dialogs == referenceDialogs && strings == referenceStrings;
    marks->sameCode = GetCodeBytes(ReadFileStart(path, kLauncherReadLimit), &code) && code == referenceCode;
}
