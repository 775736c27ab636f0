// The Setup Dialog: a modal language picker whose OK starts the chosen installer.
#ifndef AUTORUN_SETUP_DIALOG_H
#define AUTORUN_SETUP_DIALOG_H

#include <windows.h>

INT_PTR CALLBACK SetupDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Centres, fills the list (caption and preselection included), then sets the labels.
void OnInitDialog(HWND dialog);

// Moves `window` to the middle of its parent, or of the primary screen.
void CenterWindow(HWND window);

// Where a window of `size` starts when centred over `extent` pixels from `start`.
// Signed and truncating toward zero, so a window larger than the screen goes negative.
int CenteredOrigin(int start, int extent, int size);

// Loads string `id` of `module` (empty when missing) into `control`'s text.
void SetTextFromResource(HWND dialog, int control, HMODULE module, UINT id);

#endif
