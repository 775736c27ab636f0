#include "ProbeCommands.h"

#include "ConsoleText.h"
#include "JsonText.h"
#include "OwnedHandle.h"

int RunListing(const std::wstring &pattern)
{
    std::wstring report = L"[";
    WIN32_FIND_DATAW entry;
    HANDLE listing = FindFirstFileW(pattern.c_str(), &entry);
    if (listing != INVALID_HANDLE_VALUE) {
        do {
            AppendJsonValue(&report, L"{\"name\":" + JsonString(entry.cFileName) + L",\"directory\":" +
                                      JsonBool((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) +
                                      L",\"attributes\":" + JsonNumber(entry.dwFileAttributes) + L"}");
        } while (FindNextFileW(listing, &entry));
        FindClose(listing);
    }
    WriteText(STD_OUTPUT_HANDLE, L"{\"entries\":" + report + L"]}\n");
    return 0;
}

int RunVersionReport(void)
{
    OSVERSIONINFOW version = {};
    version.dwOSVersionInfoSize = sizeof(version);
    if (!GetVersionExW(&version))
        return 1;
    WriteText(STD_OUTPUT_HANDLE, L"{\"platform\":" + JsonNumber(version.dwPlatformId) + L",\"major\":" +
                                     JsonNumber(version.dwMajorVersion) + L",\"minor\":" +
                                     JsonNumber(version.dwMinorVersion) + L"}\n");
    return 0;
}
