// What a description file (DRVINFO.INI) holds as the launcher's profile read
// takes it: where its title stands, and whether its text is read in the code page.
#ifndef SETUPCHECK_DESCRIPTION_FILE_H
#define SETUPCHECK_DESCRIPTION_FILE_H

#include <windows.h>

#include <string>

// Where a description file holds its title, and the names near enough to
// [MODELINFO] and MODELTITLE that an author probably meant them (the profile
// read compares names case-blind and passes over every other spelling).
struct DescriptionKeys {
    unsigned sectionLine = 0;     // the line of [MODELINFO]; 0 when there is none
    unsigned titleLine = 0;       // the line of MODELTITLE= in that section; 0 when there is none
    std::wstring nearSection;     // without [MODELINFO]: a section named almost so ("MODEL INFO")
    unsigned nearSectionLine = 0;
    std::wstring nearKey;         // without MODELTITLE: a key named almost so ("MODEL_TITLE")
    unsigned nearKeyLine = 0;
};

// Where the title sits in a description file's text (decoded), line by line as
// the profile read takes it: section and key names case-blind and trimmed.
void GetDescriptionKeys(const std::wstring &text, DescriptionKeys *keys);

// Whether a description file's bytes are read through the system's ANSI code
// page with letters outside ASCII in them: no UTF-16 byte order mark, and a
// byte of 0x80 or more (UTF-8 without a mark among them).
BOOL IsTextInCodePage(const BYTE *bytes, size_t size);

#endif
