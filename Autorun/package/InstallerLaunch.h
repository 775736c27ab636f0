// Starts a program as a process of its own.
#ifndef AUTORUN_INSTALLER_LAUNCH_H
#define AUTORUN_INSTALLER_LAUNCH_H

#include <windows.h>

#include "package/PackagePaths.h"

// Starts `path` as a new process with no arguments and lets go of it.
// Returns 1 when the process was created, 0 when not.
int RunProgram(LPCWSTR path);

// The command line that names exactly `path`: the path in double quotes.
void FormatCommandLine(LPCWSTR path, WCHAR out[PATH_BUFFER_SIZE]);

#endif
