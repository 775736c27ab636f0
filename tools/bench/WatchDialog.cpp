// Starts a dialog program and watches it from outside, the way a user sees it:
// how long until its first top-level window is visible, how much memory the
// process took, and (for screenshots) where the window is and what it says.
//
//   WatchDialog time ROUNDS [--mark FOLDER] PROGRAM...
//                                        one line per start, programs interleaved:
//                                        round, program index, microseconds to a
//                                        visible window, peak working set, class;
//                                        with --mark it looks up FOLDER\.mark-R-I-start
//                                        before each start and .mark-R-I-shown once
//                                        the window is visible, outside the timed
//                                        span, so that a medium that logs lookups
//                                        tells what each start read before its
//                                        dialog was visible
//   WatchDialog show PROGRAM [drop]      starts the program, optionally opens the
//                                        language list, prints what it shows (each
//                                        list item with its code, the selection) and
//                                        its screen rectangle, closes it on a line
//                                        from standard input
#include <windows.h>
#include <psapi.h>

#include <stdio.h>
#include <stdlib.h>

#include <string>

#include "TextCoding.h"
#include "resource.h"

struct WindowSearch {
    DWORD processId;
    HWND found;
    RECT bounds;
};

// Collects the visible top-level windows of one process: the first one found and
// the union of their rectangles (a dropped-down list is a window of its own).
BOOL CALLBACK CollectProcessWindow(HWND window, LPARAM lParam)
{
    WindowSearch *search = reinterpret_cast<WindowSearch *>(lParam);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner != search->processId || !IsWindowVisible(window))
        return TRUE;
    RECT rect;
    GetWindowRect(window, &rect);
    if (search->found == NULL) {
        search->found = window;
        search->bounds = rect;
    } else {
        UnionRect(&search->bounds, &search->bounds, &rect);
    }
    return TRUE;
}

HWND FindVisibleProcessWindow(DWORD processId, RECT *bounds)
{
    WindowSearch search = {processId, NULL, {0, 0, 0, 0}};
    EnumWindows(CollectProcessWindow, reinterpret_cast<LPARAM>(&search));
    if (bounds != NULL)
        *bounds = search.bounds;
    return search.found;
}

// Polls until the process shows a window; NULL when it exits or takes 30 s.
HWND WaitForVisibleWindow(HANDLE process, DWORD processId)
{
    for (int i = 0; i < 30000; ++i) {
        HWND window = FindVisibleProcessWindow(processId, NULL);
        if (window != NULL)
            return window;
        if (WaitForSingleObject(process, 0) == WAIT_OBJECT_0)
            return NULL;
        Sleep(1);
    }
    return NULL;
}

// Cancels the dialog as the user would and waits for the process to end;
// FALSE when it had to be terminated.
BOOL CloseDialogAndWait(HANDLE process, HWND dialog)
{
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    if (WaitForSingleObject(process, 10000) == WAIT_OBJECT_0)
        return TRUE;
    TerminateProcess(process, 1);
    WaitForSingleObject(process, 5000);
    return FALSE;
}

BOOL StartProgram(LPCWSTR path, PROCESS_INFORMATION *process)
{
    WCHAR commandLine[1024];
    wsprintfW(commandLine, L"\"%s\"", path);
    STARTUPINFOW startup;
    ZeroMemory(&startup, sizeof startup);
    startup.cb = sizeof startup;
    return CreateProcessW(path, commandLine, NULL, NULL, FALSE, 0, NULL, NULL, &startup, process);
}

double ElapsedMicroseconds(LARGE_INTEGER start, LARGE_INTEGER end, LARGE_INTEGER frequency)
{
    return (end.QuadPart - start.QuadPart) * 1e6 / frequency.QuadPart;
}

void WriteUtf8(LPCWSTR text)
{
    std::string bytes = Utf8FromWide(text);
    fputs(bytes.c_str(), stdout);
}

// Looks up FOLDER\.mark-ROUND-INDEX-WHAT; NULL folder marks nothing.
void MarkMoment(LPCWSTR folder, int round, int index, LPCWSTR what)
{
    if (folder == NULL)
        return;
    WCHAR path[1024];
    wsprintfW(path, L"%s\\.mark-%d-%d-%s", folder, round, index, what);
    GetFileAttributesW(path);
}

// One measured start: prints "round index microseconds peak class status".
void TimeOneStart(int round, int index, LPCWSTR path, LARGE_INTEGER frequency, LPCWSTR markFolder)
{
    PROCESS_INFORMATION process;
    LARGE_INTEGER start, shown;
    MarkMoment(markFolder, round, index, L"start");
    QueryPerformanceCounter(&start);
    if (!StartProgram(path, &process)) {
        printf("%d\t%d\t-1\t0\t-\tnostart\n", round, index);
        return;
    }
    HWND window = WaitForVisibleWindow(process.hProcess, process.dwProcessId);
    QueryPerformanceCounter(&shown);
    MarkMoment(markFolder, round, index, L"shown");
    if (window == NULL) {
        printf("%d\t%d\t-1\t0\t-\tnowindow\n", round, index);
    } else {
        // Let the first paint and the start-up work after showing finish before
        // the peak is read.
        WaitForInputIdle(process.hProcess, 2000);
        PROCESS_MEMORY_COUNTERS memory;
        ZeroMemory(&memory, sizeof memory);
        GetProcessMemoryInfo(process.hProcess, &memory, sizeof memory);
        WCHAR className[64];
        if (GetClassNameW(window, className, 64) == 0)
            lstrcpyW(className, L"?");
        BOOL closed = CloseDialogAndWait(process.hProcess, window);
        printf("%d\t%d\t%.0f\t%lu\t", round, index, ElapsedMicroseconds(start, shown, frequency),
               static_cast<unsigned long>(memory.PeakWorkingSetSize));
        WriteUtf8(className);
        printf("\t%s\n", closed ? "ok" : "killed");
    }
    fflush(stdout);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
}

int RunTimings(int rounds, int count, wchar_t **paths, LPCWSTR markFolder)
{
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    for (int round = 0; round < rounds; ++round)
        for (int index = 0; index < count; ++index)
            TimeOneStart(round, index, paths[index], frequency, markFolder);
    return 0;
}

struct LanguageMatch {
    HRSRC picked;
    WORD language;
};

BOOL CALLBACK MatchDialogLanguage(HMODULE module, LPCWSTR type, LPCWSTR name, WORD language, LONG_PTR lParam)
{
    LanguageMatch *match = reinterpret_cast<LanguageMatch *>(lParam);
    if (FindResourceExW(module, type, name, language) == match->picked)
        match->language = language;
    return TRUE;
}

// The resource language that the loader picks for the dialog template in this
// process, whose user interface language is the one the watched program gets.
WORD GetPickedDialogLanguage(LPCWSTR path)
{
    HMODULE module = LoadLibraryExW(path, NULL, LOAD_LIBRARY_AS_DATAFILE);
    if (module == NULL)
        return 0;
    LanguageMatch match = {FindResourceW(module, MAKEINTRESOURCEW(IDD_SETUP_DIALOG), MAKEINTRESOURCEW(5)), 0};
    if (match.picked != NULL)
        EnumResourceLanguagesW(module, MAKEINTRESOURCEW(5), MAKEINTRESOURCEW(IDD_SETUP_DIALOG),
                               MatchDialogLanguage, reinterpret_cast<LONG_PTR>(&match));
    FreeLibrary(module);
    return match.language;
}

void PrintControlText(const char *label, HWND window)
{
    WCHAR text[1024];
    text[0] = L'\0';
    if (window != NULL)
        GetWindowTextW(window, text, 1024);
    printf("%s\t", label);
    WriteUtf8(text);
    printf("\n");
}

// One line per list item, "item CODE TEXT", then "selection INDEX" (-1: none).
void PrintListItems(HWND list)
{
    LRESULT count = SendMessageW(list, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        WCHAR text[1024];
        text[0] = L'\0';
        if (SendMessageW(list, CB_GETLBTEXTLEN, i, 0) < 1024)
            SendMessageW(list, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
        printf("item\t%ld\t", static_cast<long>(SendMessageW(list, CB_GETITEMDATA, i, 0)));
        WriteUtf8(text);
        printf("\n");
    }
    printf("selection\t%ld\n", static_cast<long>(SendMessageW(list, CB_GETCURSEL, 0, 0)));
}

void WaitForInputLine()
{
    HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    char c = 0;
    DWORD read = 0;
    while (ReadFile(input, &c, 1, &read, NULL) && read == 1 && c != '\n') {
    }
}

int ShowAndHold(LPCWSTR path, BOOL drop)
{
    printf("uilanguage\t%u\n", static_cast<unsigned>(GetUserDefaultUILanguage()));
    printf("dialoglanguage\t%u\n", static_cast<unsigned>(GetPickedDialogLanguage(path)));
    // The pointer rests in the corner, so that no item or button shows hot.
    SetCursorPos(0, 0);
    PROCESS_INFORMATION process;
    if (!StartProgram(path, &process)) {
        printf("error\tnostart\n");
        return 1;
    }
    int status = 0;
    HWND dialog = WaitForVisibleWindow(process.hProcess, process.dwProcessId);
    if (dialog == NULL) {
        printf("error\tnowindow\n");
        status = 1;
    } else {
        WaitForInputIdle(process.hProcess, 2000);
        // Read before the list drops down: while it is down, Wine reports the
        // item under the list's highlight as the selection.
        PrintListItems(GetDlgItem(dialog, IDC_LANGUAGE_LIST));
        if (drop) {
            LRESULT selection = SendDlgItemMessageW(dialog, IDC_LANGUAGE_LIST, CB_GETCURSEL, 0, 0);
            SendDlgItemMessageW(dialog, IDC_LANGUAGE_LIST, CB_SHOWDROPDOWN, TRUE, 0);
            // Wine's dropped list moves its highlight toward the pointer outside
            // it once it has the mouse; Windows opens the list with the selected
            // item highlighted.
            Sleep(200);
            SendDlgItemMessageW(dialog, IDC_LANGUAGE_LIST, CB_SETCURSEL, selection, 0);
        }
        // Give the last paint time to reach the screen.
        Sleep(500);
        PrintControlText("caption", dialog);
        PrintControlText("prompt", GetDlgItem(dialog, IDC_LANGUAGE_PROMPT));
        PrintControlText("ok", GetDlgItem(dialog, IDOK));
        PrintControlText("cancel", GetDlgItem(dialog, IDCANCEL));
        printf("items\t%ld\n", static_cast<long>(SendDlgItemMessageW(dialog, IDC_LANGUAGE_LIST, CB_GETCOUNT, 0, 0)));
        printf("exstyle\t0x%08lx\n", static_cast<unsigned long>(GetWindowLongW(dialog, GWL_EXSTYLE)));
        RECT bounds;
        FindVisibleProcessWindow(process.dwProcessId, &bounds);
        printf("rect\t%ld\t%ld\t%ld\t%ld\n", bounds.left, bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top);
        printf("ready\n");
        fflush(stdout);
        WaitForInputLine();
        if (drop)
            SendDlgItemMessageW(dialog, IDC_LANGUAGE_LIST, CB_SHOWDROPDOWN, FALSE, 0);
        if (!CloseDialogAndWait(process.hProcess, dialog))
            status = 1;
    }
    fflush(stdout);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return status;
}

int wmain(int argc, wchar_t **argv)
{
    if (argc >= 6 && lstrcmpW(argv[1], L"time") == 0 && lstrcmpW(argv[3], L"--mark") == 0)
        return RunTimings(_wtoi(argv[2]), argc - 5, argv + 5, argv[4]);
    if (argc >= 4 && lstrcmpW(argv[1], L"time") == 0)
        return RunTimings(_wtoi(argv[2]), argc - 3, argv + 3, NULL);
    if (argc >= 3 && lstrcmpW(argv[1], L"show") == 0)
        return ShowAndHold(argv[2], argc >= 4 && lstrcmpW(argv[3], L"drop") == 0);
    fputs("usage: WatchDialog time ROUNDS [--mark FOLDER] PROGRAM... | show PROGRAM [drop]\n", stderr);
    return 2;
}
