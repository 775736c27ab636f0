// Reads the launcher's dialog from outside, as a user would see it, answers it,
// and reports both as one JSON object on standard output.
//
//   probe dialog LAUNCHER_PATH ANSWER [--select CODE] [--timeout MS]
//     ANSWER: ok, cancel, enter, enter-on-cancel, escape, close
//   probe wait LAUNCHER_PATH [TIMEOUT_MS]
//     returns once the dialog is shown, leaving it open
//   probe list PATTERN
//     the entries that FindFirstFileW/FindNextFileW give for PATTERN, in their
//     order, with their attributes
//   probe version
//     what GetVersionExW tells this program (run it under the launcher's file
//     name to learn what Wine's per-program version setting gives the launcher)
//
// Exit code 0 when the dialog was found and answered (whatever it showed), 1 when
// no dialog appeared in time, 2 on a usage error.
#undef _WIN32_WINNT
#define _WIN32_WINNT 0x0600
#include <windows.h>
#include <shellapi.h>
#include <tlhelp32.h>

#include <string>
#include <vector>

#include "JsonText.h"

// A bound for a launcher that does not answer, far above what a loaded machine
// takes; a message it hits is counted and reported, never read as an answer.
static const UINT kMessageTimeoutMs = 30000;
static const DWORD kPollMs = 20;
static int unansweredMessages = 0;

struct DialogSearch {
    std::wstring launcherPath;
    HWND dialog;
    DWORD processId;
};

static std::wstring GetProcessImagePath(DWORD processId)
{
    std::wstring path;
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId);
    if (process == NULL)
        return path;
    WCHAR buffer[32768];
    DWORD length = 32768;
    if (QueryFullProcessImageNameW(process, 0, buffer, &length))
        path.assign(buffer, length);
    CloseHandle(process);
    return path;
}

static std::wstring GetClassText(HWND window)
{
    WCHAR name[256];
    int length = GetClassNameW(window, name, 256);
    return std::wstring(name, length > 0 ? length : 0);
}

// WM_GETTEXT is marshalled across processes; a hung target must not hang the probe.
static std::wstring GetWindowTextAcross(HWND window)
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

static LRESULT SendAcross(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutW(window, message, wParam, lParam, SMTO_ABORTIFHUNG, kMessageTimeoutMs, &result)) {
        unansweredMessages++;
        return CB_ERR;
    }
    return static_cast<LRESULT>(result);
}

static BOOL CALLBACK FindLauncherDialog(HWND window, LPARAM context)
{
    DialogSearch *search = reinterpret_cast<DialogSearch *>(context);
    if (!IsWindowVisible(window) || GetClassText(window) != L"#32770")
        return TRUE;
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    if (lstrcmpiW(GetProcessImagePath(processId).c_str(), search->launcherPath.c_str()) != 0)
        return TRUE;
    search->dialog = window;
    search->processId = processId;
    return FALSE;
}

static BOOL WaitForLauncherDialog(DialogSearch *search, DWORD timeoutMs)
{
    DWORD start = GetTickCount();
    for (;;) {
        EnumWindows(FindLauncherDialog, reinterpret_cast<LPARAM>(search));
        if (search->dialog != NULL)
            return TRUE;
        if (GetTickCount() - start >= timeoutMs)
            return FALSE;
        Sleep(kPollMs);
    }
}

static std::string DescribeComboItems(HWND combo)
{
    std::string out = "[";
    LRESULT count = SendAcross(combo, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; i++) {
        LRESULT length = SendAcross(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0);
        std::vector<WCHAR> text(length > 0 ? length + 1 : 1, L'\0');
        if (length > 0)
            SendAcross(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text.data()));
        LRESULT data = SendAcross(combo, CB_GETITEMDATA, static_cast<WPARAM>(i), 0);
        if (i > 0)
            out += ",";
        out += "{\"text\":" + JsonUtf8String(text.data()) + ",\"data\":" + std::to_string(static_cast<int>(data)) + "}";
    }
    return out + "]";
}

static int GetFocusedControlId(DWORD threadId, HWND *focus)
{
    GUITHREADINFO info = {};
    info.cbSize = sizeof(info);
    *focus = NULL;
    if (!GetGUIThreadInfo(threadId, &info) || info.hwndFocus == NULL)
        return 0;
    *focus = info.hwndFocus;
    return static_cast<int>(GetWindowLongW(info.hwndFocus, GWL_ID));
}

static BOOL CALLBACK AppendChildDescription(HWND child, LPARAM context)
{
    std::string *out = reinterpret_cast<std::string *>(context);
    RECT rect;
    GetWindowRect(child, &rect);
    if (out->size() > 1)
        *out += ",";
    *out += "{\"id\":" + std::to_string(static_cast<int>(GetWindowLongW(child, GWL_ID))) +
            ",\"class\":" + JsonUtf8String(GetClassText(child)) +
            ",\"text\":" + JsonUtf8String(GetWindowTextAcross(child)) +
            ",\"style\":" + std::to_string(static_cast<unsigned long>(GetWindowLongW(child, GWL_STYLE))) +
            ",\"exstyle\":" + std::to_string(static_cast<unsigned long>(GetWindowLongW(child, GWL_EXSTYLE))) +
            ",\"rect\":" + JsonArrayFromRect(rect) + "}";
    return TRUE;
}

// Everything the user can see of the dialog, before it is answered.
static std::string DescribeDialog(HWND dialog, DWORD threadId)
{
    RECT window;
    GetWindowRect(dialog, &window);
    WINDOWINFO info = {};
    info.cbSize = sizeof(info);
    GetWindowInfo(dialog, &info);
    HWND combo = GetDlgItem(dialog, 1001);
    HWND focus;
    int focusId = GetFocusedControlId(threadId, &focus);

    HDC screen = CreateICW(L"DISPLAY", NULL, NULL, NULL);
    int screenWidth = GetDeviceCaps(screen, HORZRES);
    int screenHeight = GetDeviceCaps(screen, VERTRES);
    DeleteDC(screen);

    std::string children = "[";
    EnumChildWindows(dialog, AppendChildDescription, reinterpret_cast<LPARAM>(&children));
    children += "]";

    return "\"caption\":" + JsonUtf8String(GetWindowTextAcross(dialog)) +
           ",\"items\":" + DescribeComboItems(combo) +
           ",\"selection\":" + std::to_string(static_cast<int>(SendAcross(combo, CB_GETCURSEL, 0, 0))) +
           ",\"prompt\":" + JsonUtf8String(GetWindowTextAcross(GetDlgItem(dialog, 1002))) +
           ",\"ok\":" + JsonUtf8String(GetWindowTextAcross(GetDlgItem(dialog, IDOK))) +
           ",\"cancel\":" + JsonUtf8String(GetWindowTextAcross(GetDlgItem(dialog, IDCANCEL))) +
           ",\"window_rect\":" + JsonArrayFromRect(window) +
           ",\"client_rect\":" + JsonArrayFromRect(info.rcClient) +
           ",\"screen\":[" + std::to_string(screenWidth) + "," + std::to_string(screenHeight) + "]" +
           ",\"style\":" + std::to_string(static_cast<unsigned long>(GetWindowLongW(dialog, GWL_STYLE))) +
           ",\"exstyle\":" + std::to_string(static_cast<unsigned long>(GetWindowLongW(dialog, GWL_EXSTYLE))) +
           ",\"focus\":" + std::to_string(focusId) +
           ",\"controls\":" + children;
}

// Picks the first item carrying `code` the way a user's pick arrives: the
// selection changes and the dialog hears CBN_SELCHANGE.
static int SelectItemLikeUser(HWND dialog, int code)
{
    HWND combo = GetDlgItem(dialog, 1001);
    LRESULT count = SendAcross(combo, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; i++) {
        if (static_cast<int>(SendAcross(combo, CB_GETITEMDATA, static_cast<WPARAM>(i), 0)) != code)
            continue;
        SendAcross(combo, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
        SendAcross(dialog, WM_COMMAND, MAKEWPARAM(1001, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
        break;
    }
    return static_cast<int>(SendAcross(combo, CB_GETCURSEL, 0, 0));
}

// A key as the keyboard delivers it: posted to the focused control (or the dialog
// when nothing has the focus), so that the modal loop's IsDialogMessage acts on it.
static void PressKey(HWND dialog, DWORD threadId, WPARAM key, UINT scanCode)
{
    HWND focus;
    GetFocusedControlId(threadId, &focus);
    HWND target = focus != NULL ? focus : dialog;
    PostMessageW(target, WM_KEYDOWN, key, 1 | (scanCode << 16));
    PostMessageW(target, WM_KEYUP, key, 1 | (scanCode << 16) | 0xC0000000u);
}

static BOOL AnswerDialog(HWND dialog, DWORD threadId, const std::wstring &answer, std::string *note)
{
    if (answer == L"ok") {
        PostMessageW(GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
    } else if (answer == L"cancel") {
        PostMessageW(GetDlgItem(dialog, IDCANCEL), BM_CLICK, 0, 0);
    } else if (answer == L"enter") {
        PressKey(dialog, threadId, VK_RETURN, 0x1C);
    } else if (answer == L"enter-on-cancel") {
        SendAcross(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dialog, IDCANCEL)), TRUE);
        HWND focus;
        *note += ",\"focus_before_key\":" + std::to_string(GetFocusedControlId(threadId, &focus));
        PressKey(dialog, threadId, VK_RETURN, 0x1C);
    } else if (answer == L"escape") {
        PressKey(dialog, threadId, VK_ESCAPE, 0x01);
    } else if (answer == L"close") {
        PostMessageW(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
    } else {
        return FALSE;
    }
    return TRUE;
}

struct WindowWatch {
    DWORD processId;
    HWND dialog;
    std::vector<HWND> seen;
    std::string *out;
};

// Any other visible top-level window of the launcher, a message box say.
static BOOL CALLBACK NoteOtherWindow(HWND window, LPARAM context)
{
    WindowWatch *watch = reinterpret_cast<WindowWatch *>(context);
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    if (processId != watch->processId || window == watch->dialog || !IsWindowVisible(window))
        return TRUE;
    for (HWND known : watch->seen) {
        if (known == window)
            return TRUE;
    }
    watch->seen.push_back(window);
    if (watch->out->size() > 1)
        *watch->out += ",";
    *watch->out += "{\"class\":" + JsonUtf8String(GetClassText(window)) +
                   ",\"text\":" + JsonUtf8String(GetWindowTextAcross(window)) + "}";
    return TRUE;
}

// Processes whose parent is the launcher and that are still alive.
static std::string DescribeChildProcesses(DWORD parentId)
{
    std::string out = "[";
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return "null";
    PROCESSENTRY32W entry = {};
    entry.dwSize = sizeof(entry);
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
        if (entry.th32ParentProcessID != parentId || entry.th32ProcessID == parentId)
            continue;
        if (out.size() > 1)
            out += ",";
        out += "{\"pid\":" + std::to_string(entry.th32ProcessID) + ",\"exe\":" + JsonUtf8String(entry.szExeFile) +
               ",\"path\":" + JsonUtf8String(GetProcessImagePath(entry.th32ProcessID)) + "}";
    }
    CloseHandle(snapshot);
    return out + "]";
}

static int RunDialogProbe(const std::wstring &launcherPath, const std::wstring &answer, int selectCode, DWORD timeoutMs)
{
    HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    DialogSearch search = {launcherPath, NULL, 0};
    if (!WaitForLauncherDialog(&search, timeoutMs)) {
        WriteAllText(output, "{\"found\":false}\n");
        return 1;
    }
    // Held from here on, so that the exit and the exit code can be read.
    HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, search.processId);
    DWORD threadId = GetWindowThreadProcessId(search.dialog, NULL);

    std::string report = "{\"found\":true,\"pid\":" + std::to_string(search.processId) + "," +
                         DescribeDialog(search.dialog, threadId);
    if (selectCode != 0)
        report += ",\"selection_after_select\":" + std::to_string(SelectItemLikeUser(search.dialog, selectCode));
    if (!AnswerDialog(search.dialog, threadId, answer, &report)) {
        if (process != NULL)
            CloseHandle(process);
        WriteAllText(output, report + ",\"error\":\"unknown answer\"}\n");
        return 2;
    }
    // What was read and done until the answer; the watch below may meet windows already gone.
    report += ",\"unanswered_messages\":" + std::to_string(unansweredMessages);

    std::string others = "[";
    WindowWatch watch = {search.processId, search.dialog, {}, &others};
    BOOL exited = FALSE;
    DWORD start = GetTickCount();
    while (process != NULL && !exited && GetTickCount() - start < timeoutMs) {
        EnumWindows(NoteOtherWindow, reinterpret_cast<LPARAM>(&watch));
        exited = WaitForSingleObject(process, kPollMs) == WAIT_OBJECT_0;
    }
    // The launcher created any installer before it exited, so a child still
    // alive now is in the list; one already gone has written its record.
    report += ",\"children\":" + DescribeChildProcesses(search.processId);
    DWORD exitCode = 0;
    report += ",\"other_windows\":" + others + "]";
    report += std::string(",\"exited\":") + (exited ? "true" : "false");
    if (exited && GetExitCodeProcess(process, &exitCode))
        report += ",\"exit_code\":" + std::to_string(exitCode);
    if (process != NULL)
        CloseHandle(process);
    WriteAllText(output, report + "}\n");
    return 0;
}

static int RunListing(const std::wstring &pattern)
{
    std::string report = "{\"entries\":[";
    WIN32_FIND_DATAW entry;
    HANDLE listing = FindFirstFileW(pattern.c_str(), &entry);
    if (listing != INVALID_HANDLE_VALUE) {
        BOOL first = TRUE;
        do {
            if (!first)
                report += ",";
            first = FALSE;
            report += "{\"name\":" + JsonUtf8String(entry.cFileName) + ",\"directory\":" +
                      ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? "true" : "false") +
                      ",\"attributes\":" + std::to_string(entry.dwFileAttributes) + "}";
        } while (FindNextFileW(listing, &entry));
        FindClose(listing);
    }
    WriteAllText(GetStdHandle(STD_OUTPUT_HANDLE), report + "]}\n");
    return 0;
}

static int RunVersionReport(void)
{
    OSVERSIONINFOW version = {};
    version.dwOSVersionInfoSize = sizeof(version);
    if (!GetVersionExW(&version))
        return 1;
    WriteAllText(GetStdHandle(STD_OUTPUT_HANDLE),
                 "{\"platform\":" + std::to_string(version.dwPlatformId) + ",\"major\":" +
                     std::to_string(version.dwMajorVersion) + ",\"minor\":" + std::to_string(version.dwMinorVersion) +
                     "}\n");
    return 0;
}

int main()
{
    int argc = 0;
    LPWSTR *argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (argv == NULL)
        return 2;
    std::vector<std::wstring> args(argv, argv + argc);
    LocalFree(argv);

    if (args.size() == 2 && args[1] == L"version")
        return RunVersionReport();
    if (args.size() == 3 && args[1] == L"list")
        return RunListing(args[2]);
    if ((args.size() == 3 || args.size() == 4) && args[1] == L"wait") {
        DialogSearch search = {args[2], NULL, 0};
        DWORD timeoutMs = args.size() == 4 ? static_cast<DWORD>(_wtoi(args[3].c_str())) : 30000;
        return WaitForLauncherDialog(&search, timeoutMs) ? 0 : 1;
    }
    if (args.size() < 4 || args[1] != L"dialog")
        return 2;
    int selectCode = 0;
    DWORD timeoutMs = 30000;
    for (size_t i = 4; i + 1 < args.size(); i += 2) {
        if (args[i] == L"--select")
            selectCode = _wtoi(args[i + 1].c_str());
        else if (args[i] == L"--timeout")
            timeoutMs = static_cast<DWORD>(_wtoi(args[i + 1].c_str()));
        else
            return 2;
    }
    return RunDialogProbe(args[2], args[3], selectCode, timeoutMs);
}
