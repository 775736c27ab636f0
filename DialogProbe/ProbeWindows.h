// A program's top-level windows found from outside, messages sent to them
// across processes, and the programs the probe starts and closes itself.
#ifndef DIALOGPROBE_PROBE_WINDOWS_H
#define DIALOGPROBE_PROBE_WINDOWS_H

#include <windows.h>

#include <string>
#include <vector>

#include "OwnedHandle.h"

// How often a launcher started by someone else is looked for.
const DWORD kSearchPollMs = 20;
// How often a program this probe started is looked at: the benchmark's resolution.
const DWORD kStartPollMs = 1;
const DWORD kStartTimeoutMs = 30000;
const DWORD kDefaultTimeoutMs = 30000;

// Which top-level windows count: visible ones of one process (by id, or by
// the full path of its image), and only dialogs when asked.
struct WindowQuery {
    DWORD processId;        // 0: any process
    const WCHAR *imagePath; // NULL: any image
    bool dialogsOnly;
};

// The windows a query found, in Z order, and the union of their rectangles (a
// dropped-down list is a window of its own).
struct WindowsFound {
    const WindowQuery *query;
    std::vector<HWND> windows;
    RECT bounds;
};

// The full path of the process's image; empty when it cannot be opened.
std::wstring GetProcessImagePath(DWORD processId);

// The window's class name.
std::wstring GetClassText(HWND window);

// The visible top-level windows the query names, in Z order.
WindowsFound FindWindows(const WindowQuery &query);

// Polls until a window of the query is there: the first in Z order, or NULL
// when `process` (NULL: none to watch) exits first or the time runs out.
HWND WaitForWindow(const WindowQuery &query, HANDLE process, DWORD timeoutMs, DWORD pollMs);

// The window's text, read across processes.
std::wstring GetWindowTextAcross(HWND window);

// SendMessage across processes, bounded in time: CB_ERR when unanswered.
LRESULT SendAcross(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// How many messages went unanswered in time so far, which the reports count.
int CountUnansweredMessages(void);

// A program the probe started: its process, held until the probe is done with it.
struct StartedProgram {
    OwnedKernelHandle process;
    DWORD processId;
};

// Starts the program at `path` with no arguments.
BOOL StartProgram(const std::wstring &path, StartedProgram *program);

// Cancels the dialog as the user would and waits for the process to end;
// FALSE when it had to be terminated.
BOOL CloseDialogAndWait(HANDLE process, HWND dialog);

#endif
