// Stands in for a language's Install.exe: records how it was started, to the
// file named by E2E_RECORD, one JSON object per line, in UTF-8. With
// E2E_LINGER_MS it stays that long and then records its end, so a test can see
// it run on after the launcher has gone.
#include <windows.h>

#include <string>

#include "JsonText.h"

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

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    BOOL haveRecord, haveToken, haveLinger;
    std::wstring record = GetEnvironmentText(L"E2E_RECORD", &haveRecord);
    if (!haveRecord)
        return 2;
    std::wstring token = GetEnvironmentText(L"E2E_TOKEN", &haveToken);
    std::wstring linger = GetEnvironmentText(L"E2E_LINGER_MS", &haveLinger);
    std::wstring module = GetOwnModulePath();

    std::string line = "{\"event\":\"start\",\"pid\":" + std::to_string(GetCurrentProcessId()) +
                       ",\"module\":" + JsonStringFromWide(module) +
                       ",\"command_line\":" + JsonStringFromWide(GetCommandLineW()) +
                       ",\"cwd\":" + JsonStringFromWide(GetCurrentDirectoryText()) +
                       ",\"token\":" + (haveToken ? JsonStringFromWide(token) : std::string("null")) + "}";
    if (!AppendLineToFile(record.c_str(), line))
        return 3;

    if (haveLinger) {
        Sleep(static_cast<DWORD>(_wtoi(linger.c_str())));
        AppendLineToFile(record.c_str(), "{\"event\":\"end\",\"module\":" + JsonStringFromWide(module) + "}");
    }
    return 0;
}
