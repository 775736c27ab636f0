#include "ProbeWindows.h"

// Messages are marshalled across processes; a hung target must not hang the
// probe. The bound is far above what a loaded machine takes; a message that
// reaches it is counted and reported, never read as an answer.
static const UINT kMessageTimeoutMs = 30000;
static int unansweredMessages = 0;

// What a top-level window tells of itself, as far as a query needs it.
struct WindowFacts {
    DWORD processId;
    bool visible;
    std::wstring className;
    std::wstring imagePath;
};

std::wstring GetProcessImagePath(DWORD processId)
{
    std::wstring path;
    OwnedKernelHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId));
    if (!process.IsValid())
        return path;
    WCHAR buffer[32768];
    DWORD length = 32768;
    if (QueryFullProcessImageNameW(process.Get(), 0, buffer, &length))
        path.assign(buffer, length);
    return path;
}

std::wstring GetClassText(HWND window)
{
    WCHAR name[256];
    int length = GetClassNameW(window, name, 256);
    return std::wstring(name, length > 0 ? length : 0);
}

// Only what the query can still need: nothing more of another process's window
// or of a hidden one (the benchmark polls every millisecond, while the program
// it times starts), and the image's path, which costs opening the process,
// only where the query names one.
static WindowFacts GatherWindowFacts(HWND window, const WindowQuery &query)
{
    WindowFacts facts = {0, false, std::wstring(), std::wstring()};
    GetWindowThreadProcessId(window, &facts.processId);
    if (query.processId != 0 && facts.processId != query.processId)
        return facts;
    facts.visible = IsWindowVisible(window) != FALSE;
    if (!facts.visible)
        return facts;
    if (query.dialogsOnly)
        facts.className = GetClassText(window);
    if (query.imagePath != NULL)
        facts.imagePath = GetProcessImagePath(facts.processId);
    return facts;
}

static BOOL WindowMatches(const WindowQuery &query, const WindowFacts &facts)
{
    if (query.processId != 0 && facts.processId != query.processId)
        return FALSE;
    if (!facts.visible)
        return FALSE;
    if (query.dialogsOnly && facts.className != L"#32770")
        return FALSE;
    return query.imagePath == NULL || lstrcmpiW(facts.imagePath.c_str(), query.imagePath) == 0;
}

static BOOL CALLBACK CollectMatchingWindow(HWND window, LPARAM context)
{
    WindowsFound *found = reinterpret_cast<WindowsFound *>(context);
    if (!WindowMatches(*found->query, GatherWindowFacts(window, *found->query)))
        return TRUE;
    RECT rect;
    GetWindowRect(window, &rect);
    if (found->windows.empty())
        found->bounds = rect;
    else
        UnionRect(&found->bounds, &found->bounds, &rect);
    found->windows.push_back(window);
    return TRUE;
}

WindowsFound FindWindows(const WindowQuery &query)
{
    WindowsFound found = {&query, std::vector<HWND>(), {0, 0, 0, 0}};
    EnumWindows(CollectMatchingWindow, reinterpret_cast<LPARAM>(&found));
    return found;
}

HWND WaitForWindow(const WindowQuery &query, HANDLE process, DWORD timeoutMs, DWORD pollMs)
{
    DWORD start = GetTickCount();
    for (;;) {
        WindowsFound found = FindWindows(query);
        if (!found.windows.empty())
            return found.windows[0];
        if (process != NULL && WaitForSingleObject(process, 0) == WAIT_OBJECT_0)
            return NULL;
        if (GetTickCount() - start >= timeoutMs)
            return NULL;
        Sleep(pollMs);
    }
}

std::wstring GetWindowTextAcross(HWND window)
{
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, kMessageTimeoutMs, &length)) {
        unansweredMessages++;
        return std::wstring();
    }
    std::vector<WCHAR> text(length + 1, L'\0');
    DWORD_PTR copied = 0;
    if (!SendMessageTimeoutW(window, WM_GETTEXT, length + 1, reinterpret_cast<LPARAM>(text.data()), SMTO_ABORTIFHUNG,
                             kMessageTimeoutMs, &copied))
        unansweredMessages++;
    return std::wstring(text.data(), copied <= length ? copied : length);
}

LRESULT SendAcross(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutW(window, message, wParam, lParam, SMTO_ABORTIFHUNG, kMessageTimeoutMs, &result)) {
        unansweredMessages++;
        return CB_ERR;
    }
    return static_cast<LRESULT>(result);
}

int CountUnansweredMessages(void)
{
    return unansweredMessages;
}

BOOL StartProgram(const std::wstring &path, StartedProgram *program)
{
    std::wstring commandLine = L"\"" + path + L"\"";
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started;
    if (!CreateProcessW(path.c_str(), &commandLine[0], NULL, NULL, FALSE, 0, NULL, NULL, &startup, &started))
        return FALSE;
    CloseHandle(started.hThread);
    program->process.Reset(started.hProcess);
    program->processId = started.dwProcessId;
    return TRUE;
}

BOOL CloseDialogAndWait(HANDLE process, HWND dialog)
{
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    if (WaitForSingleObject(process, 10000) == WAIT_OBJECT_0)
        return TRUE;
    TerminateProcess(process, 1);
    WaitForSingleObject(process, 5000);
    return FALSE;
}
