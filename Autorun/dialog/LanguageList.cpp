#include "dialog/LanguageList.h"

#include "catalogue/LanguageCatalogue.h"
#include "package/InstallerLaunch.h"
#include "package/LanguageDiscovery.h"
#include "package/ListingOutcome.h"
#include "package/PackagePaths.h"
#include "package/PlatformClass.h"
#include "res/resource.h"

void AddLanguageItem(HWND dialog, int control, HMODULE module, int code)
{
    WCHAR name[PATH_BUFFER_SIZE];
    // An id the resource language leaves without text loads as the empty text.
    name[0] = L'\0';
    LoadStringW(module, static_cast<UINT>(code), name, PATH_BUFFER_SIZE);
    LRESULT index = SendDlgItemMessageW(dialog, control, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
    if (index < 0)
        return;  // refused: the language is simply not offered
    SendDlgItemMessageW(dialog, control, CB_SETITEMDATA, static_cast<WPARAM>(index), static_cast<LPARAM>(code));
}

void SelectItemByData(HWND dialog, int control, int value)
{
    LRESULT count = SendDlgItemMessageW(dialog, control, CB_GETCOUNT, 0, 0);
    SendDlgItemMessageW(dialog, control, CB_SETCURSEL, 0, 0);
    for (LRESULT i = 0; i < count; i++) {
        LRESULT data = SendDlgItemMessageW(dialog, control, CB_GETITEMDATA, static_cast<WPARAM>(i), 0);
        if (static_cast<int>(data) == value) {
            SendDlgItemMessageW(dialog, control, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
            return;
        }
    }
}

int GetSelectedItemData(HWND dialog, int control)
{
    LRESULT index = SendDlgItemMessageW(dialog, control, CB_GETCURSEL, 0, 0);
    if (index < 0)
        return -1;
    return static_cast<int>(SendDlgItemMessageW(dialog, control, CB_GETITEMDATA, static_cast<WPARAM>(index), 0));
}

// What the listing hands to the dialog while the list is filled.
struct FillState {
    HWND dialog;
    ListingOutcome outcome;
};

static void CALLBACK AddListedLanguage(LPCWSTR folderName, int code, LPARAM param)
{
    FillState *state = reinterpret_cast<FillState *>(param);
    UpdateListingOutcome(folderName, code, &state->outcome);
    AddLanguageItem(state->dialog, IDC_LANGUAGE_LIST, GetModuleHandleW(NULL), code);
}

void FillLanguageList(HWND dialog)
{
    PlatformClass platformClass = GetPlatformClass();
    WCHAR root[PATH_BUFFER_SIZE];
    FillState state;
    state.dialog = dialog;
    InitListingOutcome(LanguageCodeFromSystem(), &state.outcome);
    GetModuleDirectory(root);

    EnumLanguageFolders(root, platformClass, AddListedLanguage, reinterpret_cast<LPARAM>(&state));
    SelectItemByData(dialog, IDC_LANGUAGE_LIST, state.outcome.preselection);

    // Only the caption folder's description file is read: on a disc or a
    // share every open costs a seek.
    if (state.outcome.captionFolder[0] != L'\0') {
        WCHAR title[PATH_BUFFER_SIZE];
        GetModelTitle(root, state.outcome.captionFolder, title);
        SetWindowTextW(dialog, title);
    }
}

void LaunchInstaller(HWND dialog)
{
    PlatformClass platformClass = GetPlatformClass();
    WCHAR root[PATH_BUFFER_SIZE];
    GetModuleDirectory(root);
    int code = GetSelectedItemData(dialog, IDC_LANGUAGE_LIST);

    WCHAR path[PATH_BUFFER_SIZE];
    if (FormatItemInstallerPath(root, code, platformClass, path))
        RunProgram(path);
}
