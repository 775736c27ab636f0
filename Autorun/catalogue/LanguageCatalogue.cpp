#include "catalogue/LanguageCatalogue.h"

// Folder names in code order: index 0 is code 151.
static const WCHAR *const kFolderNames[] = {
    L"Arabic",    L"Catalan",   L"Czech",   L"Danish",  L"Dutch",      L"English",
    L"Finnish",   L"French",    L"German",  L"Greek",   L"Hungarian",  L"Italian",
    L"Japanese",  L"Korean",    L"Lithuanian", L"Norwegian", L"Polish", L"Portuguese",
    L"Romanian",  L"Russian",   L"S_Chinese", L"Slovakian", L"Spanish", L"Swedish",
    L"T_Chinese", L"Thai",      L"Turkish",
};

struct SystemLanguage {
    LANGID langId;
    WORD code;
};

// Whole identifiers only: English ones are absent on purpose, they fall back to 156.
static const SystemLanguage kSystemLanguages[] = {
    {0x0401, 151},                                                  // Arabic (Saudi Arabia)
    {0x0403, 152},                                                  // Catalan
    {0x0405, 153},                                                  // Czech
    {0x0406, 154},                                                  // Danish
    {0x0413, 155}, {0x0813, 155},                                   // Dutch
    {0x040B, 157},                                                  // Finnish
    {0x040C, 158}, {0x080C, 158}, {0x0C0C, 158},
    {0x100C, 158}, {0x140C, 158}, {0x180C, 158},                    // French 1..6
    {0x0407, 159}, {0x0807, 159}, {0x0C07, 159},
    {0x1007, 159}, {0x1407, 159},                                   // German 1..5
    {0x0408, 160},                                                  // Greek
    {0x040E, 161},                                                  // Hungarian
    {0x0410, 162}, {0x0810, 162},                                   // Italian
    {0x0411, 163},                                                  // Japanese
    {0x0412, 164}, {0x0812, 164},                                   // Korean
    {0x0427, 165},                                                  // Lithuanian
    {0x0414, 166}, {0x0814, 166},                                   // Norwegian
    {0x0415, 167},                                                  // Polish
    {0x0416, 168}, {0x0816, 168},                                   // Portuguese
    {0x0418, 169},                                                  // Romanian
    {0x0419, 170},                                                  // Russian
    {0x0804, 171}, {0x0C04, 171},                                   // Chinese: PRC, Hong Kong
    {0x041B, 172},                                                  // Slovak
    {0x040A, 173}, {0x080A, 173}, {0x0C0A, 173}, {0x100A, 173}, {0x140A, 173},
    {0x180A, 173}, {0x1C0A, 173}, {0x200A, 173}, {0x240A, 173}, {0x280A, 173},
    {0x2C0A, 173}, {0x300A, 173}, {0x340A, 173}, {0x380A, 173}, {0x3C0A, 173},
    {0x400A, 173}, {0x440A, 173}, {0x480A, 173}, {0x4C0A, 173}, {0x500A, 173}, // Spanish 1..20
    {0x041D, 174}, {0x081D, 174},                                   // Swedish
    {0x0404, 175},                                                  // Chinese (Taiwan)
    {0x041E, 176},                                                  // Thai
    {0x041F, 177},                                                  // Turkish
};

int LanguageCodeFromFolderName(LPCWSTR name)
{
    for (int i = 0; i < LANGUAGE_CODE_LAST - LANGUAGE_CODE_FIRST + 1; i++) {
        if (lstrcmpW(name, kFolderNames[i]) == 0)
            return LANGUAGE_CODE_FIRST + i;
    }
    return LANGUAGE_CODE_ENGLISH;
}

void FolderNameFromLanguageCode(int code, WCHAR out[LANGUAGE_FOLDER_NAME_SIZE])
{
    if (code < LANGUAGE_CODE_FIRST || code > LANGUAGE_CODE_LAST)
        code = LANGUAGE_CODE_ENGLISH;
    lstrcpynW(out, kFolderNames[code - LANGUAGE_CODE_FIRST], LANGUAGE_FOLDER_NAME_SIZE);
}

WORD LanguageCodeFromLangId(LANGID langId)
{
    for (const SystemLanguage &entry : kSystemLanguages) {
        if (entry.langId == langId)
            return entry.code;
    }
    return LANGUAGE_CODE_ENGLISH;
}

WORD LanguageCodeFromSystem(void)
{
    return LanguageCodeFromLangId(GetSystemDefaultLangID());
}
