#include "ProbeCommands.h"

#include "ConsoleText.h"
#include "DialogReading.h"
#include "JsonText.h"
#include "OwnedHandle.h"
#include "ProbeWindows.h"
#include "res/resource.h"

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
    OwnedModule library(LoadLibraryExW(path.c_str(), NULL, LOAD_LIBRARY_AS_DATAFILE));
    if (!library.IsValid())
        return 0;
    HMODULE module = library.Get();
    LanguageMatch match = {FindResourceW(module, MAKEINTRESOURCEW(IDD_SETUP_DIALOG), RT_DIALOG), 0};
    if (match.picked != NULL)
        EnumResourceLanguagesW(module, RT_DIALOG, MAKEINTRESOURCEW(IDD_SETUP_DIALOG), MatchDialogLanguage,
                               reinterpret_cast<LONG_PTR>(&match));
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

int ShowAndHold(const std::wstring &path, BOOL drop)
{
    std::wstring languages = L"\"uilanguage\":" + JsonNumber(GetUserDefaultUILanguage()) +
                             L",\"dialoglanguage\":" + JsonNumber(GetPickedDialogLanguage(path));
    // The pointer rests in the corner, so that no item or button shows hot.
    SetCursorPos(0, 0);
    StartedProgram process;
    if (!StartProgram(path, &process)) {
        WriteText(STD_OUTPUT_HANDLE, L"{\"found\":false,\"error\":\"nostart\"}\n");
        return 1;
    }
    WindowQuery query = {process.processId, NULL, true};
    HWND dialog = WaitForWindow(query, process.process.Get(), kStartTimeoutMs, kStartPollMs);
    int status = 1;
    if (dialog == NULL) {
        WriteText(STD_OUTPUT_HANDLE, L"{\"found\":false,\"error\":\"nowindow\"}\n");
    } else {
        WaitForInputIdle(process.process.Get(), 2000);
        // Read before the list drops down: while it is down, Wine reports the
        // item under the list's highlight as the selection.
        std::wstring report = L"{\"found\":true,\"pid\":" + JsonNumber(process.processId) + L"," + languages +
                              L"," + DescribeDialog(dialog);
        if (drop)
            DropListDown(dialog);
        // Give the last paint time to reach the screen.
        Sleep(500);
        WindowQuery shown = {process.processId, NULL, false};
        WriteText(STD_OUTPUT_HANDLE, report + L",\"bounds\":" + JsonRect(FindWindows(shown).bounds) + L"}\n");
        WaitForInputLine();
        if (drop)
            SendAcross(GetDlgItem(dialog, IDC_LANGUAGE_LIST), CB_SHOWDROPDOWN, FALSE, 0);
        status = CloseDialogAndWait(process.process.Get(), dialog) ? 0 : 1;
    }
    return status;
}
