/*
 * Turns the facts gathered about a package, together with the findings, into two reports, one in
 * JSON and one in plain text. GetDisplayNames has to run first, since both formatters take the
 * language names it fills in. The predictions replay the dialog's listing over a platform's items
 * to learn which caption and which language it would end up with; both formatters call the same
 * predictions, so the two reports agree. Small helpers turn states into words and facts into
 * fragments, which the formatters join into one text. Nothing is kept between calls.
 */
#include "Report.h"

#include <algorithm>

#include "InstallerFile.h"
#include "MediumOrder.h"
#include "TextCoding.h"
#include "WindowsReading.h"
#include "catalogue/LanguageCatalogue.h"
#include "package/ListingOutcome.h"
#include "package/PackagePaths.h"

// ---------------------------------------------------------------- display names

// String `id` of `module` in exactly `language`, or the empty text.
static std::wstring LoadStringInLanguage(HMODULE module, UINT id, WORD language)
{
    // Strings live in blocks of 16; each entry is a length and that many characters.
    HRSRC block = FindResourceExW(module, RT_STRING, MAKEINTRESOURCEW(id / 16 + 1), language);
    // A missing block gives the empty text, as a cut-off one does further down, so the caller
    // cannot tell a missing string from an empty one.
    if (block == NULL)
        return L"";
    HGLOBAL loaded = LoadResource(module, block);
    const WCHAR *data = loaded ? static_cast<const WCHAR *>(LockResource(loaded)) : NULL;
    // SizeofResource counts bytes, while the walk below counts characters of two bytes, hence the
    // division.
    DWORD size = SizeofResource(module, block) / sizeof(WCHAR);
    if (data == NULL)
        return L"";
    DWORD at = 0;
    // Id 156 is in block 156 / 16 + 1 = 10 at position 156 % 16 = 12, so twelve entries are
    // stepped over before its own.
    for (UINT i = 0; i < id % 16; i++) {
        if (at >= size)
            return L"";
        // An entry is its length and then its text: length 5 moves on by 6, and an unused id, with
        // length 0, still moves on by 1.
        at += 1 + data[at];
    }
    // The first test keeps data[at] inside the block for the second one, which makes sure that the
    // whole text lies inside it too. Their order matters.
    if (at >= size || at + 1 + data[at] > size)
        return L"";
    // The stored text has no closing null, so its length must be passed along.
    return std::wstring(data + at + 1, data[at]);
}

void GetDisplayNames(LPCWSTR launcherPath, DisplayNames *names)
{
    // Set even when loading fails below, so `loaded` must be checked before the path is taken as
    // the source of the names.
    names->launcher = launcherPath;
    // As data only: nothing of the file runs.
    HMODULE module = LoadLibraryExW(launcherPath, NULL, LOAD_LIBRARY_AS_DATAFILE);
    // A file that loads but lacks the English block with the first language code counts as not
    // loaded. Only that first block is tested; the codes run on into later blocks, where a missing
    // string simply comes out empty.
    names->loaded = module != NULL && FindResourceExW(module, RT_STRING,
                                                      MAKEINTRESOURCEW(LANGUAGE_CODE_FIRST / 16 + 1),
                                                      MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US)) != NULL;
    for (int i = 0; i < CATALOGUE_SIZE; i++) {
        int code = LANGUAGE_CODE_FIRST + i;
        if (names->loaded) {
            names->english[i] = LoadStringInLanguage(module, code, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US));
            WCHAR shown[PATH_BUFFER_SIZE];
            // LoadStringW may find nothing; the buffer then has to hold the empty text already, or
            // the copy below would read uninitialised characters.
            shown[0] = L'\0';
            LoadStringW(module, code, shown, PATH_BUFFER_SIZE);
            names->shown[i] = shown;
        } else {
            // Without a launcher both sets get the folder name, so the code that sorts or prints
            // names needs no second path.
            WCHAR folderName[LANGUAGE_FOLDER_NAME_SIZE];
            FolderNameFromLanguageCode(code, folderName);
            names->english[i] = folderName;
            names->shown[i] = folderName;
        }
    }
    // Tests the module and not `loaded`, since a file without the English block was loaded all the
    // same. The names were copied into strings before this, so none of them points into the
    // module.
    if (module != NULL)
        FreeLibrary(module);
}

// ---------------------------------------------------------------- predictions

// The dialog's outcome of listing the items of `platform` in the order of
// `order` (indices into its items).
static void GetListingOutcome(const PlatformFacts &platform, const std::vector<size_t> &order, int systemCode,
                              ListingOutcome *outcome)
{
    // The outcome is built up item by item, so the same items in another order can end with
    // another caption. This is why the callers pass an order and do not sort the items themselves.
    InitListingOutcome(outcome, systemCode);
    for (size_t i = 0; i < order.size(); i++)
        UpdateListingOutcome(outcome, platform.items[order[i]].folder.c_str(), platform.items[order[i]].code);
}

// The order in which the items already stand: 0, 1, 2 and so on. The medium predictions use
// ListingOrderOnMedium in its place.
static std::vector<size_t> ListingOrder(const PlatformFacts &platform)
{
    std::vector<size_t> order;
    for (size_t i = 0; i < platform.items.size(); i++)
        order.push_back(i);
    return order;
}

// The index of the item in `folder`, or -1.
static int FindItemOfFolder(const PlatformFacts &platform, LPCWSTR folder)
{
    // The comparison is exact, case included, so the name must be spelled as in the items. With
    // equal names the first one is taken.
    for (size_t i = 0; i < platform.items.size(); i++) {
        if (platform.items[i].folder == folder)
            return static_cast<int>(i);
    }
    return -1;
}

int PreselectedCode(const PlatformFacts &platform, int systemCode, const DisplayNames &names)
{
    // Callers have to handle -1 before they use the result as a language code. The test also
    // protects the read of the first item at the end.
    if (platform.items.empty())
        return -1;
    ListingOutcome outcome;
    GetListingOutcome(platform, ListingOrder(platform), systemCode, &outcome);
    // The outcome may name a language that no item offers, so its choice counts only when an item
    // has that very code.
    for (size_t i = 0; i < platform.items.size(); i++) {
        if (platform.items[i].code == outcome.preselection)
            return outcome.preselection;
    }
    // No item has it: the first item in the list's order, which the list
    // control sorts by its texts as the user's locale compares them.
    size_t first = 0;
    // Looks for the smallest name in one pass instead of sorting. Only a strictly smaller name
    // replaces the current one, so the earlier item wins a tie.
    for (size_t i = 1; i < platform.items.size(); i++) {
        // The arrays start at the first language code, so code 156 is at index 5 when the first is
        // 151. Item codes must lie within the catalogue.
        const std::wstring &a = names.shown[platform.items[i].code - LANGUAGE_CODE_FIRST];
        const std::wstring &b = names.shown[platform.items[first].code - LANGUAGE_CODE_FIRST];
        // The length -1 means that the texts end at their null. A failed comparison returns 0,
        // which is not CSTR_LESS_THAN, so the current item stays.
        if (CompareStringW(GetUserDefaultLCID(), NORM_IGNORECASE, a.c_str(), -1, b.c_str(), -1) == CSTR_LESS_THAN)
            first = i;
    }
    return platform.items[first].code;
}

BOOL PredictCaption(const PlatformFacts &platform, std::wstring *caption)
{
    caption->clear();
    ListingOutcome outcome;
    // Some system language has to be passed, but only the caption folder is read from this
    // outcome; its preselection is not used.
    GetListingOutcome(platform, ListingOrder(platform), LANGUAGE_CODE_ENGLISH, &outcome);
    int item = FindItemOfFolder(platform, outcome.captionFolder);
    if (item < 0)
        return FALSE;
    *caption = platform.items[static_cast<size_t>(item)].title;
    return TRUE;
}

BOOL PredictCaptionHere(const PlatformFacts &platform, std::wstring *caption)
{
    caption->clear();
    // Nothing is replayed here: the folder that this system listed last was recorded with the
    // facts, and its title comes from `titleHere`, not from `title`.
    int item = FindItemOfFolder(platform, platform.lastListedHere.c_str());
    if (item < 0)
        return FALSE;
    *caption = platform.items[static_cast<size_t>(item)].titleHere;
    return TRUE;
}

BOOL PredictMediumCaption(const PlatformFacts &platform, MediumOrder order, std::wstring *caption, std::wstring *folder)
{
    // Both results are cleared first, so after FALSE they are empty and hold nothing from an
    // earlier call.
    caption->clear();
    folder->clear();
    // The names keep the positions of the items, because the order that comes back is used as
    // indices into the items.
    std::vector<std::wstring> names;
    for (size_t i = 0; i < platform.items.size(); i++)
        names.push_back(platform.items[i].folder);
    ListingOutcome outcome;
    GetListingOutcome(platform, ListingOrderOnMedium(names, order), LANGUAGE_CODE_ENGLISH, &outcome);
    int item = FindItemOfFolder(platform, outcome.captionFolder);
    if (item < 0)
        return FALSE;
    *caption = platform.items[static_cast<size_t>(item)].title;
    *folder = outcome.captionFolder;
    return TRUE;
}

// ---------------------------------------------------------------- shared pieces

static const char *InstallerStateName(int state)
{
    // The words returned here go into both reports, so a changed word changes the JSON as well. A
    // value without a case of its own reads as "unreadable".
    switch (state) {
    case INSTALLER_STARTS:
        return "starts";
    case INSTALLER_MISSING:
        return "missing";
    case INSTALLER_FOLDER:
        return "folder";
    case INSTALLER_EMPTY:
        return "empty";
    case INSTALLER_NOT_A_PROGRAM:
        return "not-a-program";
    case INSTALLER_WRONG_MACHINE:
        return "wrong-machine";
    }
    return "unreadable";
}

// The item's state as the launcher meets it: a path too long to start comes first.
static const char *ItemStateName(const ItemFacts &item)
{
    // MAX_PATH is 260 and counts the closing null: a path of 259 characters still fits, one of 260
    // is too long. The length is tested first, so it hides whatever state the file itself has.
    return item.installer.size() >= MAX_PATH ? "path-too-long" : InstallerStateName(item.installerState);
}

static const char *PlatformStateName(int state)
{
    // TextPlatform puts some of these words into a sentence, "the folder is missing", so they must
    // read well there too.
    switch (state) {
    case PLATFORM_FOLDER_LISTED:
        return "listed";
    case PLATFORM_FOLDER_MISSING:
        return "missing";
    case PLATFORM_FOLDER_IS_FILE:
        return "file";
    case PLATFORM_FOLDER_UNREADABLE:
        return "unreadable";
    }
    return "listing-failed";
}

static const char *SignatureStateName(int state)
{
    switch (state) {
    case SIGNATURE_NONE:
        return "none";
    case SIGNATURE_SIGNED:
        return "signed";
    case SIGNATURE_BROKEN:
        return "broken";
    }
    return "unreadable";
}

static const char *AutoPlayProgramStateName(int state)
{
    switch (state) {
    case AUTOPLAY_PROGRAM_NONE:
        return "none";
    case AUTOPLAY_PROGRAM_MISSING:
        return "missing";
    case AUTOPLAY_PROGRAM_LAUNCHER:
        return "launcher";
    }
    return "other";
}

// The code must lie within the catalogue, as nothing is checked here. The -1 of PreselectedCode
// must never get this far, so the callers rule out an empty list first or write null.
static const std::wstring &EnglishName(const DisplayNames &names, int code)
{
    return names.english[code - LANGUAGE_CODE_FIRST];
}

// ---------------------------------------------------------------- JSON

static std::wstring JsonNumber(long value)
{
    return std::to_wstring(value);
}

// An empty folder or file becomes null, so a reader can tell "does not apply" from a name. The
// line is written as it is, 0 included.
static std::wstring JsonPlace(const std::wstring &folder, const std::wstring &file, unsigned line)
{
    return L"{\"folder\": " + (folder.empty() ? L"null" : JsonString(folder)) + L", \"file\": " +
           (file.empty() ? L"null" : JsonString(file)) + L", \"line\": " + JsonNumber(line) + L"}";
}

// Unlike the launcher's fields, an empty title or description stays a string here and does not
// become null; `description_exists` tells a missing description from an empty one.
static std::wstring JsonItem(const ItemFacts &item, const DisplayNames &names)
{
    return L"{\"folder\": " + JsonString(item.folder) + L", \"code\": " + JsonNumber(item.code) +
           L", \"name\": " + JsonString(EnglishName(names, item.code)) + L", \"installer\": " +
           JsonString(item.installer) + L", \"starts\": " + (ItemStarts(item) ? L"true" : L"false") +
           L", \"installer_state\": " + JsonString(WideFromAscii(ItemStateName(item))) +
           L", \"title\": " + JsonString(item.title) + L", \"title_this_system\": " + JsonString(item.titleHere) +
           L", \"description\": " + JsonString(item.description) +
           L", \"description_exists\": " + (item.descriptionExists ? L"true" : L"false") + L"}";
}

static std::wstring JsonPlatform(const PlatformFacts &platform, bool asWritten, const DisplayNames &names)
{
    std::wstring out = L"    {\"class\": " + JsonNumber(platform.platformClass) + L", \"folder\": " +
                       JsonString(platform.folder) + L", \"windows\": " +
                       JsonString(WindowsOfPlatformClass(platform.platformClass)) + L", \"state\": " +
                       JsonString(WideFromAscii(PlatformStateName(platform.state))) + L",\n     \"items\": [";
    // The separator goes before each item but the first, so no comma is left at the end. An empty
    // list closes on the same line.
    for (size_t i = 0; i < platform.items.size(); i++)
        out += (i ? L",\n       " : L"\n       ") + JsonItem(platform.items[i], names);
    out += platform.items.empty() ? L"]" : L"\n     ]";
    std::wstring caption;
    // Kept for use further down as well: `as_written` repeats this caption, but only when the
    // medium is known to list in the order written, and is null otherwise.
    bool listed = PredictCaption(platform, &caption) != FALSE;
    out += L",\n     \"caption\": " + (listed ? JsonString(caption) : L"null");
    // `folder` is there only because the call needs it; both calls overwrite it and it is not
    // written out. In each conditional the call fills the caption before JsonString reads it.
    std::wstring ntfs, disc, folder, here;
    out += L",\n     \"captions\": {\"ntfs\": " +
           (PredictMediumCaption(platform, MEDIUM_ORDER_NTFS, &ntfs, &folder) ? JsonString(ntfs) : L"null") +
           L", \"iso9660\": " +
           (PredictMediumCaption(platform, MEDIUM_ORDER_DISC, &disc, &folder) ? JsonString(disc) : L"null") +
           L", \"as_written\": " + (asWritten && listed ? JsonString(caption) : L"null") + L", \"this_system\": " +
           (PredictCaptionHere(platform, &here) ? JsonString(here) : L"null") + L"}";
    // One entry per catalogue language as the system language; every language
    // the system table does not hold behaves as English (156).
    out += L",\n     \"preselection\": [";
    for (int code = LANGUAGE_CODE_FIRST; code <= LANGUAGE_CODE_LAST; code++) {
        // With an empty list each entry still appears, with "selects" null, so the array has the
        // same length for every platform.
        int selected = PreselectedCode(platform, code, names);
        out += (code == LANGUAGE_CODE_FIRST ? L"" : L", ");
        out += L"{\"system\": " + JsonNumber(code) + L", \"selects\": " +
               (selected < 0 ? L"null" : JsonNumber(selected)) + L"}";
    }
    return out + L"]}";
}

static std::wstring JsonTextOrNull(const std::wstring &text)
{
    return text.empty() ? L"null" : JsonString(text);
}

// The path is put together from the root and is not one of the launcher's own facts. Empty texts
// become null, but the signature is always a word, so an unsigned file reads "none".
std::wstring JsonLauncherIdentity(const PackageFacts &facts)
{
    if (!facts.launcherExists)
        return L"null";
    const ProgramIdentity &launcher = facts.launcher;
    return L"{\"path\": " + JsonString(facts.root + L"\\Setup.exe") + L", \"product\": " +
           JsonTextOrNull(launcher.product) + L", \"description\": " + JsonTextOrNull(launcher.description) +
           L", \"company\": " + JsonTextOrNull(launcher.company) + L", \"version\": " +
           JsonTextOrNull(launcher.version) + L", \"signature\": " +
           JsonString(WideFromAscii(SignatureStateName(launcher.signature))) + L", \"signer\": " +
           JsonTextOrNull(launcher.signer) + L"}";
}

// An empty file name stands for a package without autorun.inf and turns the whole object into
// null. `icon_resolves` has three values: null without an icon, otherwise true or false.
static std::wstring JsonAutoPlay(const AutoPlayFacts &autoPlay)
{
    if (autoPlay.file.empty())
        return L"null";
    return L"{\"file\": " + JsonString(autoPlay.file) + L", \"open\": " + JsonTextOrNull(autoPlay.open) +
           L", \"program\": " + JsonTextOrNull(autoPlay.program) + L", \"program_state\": " +
           JsonString(WideFromAscii(AutoPlayProgramStateName(autoPlay.programState))) + L", \"icon\": " +
           JsonTextOrNull(autoPlay.icon) + L", \"icon_resolves\": " +
           (autoPlay.icon.empty() ? L"null" : autoPlay.iconResolves ? L"true" : L"false") + L", \"label\": " +
           JsonTextOrNull(autoPlay.label) + L"}";
}

std::wstring FormatJsonReport(const PackageFacts &facts, const std::vector<Finding> &findings,
                              const DisplayNames &names)
{
    // The severity is used directly as the index, so the three severities must be 0, 1 and 2. A
    // new severity needs a larger array here and in FormatTextReport.
    int counts[3] = {0, 0, 0};
    for (size_t i = 0; i < findings.size(); i++)
        counts[findings[i].severity]++;
    // "launcher" is the file the language names were read from, "setup_exe" the one in the
    // package's root. They are separate facts, and either can be null without the other.
    std::wstring out = L"{\n  \"root\": " + JsonString(facts.root) + L",\n  \"launcher\": " +
                       (names.loaded ? JsonString(names.launcher) : L"null") + L",\n  \"setup_exe\": " +
                       JsonLauncherIdentity(facts) + L",\n  \"autorun\": " + JsonAutoPlay(facts.autoPlay) +
                       L",\n  \"system\": {\"class\": " +
                       JsonNumber(facts.systemClass) + L", \"language\": " + JsonNumber(facts.systemCode) +
                       L"},\n  \"platforms\": [\n";
    out += JsonPlatform(facts.platforms[0], facts.listedAsWritten, names) + L",\n" +
           JsonPlatform(facts.platforms[1], facts.listedAsWritten, names) + L"\n  ],\n";
    out += L"  \"findings\": [";
    for (size_t i = 0; i < findings.size(); i++) {
        const Finding &f = findings[i];
        out += (i ? L",\n    " : L"\n    ");
        // A class of 0 means that the finding is not about one platform, and is written as null.
        out += L"{\"id\": " + JsonString(WideFromAscii(f.id)) + L", \"severity\": " + JsonString(WideFromAscii(SeverityName(f.severity))) +
               L", \"class\": " + (f.platformClass ? JsonNumber(f.platformClass) : L"null") + L", \"folder\": " +
               (f.folder.empty() ? L"null" : JsonString(f.folder)) + L", \"file\": " +
               (f.file.empty() ? L"null" : JsonString(f.file)) + L", \"line\": " + JsonNumber(f.line);
        // A cause met in several places: each of them, the first one included.
        if (!f.morePlaces.empty()) {
            // "places" is left out altogether when there is a single place; folder, file and line
            // above then say it all.
            out += L", \"places\": [" + JsonPlace(f.folder, f.file, f.line);
            for (size_t p = 0; p < f.morePlaces.size(); p++)
                out += L", " + JsonPlace(f.morePlaces[p].folder, f.morePlaces[p].file, f.morePlaces[p].line);
            out += L"]";
        }
        out += L", \"message\": " + JsonString(f.message) + L"}";
    }
    out += findings.empty() ? L"],\n" : L"\n  ],\n";
    out += L"  \"errors\": " + JsonNumber(counts[FINDING_ERROR]) + L", \"warnings\": " +
           JsonNumber(counts[FINDING_WARNING]) + L", \"notes\": " + JsonNumber(counts[FINDING_NOTE]) + L"\n}\n";
    return out;
}

// ---------------------------------------------------------------- text

static std::wstring Padded(const std::wstring &text, size_t width)
{
    // A text that fills its column still gets one blank, so it cannot run into the next one. With
    // width 8, "note" gets four blanks and "warning" one.
    return text.size() >= width ? text + L" " : text + std::wstring(width - text.size(), L' ');
}


// "German systems: German; every other system: English."
static std::wstring TextPreselection(const PlatformFacts &platform, const DisplayNames &names)
{
    std::wstring own, otherwise;
    // 0 is not a catalogue code, so this answer is used for systems whose own language the package
    // does not offer.
    int fallback = PreselectedCode(platform, 0, names);
    for (int code = LANGUAGE_CODE_FIRST; code <= LANGUAGE_CODE_LAST; code++) {
        int selected = PreselectedCode(platform, code, names);
        // A language is named only if its own systems get it and other systems do not. With German
        // and English items and English as the fallback, only German is collected.
        if (selected == code && code != fallback)
            own += (own.empty() ? L"" : L", ") + EnglishName(names, code);
    }
    // Needs at least one item, otherwise `fallback` is -1 and no valid code. TextPlatform returns
    // before this for an empty list.
    std::wstring fallbackName = EnglishName(names, fallback);
    bool english = false;
    for (size_t i = 0; i < platform.items.size(); i++)
        english = english || platform.items[i].code == LANGUAGE_CODE_ENGLISH;
    // Without an English item the choice can depend on how the shown names sort, and those change
    // with the user-interface language, so the text says so.
    if (!english)
        fallbackName += names.loaded ? L" (the first item in the list's order under this user-interface language)"
                                     : L" (the first item in the list's order; no Setup.exe beside the checker to "
                                       L"read the names from)";
    if (own.empty())
        return L"every system: " + fallbackName;
    return own + L" systems: their own language; every other system: " + fallbackName;
}

// The caption on each kind of medium; one line when every title is the same.
static std::wstring TextMediumCaptions(const PlatformFacts &platform)
{
    // Each title once, with the folders that have it, in listing order.
    std::vector<std::wstring> titles, folders;
    for (size_t i = 0; i < platform.items.size(); i++) {
        const ItemFacts &item = platform.items[i];
        size_t at = 0;
        // A plain search for the same title. Folders x, y and z with titles A, B and A give the
        // titles A and B, and beside them the folders "x, z" and "y".
        while (at < titles.size() && titles[at] != item.title)
            at++;
        if (at == titles.size()) {
            titles.push_back(item.title);
            folders.push_back(item.folder);
        } else {
            folders[at] += L", " + item.folder;
        }
    }
    // With one title it does not matter which folder is listed last, so the three media need no
    // lines of their own.
    if (titles.size() == 1)
        return L"  caption on every medium: the same, as every folder has this title\n";
    std::wstring ntfs, ntfsFolder, disc, discFolder;
    // The results are not tested, because TextPlatform calls this only when there is at least one
    // item.
    PredictMediumCaption(platform, MEDIUM_ORDER_NTFS, &ntfs, &ntfsFolder);
    PredictMediumCaption(platform, MEDIUM_ORDER_DISC, &disc, &discFolder);
    std::wstring out = L"  caption on NTFS: \"" + ntfs + L"\" (the title of " + ntfsFolder +
                       L", last by name, case-blind)\n";
    out += L"  caption on a Joliet or ISO 9660 disc: \"" + disc + L"\" (the title of " + discFolder +
           L", last by the names' code units, case counts)\n";
    out += L"  caption on FAT or UDF: the title of the folder written last, ";
    for (size_t i = 0; i < titles.size(); i++) {
        // Three titles are joined as "A, B or C": nothing before the first, " or " before the
        // last, a comma before those between.
        out += (i == 0 ? L"" : i + 1 == titles.size() ? L" or " : L", ");
        out += L"\"" + titles[i] + L"\" (" + folders[i] + L")";
    }
    return out + L"\n";
}

static std::wstring TextPlatform(const PackageFacts &facts, const PlatformFacts &platform, const DisplayNames &names)
{
    std::wstring out = platform.folder + L", for " + WindowsOfPlatformClass(platform.platformClass) + L"\n";
    // Any other state goes on to the items that were read, even when the listing did not finish.
    if (platform.state == PLATFORM_FOLDER_MISSING || platform.state == PLATFORM_FOLDER_IS_FILE ||
        platform.state == PLATFORM_FOLDER_UNREADABLE) {
        return out + L"  nothing offered (the folder is " + WideFromAscii(PlatformStateName(platform.state)) +
               L"); the caption keeps the template's text\n";
    }
    // Everything below relies on this return: the last item is read directly, and the preselection
    // is looked up as a language code.
    if (platform.items.empty())
        return out + L"  nothing offered (no language folder); the caption keeps the template's text\n";
    // The cells first, so that each column is as wide as its longest cell.
    std::vector<std::vector<std::wstring> > rows(1);
    rows[0] = {L"#", L"folder", L"code", L"language", L"OK starts", L"title"};
    for (size_t i = 0; i < platform.items.size(); i++) {
        const ItemFacts &item = platform.items[i];
        std::wstring starts = RelativePath(facts, item.installer) +
                              (ItemStarts(item) ? L"" : L" (" + WideFromAscii(ItemStateName(item)) + L")");
        // A blank at either end would not show: such a name is shown quoted.
        bool blankEnd = !item.folder.empty() && (item.folder[0] == L' ' || item.folder.back() == L' ');
        rows.push_back({std::to_wstring(i + 1), blankEnd ? L"\"" + item.folder + L"\"" : item.folder,
                        std::to_wstring(item.code),
                        EnglishName(names, item.code), starts,
                        item.title.empty() ? L"(none)" : L"\"" + item.title + L"\""});
    }
    std::vector<size_t> widths(rows[0].size(), 0);
    for (size_t r = 0; r < rows.size(); r++) {
        // The last column is left out, here and when printing, so no line ends in padding. The two
        // extra characters are the gap: if "language" is the longest cell, its column is 10 wide.
        // The heading row counts too.
        for (size_t column = 0; column + 1 < rows[r].size(); column++)
            widths[column] = std::max(widths[column], rows[r][column].size() + 2);
    }
    for (size_t r = 0; r < rows.size(); r++) {
        out += L"  ";
        for (size_t column = 0; column + 1 < rows[r].size(); column++)
            out += Padded(rows[r][column], widths[column]);
        out += rows[r].back() + L"\n";
    }
    std::wstring caption;
    PredictCaption(platform, &caption);
    // PredictCaption goes through the items as they stand, so the folder named beside the caption
    // is the last one in the list.
    out += L"  caption: \"" + caption + L"\" (the title of " + platform.items.back().folder + L", listed last" +
           (facts.listedAsWritten ? L"; exact on this medium, which lists in the order written)\n" : L")\n");
    std::wstring here;
    // The line appears only if this system's caption differs. The call must come first in the
    // condition, as it fills `here` for the comparison.
    if (PredictCaptionHere(platform, &here) && here != caption)
        out += L"  caption on this system: \"" + here + L"\" (the title of " + platform.lastListedHere +
               L", as this system lists and reads it; Windows shows the caption above)\n";
    out += TextMediumCaptions(platform);
    out += L"  preselected: " + TextPreselection(platform, names) + L"\n";
    return out;
}

// Who the launcher says it is and who signed it, as the elevation prompt and
// Explorer show it.
static std::wstring TextLauncherIdentity(const PackageFacts &facts)
{
    if (!facts.launcherExists)
        return L"Launcher: none (no Setup.exe in the root)\n";
    const ProgramIdentity &launcher = facts.launcher;
    std::wstring out = L"Launcher: Setup.exe";
    // Without a version block a single remark replaces the three fields; with one, each empty
    // field is marked on its own. The signature follows in both cases.
    if (!launcher.hasVersionBlock) {
        out += L", no version block";
    } else {
        out += L", product " + (launcher.product.empty() ? L"(none)" : L"\"" + launcher.product + L"\"");
        out += L", version " + (launcher.version.empty() ? L"(none)" : launcher.version);
        out += L", company " + (launcher.company.empty() ? L"(none)" : L"\"" + launcher.company + L"\"");
    }
    if (launcher.signature == SIGNATURE_SIGNED)
        out += L"; signed by " + launcher.signer;
    else if (launcher.signature == SIGNATURE_BROKEN)
        out += L"; signed by " + launcher.signer + L", but changed since: the signature no longer matches";
    else if (launcher.signature == SIGNATURE_UNREADABLE)
        out += L"; a signature that cannot be read";
    else
        out += L"; not signed";
    return out + L"\n";
}

static std::wstring TextAutoPlay(const AutoPlayFacts &autoPlay)
{
    if (autoPlay.file.empty())
        return L"AutoPlay: no autorun.inf\n";
    std::wstring out = L"AutoPlay: " + autoPlay.file;
    // Shows the program and not the `open` text it belongs to; the JSON report gives both, and the
    // program's state as well.
    out += autoPlay.program.empty() ? L" opens nothing" : L" opens " + autoPlay.program;
    if (!autoPlay.icon.empty())
        out += L", icon " + autoPlay.icon;
    if (!autoPlay.label.empty())
        out += L", label \"" + autoPlay.label + L"\"";
    return out + L"\n";
}

// What the launcher does on the system the checker runs on.
static std::wstring TextThisSystem(const PackageFacts &facts, const DisplayNames &names)
{
    // Must come before the array is read: class 1 is platforms[0] and class 2 is platforms[1], so
    // class 0 would give index -1.
    if (facts.systemClass == 0)
        return L"offer nothing (the Windows 9x family).";
    const PlatformFacts &platform = facts.platforms[facts.systemClass - 1];
    if (platform.items.empty())
        return L"use " + platform.folder + L" and offer nothing.";
    // There is an item at this point, so the result is a real code and can be turned into a name.
    int selected = PreselectedCode(platform, facts.systemCode, names);
    return L"use " + platform.folder + L" and preselect " + EnglishName(names, selected) + L" (the system language is " +
           EnglishName(names, facts.systemCode) + L").";
}

std::wstring FormatTextReport(const PackageFacts &facts, const std::vector<Finding> &findings,
                              const DisplayNames &names)
{
    std::wstring out = L"Package " + facts.root + L"\n" + TextLauncherIdentity(facts) + TextAutoPlay(facts.autoPlay) +
                       L"\n";
    out += TextPlatform(facts, facts.platforms[0], names) + L"\n";
    out += TextPlatform(facts, facts.platforms[1], names) + L"\n";
    // TextThisSystem returns the rest of this sentence with its full stop, so its texts must start
    // with a verb that follows "would".
    out += L"On this system the launcher would " + TextThisSystem(facts, names) + L"\n\n";
    int counts[3] = {0, 0, 0};
    for (size_t i = 0; i < findings.size(); i++)
        counts[findings[i].severity]++;
    for (size_t i = 0; i < findings.size(); i++) {
        const Finding &f = findings[i];
        // Width 8 is "warning" and one blank, so the ids line up under each other. The further
        // places of a finding appear only in the JSON report.
        out += Padded(WideFromAscii(SeverityName(f.severity)), 8) + WideFromAscii(f.id) + L": " + f.message + L"\n";
    }
    // Only exactly one takes the singular, so the line can read "0 errors, 1 warning, 2 notes".
    out += L"\n" + std::to_wstring(counts[FINDING_ERROR]) + (counts[FINDING_ERROR] == 1 ? L" error, " : L" errors, ") +
           std::to_wstring(counts[FINDING_WARNING]) + (counts[FINDING_WARNING] == 1 ? L" warning, " : L" warnings, ") +
           std::to_wstring(counts[FINDING_NOTE]) + (counts[FINDING_NOTE] == 1 ? L" note\n" : L" notes\n");
    return out;
}
