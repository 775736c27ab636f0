// Finds a program's dialog from outside and reads it as a user sees it, for the
// tests, the preview, the demo and the benchmark. Reports JSON on standard
// output, one object a line.
//
//   DialogProbe dialog LAUNCHER_PATH ANSWER [--select CODE] [--timeout MS]
//     reads the dialog of the running LAUNCHER_PATH, picks the item of CODE
//     when asked, answers (ok, cancel, enter, enter-on-cancel, escape, close),
//     and reports what it read and, once the launcher exits or MS have passed,
//     the other windows it showed, the processes it started and its exit code
//   DialogProbe wait LAUNCHER_PATH [TIMEOUT_MS]
//     returns once that dialog is shown, leaving it open; reports nothing
//   DialogProbe show PROGRAM [drop]
//     starts PROGRAM, drops its language list down when asked, reports what
//     the dialog shows and where it and its list are on the screen, and
//     cancels it on a line from standard input
//   DialogProbe time ROUNDS [--mark FOLDER] PROGRAM...
//     starts the programs in turn, ROUNDS times, and reports each start: the
//     microseconds from CreateProcessW to its first visible top-level window,
//     and its peak working set once idle. With --mark it looks up
//     FOLDER\.mark-ROUND-INDEX-start before each start and
//     FOLDER\.mark-ROUND-INDEX-shown once the window is visible, outside the
//     timed span, so that a medium that logs lookups tells what each start
//     read before its window was visible.
//   DialogProbe list PATTERN
//     the entries that FindFirstFileW/FindNextFileW give for PATTERN, in their
//     order, with their attributes
//   DialogProbe version
//     what GetVersionExW tells this program (run it under the launcher's file
//     name to learn what Wine's per-program version setting gives the launcher)
//
// Exit code 0 when the dialog was found (and, for show, closed), 1 when no
// dialog appeared in time, 2 on a usage error.
#undef _WIN32_WINNT
#define _WIN32_WINNT 0x0600
#include <windows.h>
#include <psapi.h>
#include <tlhelp32.h>

#include <string>
#include <vector>

#include "ConsoleText.h"
#include "JsonText.h"
#include "resource.h"

// Messages are marshalled across processes; a hung target must not hang the
// probe. The bound is far above what a loaded machine takes; a message that
// reaches it is counted and reported, never read as an answer.
static const UINT kMessageTimeoutMs = 30000;
static int unansweredMessages = 0;
// How often a launcher started by someone else is looked for.
static const DWORD kSearchPollMs = 20;
// How often a program this probe started is looked at: the benchmark's resolution.
static const DWORD kStartPollMs = 1;
static const DWORD kStartTimeoutMs = 30000;
static const DWORD kDefaultTimeoutMs = 30000;

// Which top-level windows count: visible ones of one process (by id, or by
// the full path of its image), and only dialogs when asked.
struct WindowQuery {
    DWORD processId;        // 0: any process
    const WCHAR *imagePath; // NULL: any image
    BOOL dialogsOnly;
};

// What a top-level window tells of itself, as far as a query needs it.
struct WindowFacts {
    DWORD processId;
    BOOL visible;
    std::wstring className;
    std::wstring imagePath;
};

// The windows a query found, in Z order, and the union of their rectangles (a
// dropped-down list is a window of its own).
struct WindowsFound {
    const WindowQuery *query;
    std::vector<HWND> windows;
    RECT bounds;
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

// Only what the query can still need: nothing more of another process's window
// or of a hidden one (the benchmark polls every millisecond, while the program
// it times starts), and the image's path, which costs opening the process,
// only where the query names one.
static WindowFacts GatherWindowFacts(HWND window, const WindowQuery &query)
{
    WindowFacts facts = {0, FALSE, std::wstring(), std::wstring()};
    GetWindowThreadProcessId(window, &facts.processId);
    if (query.processId != 0 && facts.processId != query.processId)
        return facts;
    facts.visible = IsWindowVisible(window);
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

static WindowsFound FindWindows(const WindowQuery &query)
{
    WindowsFound found = {&query, std::vector<HWND>(), {0, 0, 0, 0}};
    EnumWindows(CollectMatchingWindow, reinterpret_cast<LPARAM>(&found));
    return found;
}

// Polls until a window of the query is there: the first in Z order, or NULL
// when `process` (NULL: none to watch) exits first or the time runs out.
static HWND WaitForWindow(const WindowQuery &query, HANDLE process, DWORD timeoutMs, DWORD pollMs)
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

static std::wstring JsonRect(const RECT &rect)
{
    return L"[" + JsonNumber(rect.left) + L"," + JsonNumber(rect.top) + L"," + JsonNumber(rect.right) + L"," +
           JsonNumber(rect.bottom) + L"]";
}

static std::wstring DescribeComboItems(HWND combo)
{
    std::wstring out = L"[";
    LRESULT count = SendAcross(combo, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; i++) {
        LRESULT length = SendAcross(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0);
        std::vector<WCHAR> text(length > 0 ? length + 1 : 1, L'\0');
        if (length > 0)
            SendAcross(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text.data()));
        LRESULT data = SendAcross(combo, CB_GETITEMDATA, static_cast<WPARAM>(i), 0);
        AppendJsonValue(&out, L"{\"text\":" + JsonString(text.data()) + L",\"data\":" +
                               JsonNumber(static_cast<int>(data)) + L"}");
    }
    return out + L"]";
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
    std::wstring *out = reinterpret_cast<std::wstring *>(context);
    RECT rect;
    GetWindowRect(child, &rect);
    AppendJsonValue(out, L"{\"id\":" + JsonNumber(static_cast<int>(GetWindowLongW(child, GWL_ID))) +
                          L",\"class\":" + JsonString(GetClassText(child)) +
                          L",\"text\":" + JsonString(GetWindowTextAcross(child)) +
                          L",\"style\":" + JsonNumber(static_cast<DWORD>(GetWindowLongW(child, GWL_STYLE))) +
                          L",\"exstyle\":" + JsonNumber(static_cast<DWORD>(GetWindowLongW(child, GWL_EXSTYLE))) +
                          L",\"rect\":" + JsonRect(rect) + L"}");
    return TRUE;
}

static SIZE GetScreenSize(void)
{
    HDC screen = CreateICW(L"DISPLAY", NULL, NULL, NULL);
    SIZE size = {GetDeviceCaps(screen, HORZRES), GetDeviceCaps(screen, VERTRES)};
    DeleteDC(screen);
    return size;
}

// Everything the user can see of the dialog, as members of a JSON object.
static std::wstring DescribeDialog(HWND dialog)
{
    RECT window;
    GetWindowRect(dialog, &window);
    WINDOWINFO info = {};
    info.cbSize = sizeof(info);
    GetWindowInfo(dialog, &info);
    HWND combo = GetDlgItem(dialog, IDC_LANGUAGE_LIST);
    HWND focus;
    int focusId = GetFocusedControlId(GetWindowThreadProcessId(dialog, NULL), &focus);
    SIZE screen = GetScreenSize();
    std::wstring children = L"[";
    EnumChildWindows(dialog, AppendChildDescription, reinterpret_cast<LPARAM>(&children));
    children += L"]";

    return L"\"caption\":" + JsonString(GetWindowTextAcross(dialog)) +
           L",\"items\":" + DescribeComboItems(combo) +
           L",\"selection\":" + JsonNumber(static_cast<int>(SendAcross(combo, CB_GETCURSEL, 0, 0))) +
           L",\"prompt\":" + JsonString(GetWindowTextAcross(GetDlgItem(dialog, IDC_LANGUAGE_PROMPT))) +
           L",\"ok\":" + JsonString(GetWindowTextAcross(GetDlgItem(dialog, IDOK))) +
           L",\"cancel\":" + JsonString(GetWindowTextAcross(GetDlgItem(dialog, IDCANCEL))) +
           L",\"window_rect\":" + JsonRect(window) +
           L",\"client_rect\":" + JsonRect(info.rcClient) +
           L",\"screen\":[" + JsonNumber(screen.cx) + L"," + JsonNumber(screen.cy) + L"]" +
           L",\"style\":" + JsonNumber(static_cast<DWORD>(GetWindowLongW(dialog, GWL_STYLE))) +
           L",\"exstyle\":" + JsonNumber(static_cast<DWORD>(GetWindowLongW(dialog, GWL_EXSTYLE))) +
           L",\"focus\":" + JsonNumber(focusId) +
           L",\"controls\":" + children;
}

// Picks the first item carrying `code` the way a user's pick arrives: the
// selection changes and the dialog hears CBN_SELCHANGE.
static int SelectItemLikeUser(HWND dialog, int code)
{
    HWND combo = GetDlgItem(dialog, IDC_LANGUAGE_LIST);
    LRESULT count = SendAcross(combo, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; i++) {
        if (static_cast<int>(SendAcross(combo, CB_GETITEMDATA, static_cast<WPARAM>(i), 0)) != code)
            continue;
        SendAcross(combo, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
        SendAcross(dialog, WM_COMMAND, MAKEWPARAM(IDC_LANGUAGE_LIST, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
        break;
    }
    return static_cast<int>(SendAcross(combo, CB_GETCURSEL, 0, 0));
}

enum class Answer { Unknown, Ok, Cancel, Enter, EnterOnCancel, Escape, Close };

static Answer ParseAnswer(const std::wstring &name)
{
    static const struct {
        const WCHAR *name;
        Answer answer;
    } kAnswers[] = {{L"ok", Answer::Ok},         {L"cancel", Answer::Cancel}, {L"enter", Answer::Enter},
                    {L"enter-on-cancel", Answer::EnterOnCancel}, {L"escape", Answer::Escape},
                    {L"close", Answer::Close}};
    for (const auto &known : kAnswers) {
        if (name == known.name)
            return known.answer;
    }
    return Answer::Unknown;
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

// Delivers the answer as the user gives it; returns members to report, if any.
static std::wstring DeliverAnswer(HWND dialog, Answer answer)
{
    DWORD threadId = GetWindowThreadProcessId(dialog, NULL);
    std::wstring note;
    switch (answer) {
    case Answer::Ok:
        PostMessageW(GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
        break;
    case Answer::Cancel:
        PostMessageW(GetDlgItem(dialog, IDCANCEL), BM_CLICK, 0, 0);
        break;
    case Answer::Enter:
        PressKey(dialog, threadId, VK_RETURN, 0x1C);
        break;
    case Answer::EnterOnCancel: {
        SendAcross(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dialog, IDCANCEL)), TRUE);
        HWND focus;
        note = L",\"focus_before_key\":" + JsonNumber(GetFocusedControlId(threadId, &focus));
        PressKey(dialog, threadId, VK_RETURN, 0x1C);
        break;
    }
    case Answer::Escape:
        PressKey(dialog, threadId, VK_ESCAPE, 0x01);
        break;
    case Answer::Close:
        PostMessageW(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
        break;
    case Answer::Unknown:
        break;
    }
    return note;
}

// Appends the launcher's visible top-level windows other than its dialog (a
// message box, say) that are not in `seen` yet.
static void NoteOtherWindows(DWORD processId, HWND dialog, std::vector<HWND> *seen, std::wstring *out)
{
    WindowQuery query = {processId, NULL, FALSE};
    for (HWND window : FindWindows(query).windows) {
        BOOL known = window == dialog;
        for (HWND earlier : *seen)
            known = known || earlier == window;
        if (known)
            continue;
        seen->push_back(window);
        AppendJsonValue(out, L"{\"class\":" + JsonString(GetClassText(window)) + L",\"text\":" +
                              JsonString(GetWindowTextAcross(window)) + L"}");
    }
}

// Processes whose parent is the launcher and that are still alive.
static std::wstring DescribeChildProcesses(DWORD parentId)
{
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return L"null";
    std::wstring out = L"[";
    PROCESSENTRY32W entry = {};
    entry.dwSize = sizeof(entry);
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
        if (entry.th32ParentProcessID != parentId || entry.th32ProcessID == parentId)
            continue;
        AppendJsonValue(&out, L"{\"pid\":" + JsonNumber(entry.th32ProcessID) + L",\"exe\":" +
                               JsonString(entry.szExeFile) + L",\"path\":" +
                               JsonString(GetProcessImagePath(entry.th32ProcessID)) + L"}");
    }
    CloseHandle(snapshot);
    return out + L"]";
}

// After the answer: what else the launcher shows until it exits or the time
// runs out, what it started, and how it ended.
static std::wstring WatchUntilExit(HANDLE process, DWORD processId, HWND dialog, DWORD timeoutMs)
{
    std::vector<HWND> seen;
    std::wstring others = L"[";
    BOOL exited = FALSE;
    DWORD start = GetTickCount();
    while (process != NULL && !exited && GetTickCount() - start < timeoutMs) {
        NoteOtherWindows(processId, dialog, &seen, &others);
        exited = WaitForSingleObject(process, kSearchPollMs) == WAIT_OBJECT_0;
    }
    // The launcher created any installer before it exited, so a child still
    // alive now is in the list; one already gone has written its record.
    std::wstring report = L",\"children\":" + DescribeChildProcesses(processId) + L",\"other_windows\":" + others +
                          L"],\"exited\":" + JsonBool(exited);
    DWORD exitCode = 0;
    if (exited && GetExitCodeProcess(process, &exitCode))
        report += L",\"exit_code\":" + JsonNumber(exitCode);
    return report;
}

static int RunDialogAnswer(const std::wstring &launcherPath, Answer answer, int selectCode, DWORD timeoutMs)
{
    WindowQuery query = {0, launcherPath.c_str(), TRUE};
    HWND dialog = WaitForWindow(query, NULL, timeoutMs, kSearchPollMs);
    if (dialog == NULL) {
        WriteText(STD_OUTPUT_HANDLE, L"{\"found\":false}\n");
        return 1;
    }
    DWORD processId = 0;
    GetWindowThreadProcessId(dialog, &processId);
    // Held from before the answer, so that the exit and the exit code can be read.
    HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId);
    std::wstring report = L"{\"found\":true,\"pid\":" + JsonNumber(processId) + L"," + DescribeDialog(dialog);
    if (selectCode != 0)
        report += L",\"selection_after_select\":" + JsonNumber(SelectItemLikeUser(dialog, selectCode));
    report += DeliverAnswer(dialog, answer);
    // What was read and done until the answer; the watch below may meet windows already gone.
    report += L",\"unanswered_messages\":" + JsonNumber(unansweredMessages);
    report += WatchUntilExit(process, processId, dialog, timeoutMs);
    if (process != NULL)
        CloseHandle(process);
    WriteText(STD_OUTPUT_HANDLE, report + L"}\n");
    return 0;
}

static BOOL StartProgram(const std::wstring &path, PROCESS_INFORMATION *process)
{
    std::wstring commandLine = L"\"" + path + L"\"";
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    return CreateProcessW(path.c_str(), &commandLine[0], NULL, NULL, FALSE, 0, NULL, NULL, &startup, process);
}

// Cancels the dialog as the user would and waits for the process to end;
// FALSE when it had to be terminated.
static BOOL CloseDialogAndWait(HANDLE process, HWND dialog)
{
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    if (WaitForSingleObject(process, 10000) == WAIT_OBJECT_0)
        return TRUE;
    TerminateProcess(process, 1);
    WaitForSingleObject(process, 5000);
    return FALSE;
}

struct LanguageMatch {
    HRSRC picked;
    WORD language;
};

static BOOL CALLBACK MatchDialogLanguage(HMODULE module, LPCWSTR type, LPCWSTR name, WORD language, LONG_PTR lParam)
{
    LanguageMatch *match = reinterpret_cast<LanguageMatch *>(lParam);
    if (FindResourceExW(module, type, name, language) == match->picked)
        match->language = language;
    return TRUE;
}

// The resource language that the loader picks for the dialog template in this
// process, whose user interface language is the one the started program gets.
static WORD GetPickedDialogLanguage(const std::wstring &path)
{
    HMODULE module = LoadLibraryExW(path.c_str(), NULL, LOAD_LIBRARY_AS_DATAFILE);
    if (module == NULL)
        return 0;
    LanguageMatch match = {FindResourceW(module, MAKEINTRESOURCEW(IDD_SETUP_DIALOG), RT_DIALOG), 0};
    if (match.picked != NULL)
        EnumResourceLanguagesW(module, RT_DIALOG, MAKEINTRESOURCEW(IDD_SETUP_DIALOG), MatchDialogLanguage,
                               reinterpret_cast<LONG_PTR>(&match));
    FreeLibrary(module);
    return match.language;
}

static void WaitForInputLine(void)
{
    HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    char c = 0;
    DWORD read = 0;
    while (ReadFile(input, &c, 1, &read, NULL) && read == 1 && c != '\n') {
    }
}

// Drops the language list down as a user sees it open: with the selected item
// highlighted.
static void DropListDown(HWND dialog)
{
    HWND combo = GetDlgItem(dialog, IDC_LANGUAGE_LIST);
    LRESULT selection = SendAcross(combo, CB_GETCURSEL, 0, 0);
    SendAcross(combo, CB_SHOWDROPDOWN, TRUE, 0);
    // Wine's dropped list moves its highlight toward the pointer outside it
    // once it has the mouse; Windows opens the list with the selected item
    // highlighted.
    Sleep(200);
    SendAcross(combo, CB_SETCURSEL, static_cast<WPARAM>(selection), 0);
}

static int ShowAndHold(const std::wstring &path, BOOL drop)
{
    std::wstring languages = L"\"uilanguage\":" + JsonNumber(GetUserDefaultUILanguage()) +
                             L",\"dialoglanguage\":" + JsonNumber(GetPickedDialogLanguage(path));
    // The pointer rests in the corner, so that no item or button shows hot.
    SetCursorPos(0, 0);
    PROCESS_INFORMATION process;
    if (!StartProgram(path, &process)) {
        WriteText(STD_OUTPUT_HANDLE, L"{\"found\":false,\"error\":\"nostart\"}\n");
        return 1;
    }
    WindowQuery query = {process.dwProcessId, NULL, TRUE};
    HWND dialog = WaitForWindow(query, process.hProcess, kStartTimeoutMs, kStartPollMs);
    int status = 1;
    if (dialog == NULL) {
        WriteText(STD_OUTPUT_HANDLE, L"{\"found\":false,\"error\":\"nowindow\"}\n");
    } else {
        WaitForInputIdle(process.hProcess, 2000);
        // Read before the list drops down: while it is down, Wine reports the
        // item under the list's highlight as the selection.
        std::wstring report = L"{\"found\":true,\"pid\":" + JsonNumber(process.dwProcessId) + L"," + languages +
                              L"," + DescribeDialog(dialog);
        if (drop)
            DropListDown(dialog);
        // Give the last paint time to reach the screen.
        Sleep(500);
        WindowQuery shown = {process.dwProcessId, NULL, FALSE};
        WriteText(STD_OUTPUT_HANDLE, report + L",\"bounds\":" + JsonRect(FindWindows(shown).bounds) + L"}\n");
        WaitForInputLine();
        if (drop)
            SendAcross(GetDlgItem(dialog, IDC_LANGUAGE_LIST), CB_SHOWDROPDOWN, FALSE, 0);
        status = CloseDialogAndWait(process.hProcess, dialog) ? 0 : 1;
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return status;
}

static double ElapsedMicroseconds(LARGE_INTEGER start, LARGE_INTEGER end, LARGE_INTEGER frequency)
{
    return (end.QuadPart - start.QuadPart) * 1e6 / frequency.QuadPart;
}

// Looks up FOLDER\.mark-ROUND-INDEX-WHAT; an empty folder marks nothing.
static void MarkMoment(const std::wstring &folder, int round, int index, const WCHAR *what)
{
    if (folder.empty())
        return;
    std::wstring path = folder + L"\\.mark-" + std::to_wstring(round) + L"-" + std::to_wstring(index) + L"-" + what;
    GetFileAttributesW(path.c_str());
}

// One measured start, reported as one line.
static void TimeOneStart(int round, int index, const std::wstring &path, LARGE_INTEGER frequency,
                         const std::wstring &markFolder)
{
    std::wstring line = L"{\"round\":" + JsonNumber(round) + L",\"index\":" + JsonNumber(index);
    PROCESS_INFORMATION process;
    LARGE_INTEGER start, shown;
    MarkMoment(markFolder, round, index, L"start");
    QueryPerformanceCounter(&start);
    if (!StartProgram(path, &process)) {
        WriteText(STD_OUTPUT_HANDLE, line + L",\"status\":\"nostart\"}\n");
        return;
    }
    WindowQuery query = {process.dwProcessId, NULL, FALSE};
    HWND window = WaitForWindow(query, process.hProcess, kStartTimeoutMs, kStartPollMs);
    QueryPerformanceCounter(&shown);
    MarkMoment(markFolder, round, index, L"shown");
    if (window == NULL) {
        // A program that showed nothing in time is not left running into the next start.
        line += L",\"status\":\"nowindow\"";
        TerminateProcess(process.hProcess, 1);
    } else {
        // Let the first paint and the start-up work after showing finish before
        // the peak is read.
        WaitForInputIdle(process.hProcess, 2000);
        PROCESS_MEMORY_COUNTERS memory = {};
        GetProcessMemoryInfo(process.hProcess, &memory, sizeof memory);
        std::wstring className = GetClassText(window);
        BOOL closed = CloseDialogAndWait(process.hProcess, window);
        line += L",\"status\":" + std::wstring(closed ? L"\"ok\"" : L"\"killed\"") + L",\"microseconds\":" +
                JsonNumber(static_cast<long long>(ElapsedMicroseconds(start, shown, frequency) + 0.5)) +
                L",\"peak_working_set\":" + JsonNumber(memory.PeakWorkingSetSize) + L",\"class\":" +
                JsonString(className);
    }
    WriteText(STD_OUTPUT_HANDLE, line + L"}\n");
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
}

static int RunTimings(int rounds, const std::vector<std::wstring> &programs, const std::wstring &markFolder)
{
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    for (int round = 0; round < rounds; ++round) {
        for (size_t index = 0; index < programs.size(); ++index)
            TimeOneStart(round, static_cast<int>(index), programs[index], frequency, markFolder);
    }
    return 0;
}

static int RunListing(const std::wstring &pattern)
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

static int RunVersionReport(void)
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

// dialog LAUNCHER ANSWER [--select CODE] [--timeout MS]
static int RunDialogCommand(const std::vector<std::wstring> &args)
{
    Answer answer = ParseAnswer(args[3]);
    if (answer == Answer::Unknown)
        return 2;
    int selectCode = 0;
    DWORD timeoutMs = kDefaultTimeoutMs;
    for (size_t i = 4; i < args.size(); i += 2) {
        if (i + 1 == args.size())
            return 2;
        if (args[i] == L"--select")
            selectCode = _wtoi(args[i + 1].c_str());
        else if (args[i] == L"--timeout")
            timeoutMs = static_cast<DWORD>(_wtoi(args[i + 1].c_str()));
        else
            return 2;
    }
    return RunDialogAnswer(args[2], answer, selectCode, timeoutMs);
}

// time ROUNDS [--mark FOLDER] PROGRAM...
static int RunTimeCommand(const std::vector<std::wstring> &args)
{
    size_t first = 3;
    std::wstring markFolder;
    if (args.size() > 4 && args[3] == L"--mark") {
        markFolder = args[4];
        first = 5;
    }
    if (args.size() <= first)
        return 2;
    return RunTimings(_wtoi(args[2].c_str()),
                      std::vector<std::wstring>(args.begin() + static_cast<ptrdiff_t>(first), args.end()), markFolder);
}

static int RunCommand(const std::vector<std::wstring> &args)
{
    const std::wstring command = args.size() > 1 ? args[1] : L"";
    if (command == L"dialog" && args.size() >= 4)
        return RunDialogCommand(args);
    if (command == L"wait" && (args.size() == 3 || args.size() == 4)) {
        WindowQuery query = {0, args[2].c_str(), TRUE};
        DWORD timeoutMs = args.size() == 4 ? static_cast<DWORD>(_wtoi(args[3].c_str())) : kDefaultTimeoutMs;
        return WaitForWindow(query, NULL, timeoutMs, kSearchPollMs) != NULL ? 0 : 1;
    }
    if (command == L"show" && (args.size() == 3 || (args.size() == 4 && args[3] == L"drop")))
        return ShowAndHold(args[2], args.size() == 4);
    if (command == L"time" && args.size() >= 4)
        return RunTimeCommand(args);
    if (command == L"list" && args.size() == 3)
        return RunListing(args[2]);
    if (command == L"version" && args.size() == 2)
        return RunVersionReport();
    return 2;
}

int wmain(int argc, wchar_t **argv)
{
    int status = RunCommand(std::vector<std::wstring>(argv, argv + argc));
    if (status == 2)
        WriteText(STD_ERROR_HANDLE, L"usage: DialogProbe dialog LAUNCHER ANSWER [--select CODE] [--timeout MS] | "
                                    L"wait LAUNCHER [MS] | show PROGRAM [drop] | time ROUNDS [--mark FOLDER] "
                                    L"PROGRAM... | list PATTERN | version\n");
    return status;
}
