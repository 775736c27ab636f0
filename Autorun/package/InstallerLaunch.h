// Starts the installer of the language chosen in the list.
#ifndef AUTORUN_INSTALLER_LAUNCH_H
#define AUTORUN_INSTALLER_LAUNCH_H

#include <windows.h>

// Starts "Install.exe" of the selected language from the running platform's
// folder; does nothing on the 9x family or without a package root.
void LaunchInstaller(HWND dialog);

// Starts `path` as a new process with no arguments and lets go of it.
// Returns 1 when the process was created, 0 when not.
int RunProgram(LPCWSTR path);

// The command line that names exactly `path`: the path in double quotes.
void FormatCommandLine(LPWSTR out, LPCWSTR path);

#endif
