// Stands in for a language's Install.exe: records how it was started, to the
// file named by E2E_RECORD, one JSON object per line, in UTF-8. With
// E2E_STAY_UNTIL it stays until the file that names appears (at most
// kStayBoundMs) and then records its end, so a test can see it run on after
// the launcher has gone, however long the launcher takes to go. With
// E2E_INHERIT_HANDLE and E2E_INHERIT_SECRET (set by the probe's start mode) it
// records whether it holds that handle: a handle value alone could name another
// object of this process, so the handle counts as held only when it maps a view
// that holds the secret.
#include <windows.h>

#include <string>

#include "JsonText.h"
#include "WholeFile.h"

// A bound for a test that never releases the stand-in, far above the time a
// loaded machine takes to let the launcher exit.
static const DWORD kStayBoundMs = 120000;
static const DWORD kStayPollMs = 50;

static std::wstring GetEnvironmentText(LPCWSTR name, BOOL *found)
{
    WCHAR value[4096];
    DWORD length = GetEnvironmentVariableW(name, value, 4096);
    *found = length > 0 && length < 4096;
    return *found ? std::wstring(value, length) : std::wstring();
}

static std::wstring GetOwnModulePath(void)
{
    WCHAR path[32768];
    DWORD length = GetModuleFileNameW(NULL, path, 32768);
    return std::wstring(path, length < 32768 ? length : 0);
}

static std::wstring GetCurrentDirectoryText(void)
{
    WCHAR path[32768];
    DWORD length = GetCurrentDirectoryW(32768, path);
    return std::wstring(path, length < 32768 ? length : 0);
}

static BOOL IsInheritedMappingHeld(const std::wstring &handleText, const std::wstring &secret)
{
    HANDLE mapping = reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(wcstoul(handleText.c_str(), NULL, 10)));
    const char *view = static_cast<const char *>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0));
    if (view == NULL)
        return FALSE;
    BOOL held = TRUE;
    for (size_t i = 0; i <= secret.size() && held; i++)
        held = view[i] == (i < secret.size() ? static_cast<char>(secret[i]) : '\0');
    UnmapViewOfFile(view);
    return held;
}

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    BOOL haveRecord, haveToken, haveStay;
    std::wstring record = GetEnvironmentText(L"E2E_RECORD", &haveRecord);
    if (!haveRecord)
        return 2;
    std::wstring token = GetEnvironmentText(L"E2E_TOKEN", &haveToken);
    std::wstring stayUntil = GetEnvironmentText(L"E2E_STAY_UNTIL", &haveStay);
    std::wstring module = GetOwnModulePath();
    BOOL haveHandle, haveSecret;
    std::wstring inheritHandle = GetEnvironmentText(L"E2E_INHERIT_HANDLE", &haveHandle);
    std::wstring inheritSecret = GetEnvironmentText(L"E2E_INHERIT_SECRET", &haveSecret);
    std::string inherit = "null";
    if (haveHandle && haveSecret)
        inherit = std::string("{\"handle\":") + JsonUtf8String(inheritHandle) + ",\"held\":" +
                  (IsInheritedMappingHeld(inheritHandle, inheritSecret) ? "true" : "false") + "}";

    std::string line = "{\"event\":\"start\",\"pid\":" + std::to_string(GetCurrentProcessId()) +
                       ",\"module\":" + JsonUtf8String(module) +
                       ",\"command_line\":" + JsonUtf8String(GetCommandLineW()) +
                       ",\"cwd\":" + JsonUtf8String(GetCurrentDirectoryText()) +
                       ",\"token\":" + (haveToken ? JsonUtf8String(token) : std::string("null")) +
                       ",\"inherit\":" + inherit + "}";
    if (!AppendLineToFile(record.c_str(), line))
        return 3;

    if (haveStay) {
        BOOL released = FALSE;
        for (DWORD waited = 0; !released && waited < kStayBoundMs; waited += kStayPollMs) {
            released = GetFileAttributesW(stayUntil.c_str()) != INVALID_FILE_ATTRIBUTES;
            if (!released)
                Sleep(kStayPollMs);
        }
        AppendLineToFile(record.c_str(), "{\"event\":\"end\",\"module\":" + JsonUtf8String(module) +
                                             ",\"released\":" + (released ? "true" : "false") + "}");
    }
    return 0;
}
