// What the launcher will find in a package: gathered with the launcher's own
// listing, catalogue, path formats and profile read, for each platform folder.
#ifndef SETUPCHECK_PACKAGE_FACTS_H
#define SETUPCHECK_PACKAGE_FACTS_H

#include <windows.h>

#include <string>
#include <vector>

#include "AutoPlay.h"
#include "DescriptionFile.h"
#include "ExecutableHeader.h"
#include "InstallerFile.h"
#include "LauncherBuild.h"
#include "ProgramIdentity.h"
#include "WindowsReading.h"
#include "package/PlatformClass.h"

enum PlatformFolderState {
    PLATFORM_FOLDER_LISTED = 0,   // listed to its end
    PLATFORM_FOLDER_MISSING,      // nothing of that name
    PLATFORM_FOLDER_IS_FILE,      // a file where the folder should be
    PLATFORM_FOLDER_UNREADABLE,   // there, but the listing could not start
    PLATFORM_FOLDER_LISTING_FAILED  // the listing stopped part-way
};

// One item of the language list, in the order the listing gave it.
struct ItemFacts {
    std::wstring folder;        // the folder's name as listed
    int code;                   // what the catalogue makes of it
    std::wstring installer;     // the path OK starts for this item
    InstallerState installerState;  // of that file
    ExecutableHeaderFacts header;
    uint64_t installerSize;     // its size in bytes, 0 where it was not opened
    std::wstring description;   // the description file the launcher reads for it
    bool descriptionExists;     // a file is there (a folder of that name is not)
    bool descriptionIsFolder;   // a folder of that name stands where the file should be
    bool descriptionInCodePage; // its text is read in the ANSI code page and is not all ASCII
    DescriptionEncoding descriptionEncoding;  // of its first bytes
    std::wstring title;         // the title as the launcher reads it on Windows
    std::wstring titleHere;     // the title as the launcher reads it on this system (under Wine, Wine's
                                // profile functions), where that differs from Windows'
    std::wstring titleAsWritten;  // the title in the encoding the file was written in (its mark's)
    size_t storedTitleLength;   // the title's length in the file, before the launcher's cut
    DescriptionKeys keys;       // where the title is in the file, or what stands near it
                                // (without the file, in the one below WIN64, if any)
    bool win64Description;      // without a file here, WIN64\<folder> holds one, which nothing reads
    std::vector<std::wstring> names;  // every name in the folder as listed
    std::wstring runtimeVersion;  // of an installer that starts and is a .NET program ("v4.0.30319")
    SignatureState installerSignature = SIGNATURE_NONE;  // of an installer that starts
    std::wstring installerSigner;
};

struct PlatformFacts {
    PlatformClass platformClass;          // PLATFORM_CLASS_WIN32 or PLATFORM_CLASS_WIN64
    std::wstring folder;        // "WIN32" or "WIN64"
    PlatformFolderState state;
    DWORD error;                // the listing's error, for the unreadable states
    std::vector<ItemFacts> items;
    std::vector<std::wstring> names;  // every name in the platform folder, files included
    std::wstring lastListedHere;      // the folder this system's listing gave last, whatever order
                                      // the items are put in afterwards; empty for none
};

// What the root was read from: a tree says nothing of the medium it ships on.
enum PackageMedium {
    PACKAGE_MEDIUM_TREE = 0,
    PACKAGE_MEDIUM_DISC,   // a disc image's view
    PACKAGE_MEDIUM_ZIP,    // a zip, unpacked
    PACKAGE_MEDIUM_STICK   // a USB stick's image (FAT), its view
};

// What the listing the items stand in says of the medium's own order.
enum MediumListing {
    MEDIUM_LISTING_NONE = 0,     // a tree: its order on the medium it ships on is not known
    MEDIUM_LISTING_WRITTEN,      // the medium's order, in which its folders were written (FAT, UDF)
    MEDIUM_LISTING_BY_NAME,      // the medium's order, its records by name (Joliet, ISO 9660)
    MEDIUM_LISTING_NOT_READ      // said to be as written, but this system lists by name (Wine) and
                                 // was not handed the medium's own order
};

struct PackageFacts {
    std::wstring root;               // the package root as the launcher forms it
    PlatformClass systemClass;       // the platform class of the system the checker runs on
    int systemCode;                  // the language code of that system's default language
    std::vector<std::wstring> names; // every name directly in the root
    bool launcherExists;             // the root holds a file Setup.exe
    std::wstring packageAbove;       // without one, the nearest folder above that holds
                                     // Setup.exe and a platform folder; else empty
    PlatformFacts platforms[2];      // WIN32, then WIN64 (PlatformIndex)
    std::wstring packageBelow;       // without a launcher and platform folders, the one folder
                                     // inside that holds Setup.exe and a platform folder; else empty
    std::vector<std::wstring> misnamedPlatforms[2];  // root folders that probably mean WIN32, WIN64 (PlatformIndex)
    std::vector<std::wstring> links; // symbolic links below the root, relative to it
    // The oldest Windows the package supports (0xMMmm, --oldest-windows); 0: the launcher's own.
    unsigned oldestWindows = 0;
    // Whether the items stand in the medium's own order (a disc's or a stick's
    // records, a mounted drive's listing), so that the caption predicted from
    // them is exact on that medium.
    MediumListing listing = MEDIUM_LISTING_NONE;
    ProgramIdentity launcher;        // the root's Setup.exe, when there: its names and signer
    LauncherMarks launcherMarks = {};  // and what tells whether it is this launcher
    LauncherBuild launcherBuild = LAUNCHER_THIS_BUILD;
    AutoPlayFacts autoPlay;          // the root's autorun.inf
    PackageMedium medium = PACKAGE_MEDIUM_TREE;
    // On a medium whose top holds the package one folder down: that folder,
    // whose package these facts are (the launcher there lists its own folder);
    // the AutoPlay facts stay the top's. Else empty.
    std::wstring folderOnMedium;
    // Where the package is read from a copy that is gone after the run (a zip
    // unpacked into a temporary folder): the name the report gives the root
    // (the zip's file and the path inside it), and the root users' Windows
    // has by default (where Extract All unpacks it). Else both empty.
    std::wstring shownRoot;
    std::wstring rootOnWindows;
};

// The name the launcher is shipped under, in the package's root.
extern const WCHAR kLauncherName[];

// The place of the platform folder of `platformClass` (WIN32 or WIN64) in
// PackageFacts' arrays.
size_t PlatformIndex(PlatformClass platformClass);

// The facts of the platform folder besides `platform`.
const PlatformFacts &OtherPlatform(const PackageFacts &facts, const PlatformFacts &platform);

// Gathers every fact of the package at `root` (no trailing separator).
void GetPackageFacts(LPCWSTR root, PackageFacts *facts);

// Whether the root holds a Setup.exe that shows no launcher dialog: another
// program, or one Windows does not start. Nothing of the dialog is predicted then.
BOOL LauncherIsNotSetup(const PackageFacts &facts);

// Whether OK on the item starts its installer: a program the platform runs,
// by a path CreateProcessW takes.
BOOL ItemStarts(const ItemFacts &item);

// `path` below the package root without the root, as the report names it.
std::wstring RelativePath(const PackageFacts &facts, const std::wstring &path);

// `path` (the root or below it) as the report names it in full: below the
// shown root where the package is read from a copy.
std::wstring ShownPath(const PackageFacts &facts, const std::wstring &path);

// The length of the package root on users' Windows: the default unpack
// root's for a zip, else the root's as read here.
size_t RootLengthOnWindows(const PackageFacts &facts);

#endif
