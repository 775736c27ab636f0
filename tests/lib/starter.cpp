// Starts a program as a Windows parent would that holds an inheritable handle:
//
//   starter PROGRAM_PATH
//
// It makes a file mapping with an inheritable handle and a secret text in it,
// puts the handle value and the secret into E2E_INHERIT_HANDLE and
// E2E_INHERIT_SECRET, starts the program with handle inheritance on, waits for
// it and exits with its exit code (255 when it could not be started). The
// stand-in installer reports whether that handle reached it.
//
// A GUI program, as Explorer is: the program gets no console from its parent.
#include <windows.h>
#include <shellapi.h>

#include <string>
#include <vector>

static std::wstring GetProgramArgument(void)
{
    int argc = 0;
    LPWSTR *argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (argv == NULL)
        return std::wstring();
    std::wstring program = argc == 2 ? argv[1] : L"";
    LocalFree(argv);
    return program;
}

// Returns the program's exit code; the mapping stays open until the program has
// ended, so that a handle that reached any of its descendants still names it.
static DWORD RunHoldingInheritableHandle(const std::wstring &program)
{
    std::wstring secret = L"inherited-from-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                          std::to_wstring(GetTickCount());
    SECURITY_ATTRIBUTES inheritable = {sizeof(inheritable), NULL, TRUE};
    HANDLE mapping = CreateFileMappingW(INVALID_HANDLE_VALUE, &inheritable, PAGE_READWRITE, 0, 4096, NULL);
    if (mapping == NULL)
        return 255;
    char *view = static_cast<char *>(MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, 0));
    if (view == NULL) {
        CloseHandle(mapping);
        return 255;
    }
    for (size_t i = 0; i <= secret.size(); i++)
        view[i] = i < secret.size() ? static_cast<char>(secret[i]) : '\0';
    UnmapViewOfFile(view);
    SetEnvironmentVariableW(L"E2E_INHERIT_HANDLE",
                            std::to_wstring(static_cast<unsigned long>(reinterpret_cast<ULONG_PTR>(mapping))).c_str());
    SetEnvironmentVariableW(L"E2E_INHERIT_SECRET", secret.c_str());

    std::wstring quoted = L"\"" + program + L"\"";
    std::vector<WCHAR> commandLine(quoted.begin(), quoted.end());
    commandLine.push_back(L'\0');
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    DWORD exitCode = 255;
    if (CreateProcessW(program.c_str(), commandLine.data(), NULL, NULL, TRUE, 0, NULL, NULL, &startup, &process)) {
        WaitForSingleObject(process.hProcess, INFINITE);
        GetExitCodeProcess(process.hProcess, &exitCode);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    CloseHandle(mapping);
    return exitCode;
}

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    std::wstring program = GetProgramArgument();
    if (program.empty())
        return 255;
    return static_cast<int>(RunHoldingInheritableHandle(program));
}
