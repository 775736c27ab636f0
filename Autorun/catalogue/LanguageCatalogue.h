// The fixed catalogue of the 27 languages a driver package can offer.
#ifndef AUTORUN_LANGUAGE_CATALOGUE_H
#define AUTORUN_LANGUAGE_CATALOGUE_H

#include <windows.h>

// A LanguageCode is also the id of the string resource holding the display name.
enum {
    LANGUAGE_CODE_FIRST = 151,
    LANGUAGE_CODE_ENGLISH = 156,
    LANGUAGE_CODE_LAST = 177,
    // Room for the longest folder name ("Lithuanian", "Portuguese") and its null.
    LANGUAGE_FOLDER_NAME_SIZE = 11
};

// Code of the language folder named exactly `name` (case counts); 156 for any other name.
int LanguageCodeFromFolderName(LPCWSTR name);

// Copies the folder name of `code` into `out`; "English" for any value outside
// 151..177, the -1 of "no selection" included.
void FolderNameFromLanguageCode(int code, WCHAR out[LANGUAGE_FOLDER_NAME_SIZE]);

// Code that the system language table gives a whole LANGID; 156 when it holds none.
WORD LanguageCodeFromLangId(LANGID langId);

// Code of the system default language (not the user's, not the UI language).
WORD LanguageCodeFromSystem(void);

#endif
