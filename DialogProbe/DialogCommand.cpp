#include "ProbeCommands.h"

#include <tlhelp32.h>

#include "ConsoleText.h"
#include "DialogReading.h"
#include "JsonText.h"
#include "OwnedHandle.h"
#include "ProbeWindows.h"
#include "res/resource.h"

Answer ParseAnswer(const std::wstring &name)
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
    WindowQuery query = {processId, NULL, false};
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
    OwnedFile snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot.IsValid())
        return L"null";
    std::wstring out = L"[";
    PROCESSENTRY32W entry = {};
    entry.dwSize = sizeof(entry);
    for (BOOL more = Process32FirstW(snapshot.Get(), &entry); more; more = Process32NextW(snapshot.Get(), &entry)) {
        if (entry.th32ParentProcessID != parentId || entry.th32ProcessID == parentId)
            continue;
        AppendJsonValue(&out, L"{\"pid\":" + JsonNumber(entry.th32ProcessID) + L",\"exe\":" +
                               JsonString(entry.szExeFile) + L",\"path\":" +
                               JsonString(GetProcessImagePath(entry.th32ProcessID)) + L"}");
    }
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

int RunDialogAnswer(const std::wstring &launcherPath, Answer answer, int selectCode, DWORD timeoutMs)
{
    WindowQuery query = {0, launcherPath.c_str(), true};
    HWND dialog = WaitForWindow(query, NULL, timeoutMs, kSearchPollMs);
    if (dialog == NULL) {
        WriteText(STD_OUTPUT_HANDLE, L"{\"found\":false}\n");
        return 1;
    }
    DWORD processId = 0;
    GetWindowThreadProcessId(dialog, &processId);
    // Held from before the answer, so that the exit and the exit code can be read.
    OwnedKernelHandle process(OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId));
    std::wstring report = L"{\"found\":true,\"pid\":" + JsonNumber(processId) + L"," + DescribeDialog(dialog);
    if (selectCode != 0)
        report += L",\"selection_after_select\":" + JsonNumber(SelectItemLikeUser(dialog, selectCode));
    report += DeliverAnswer(dialog, answer);
    // What was read and done until the answer; the watch below may meet windows already gone.
    report += L",\"unanswered_messages\":" + JsonNumber(CountUnansweredMessages());
    report += WatchUntilExit(process.Get(), processId, dialog, timeoutMs);
    WriteText(STD_OUTPUT_HANDLE, report + L"}\n");
    return 0;
}

int WaitForDialog(const std::wstring &launcherPath, DWORD timeoutMs)
{
    WindowQuery query = {0, launcherPath.c_str(), true};
    return WaitForWindow(query, NULL, timeoutMs, kSearchPollMs) != NULL ? 0 : 1;
}
