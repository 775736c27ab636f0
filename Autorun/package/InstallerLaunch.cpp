#include "package/InstallerLaunch.h"

void FormatCommandLine(LPCWSTR path, WCHAR out[PATH_BUFFER_SIZE])
{
    wsprintfW(out, L"\"%s\"", path);
}

int RunProgram(LPCWSTR path)
{
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};

    // CreateProcessW may write into the command line, so it lives in our buffer.
    WCHAR commandLine[PATH_BUFFER_SIZE];
    FormatCommandLine(path, commandLine);
    if (!CreateProcessW(NULL, commandLine, NULL, NULL, FALSE, 0, NULL, NULL, &startup, &process))
        return 0;
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    return 1;
}
