// The package root beside the executable and the paths that reach into the package.
#ifndef AUTORUN_PACKAGE_PATHS_H
#define AUTORUN_PACKAGE_PATHS_H

#include <windows.h>

#include "package/PlatformClass.h"

enum {
    // Every formed path, the package root, the model title and loaded strings.
    PATH_BUFFER_SIZE = 1024,
    // The executable's own path is read with room for MAX_PATH characters.
    MODULE_PATH_SIZE = MAX_PATH
};

// Writes the package root (the executable's folder, no trailing backslash) into
// `destination`. Writes the empty text when the executable's path cannot be
// read whole: an empty root means there is no package.
void GetModuleDirectory(WCHAR destination[PATH_BUFFER_SIZE]);

// The rule behind GetModuleDirectory. `path` is what GetModuleFileNameW wrote and
// `length` what it returned; a failed (0) or truncated (>= MODULE_PATH_SIZE) read
// gives the empty text, whether or not `path` is terminated.
void DirectoryFromModuleFileName(LPCWSTR path, DWORD length, WCHAR destination[PATH_BUFFER_SIZE]);

// The listing pattern of the platform folder of `platformClass` ("WIN32" or
// "WIN64"). Returns FALSE, writing the empty text, for PLATFORM_CLASS_NONE or
// an empty root.
BOOL FormatSearchPattern(LPCWSTR root, PlatformClass platformClass, WCHAR out[PATH_BUFFER_SIZE]);

// The description file of a language folder; always below "WIN32".
void FormatDescriptionPath(LPCWSTR root, LPCWSTR folderName, WCHAR out[PATH_BUFFER_SIZE]);

// The installer of a language folder for `platformClass`. Returns FALSE, writing
// the empty text, for PLATFORM_CLASS_NONE or an empty root.
BOOL FormatInstallerPath(LPCWSTR root, LPCWSTR folderName, PlatformClass platformClass, WCHAR out[PATH_BUFFER_SIZE]);

#endif
