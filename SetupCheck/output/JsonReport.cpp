#include "JsonReport.h"

#include "LauncherPrediction.h"
#include "JsonText.h"
#include "StateNames.h"
#include "TextCoding.h"
#include "WindowsReading.h"
#include "catalogue/LanguageCatalogue.h"

static std::wstring JsonPlace(const std::wstring &folder, const std::wstring &file, unsigned line)
{
    return L"{\"folder\": " + JsonStringOrNull(folder) + L", \"file\": " +
           JsonStringOrNull(file) + L", \"line\": " + JsonNumber(line) + L"}";
}

static std::wstring JsonItem(const PackageFacts &facts, const ItemFacts &item, const DisplayNames &names)
{
    return L"{\"folder\": " + JsonString(item.folder) + L", \"code\": " + JsonNumber(item.code) +
           L", \"name\": " + JsonString(EnglishName(names, item.code)) + L", \"installer\": " +
           JsonString(ShownPath(facts, item.installer)) + L", \"starts\": " + JsonBool(ItemStarts(item)) +
           L", \"installer_state\": " + JsonString(WideFromAscii(ItemStateName(item))) +
           L", \"title\": " + JsonString(item.title) + L", \"title_this_system\": " + JsonString(item.titleHere) +
           L", \"description\": " + JsonString(ShownPath(facts, item.description)) +
           L", \"description_exists\": " + JsonBool(item.descriptionExists) + L"}";
}

static std::wstring JsonPlatform(const PackageFacts &facts, const PlatformFacts &platform, BOOL asWritten,
                                 BOOL dialog, const DisplayNames &names)
{
    std::wstring out = L"    {\"class\": " + JsonNumber(platform.platformClass) + L", \"folder\": " +
                       JsonString(platform.folder) + L", \"windows\": " +
                       JsonString(WindowsOfPlatformClass(platform.platformClass)) + L", \"state\": " +
                       JsonString(WideFromAscii(PlatformStateName(platform.state))) + L",\n     \"items\": [";
    for (size_t i = 0; i < platform.items.size(); i++)
        out += (i ? L",\n       " : L"\n       ") + JsonItem(facts, platform.items[i], names);
    out += platform.items.empty() ? L"]" : L"\n     ]";
    // A Setup.exe that is not the launcher shows no dialog: no caption, no preselection.
    if (!dialog)
        return out + L",\n     \"caption\": null, \"captions\": null, \"preselection\": null}";
    std::wstring caption;
    BOOL listed = PredictCaption(platform, &caption);
    out += L",\n     \"caption\": " + (listed ? JsonString(caption) : L"null");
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
        int selected = PreselectedCode(platform, code, names);
        out += (code == LANGUAGE_CODE_FIRST ? L"" : L", ");
        out += L"{\"system\": " + JsonNumber(code) + L", \"selects\": " +
               (selected < 0 ? L"null" : JsonNumber(selected)) + L"}";
    }
    return out + L"]}";
}

std::wstring JsonLauncherIdentity(const PackageFacts &facts)
{
    if (!facts.launcherExists)
        return L"null";
    const ProgramIdentity &launcher = facts.launcher;
    return L"{\"path\": " + JsonString(ShownPath(facts, facts.root + L"\\" + kLauncherName)) + L", \"product\": " +
           JsonStringOrNull(launcher.product) + L", \"description\": " + JsonStringOrNull(launcher.description) +
           L", \"company\": " + JsonStringOrNull(launcher.company) + L", \"version\": " +
           JsonStringOrNull(launcher.version) + L", \"signature\": " +
           JsonString(WideFromAscii(SignatureStateName(launcher.signature))) + L", \"signer\": " +
           JsonStringOrNull(launcher.signer) + L", \"program\": " +
           JsonString(WideFromAscii(LauncherBuildName(facts.launcherBuild))) + L"}";
}

static std::wstring JsonAutoPlay(const AutoPlayFacts &autoPlay)
{
    if (autoPlay.file.empty())
        return L"null";
    return L"{\"file\": " + JsonString(autoPlay.file) + L", \"open\": " + JsonStringOrNull(autoPlay.open) +
           L", \"program\": " + JsonStringOrNull(autoPlay.program) + L", \"program_state\": " +
           JsonString(WideFromAscii(AutoPlayProgramStateName(autoPlay.programState))) + L", \"icon\": " +
           JsonStringOrNull(autoPlay.icon) + L", \"icon_resolves\": " +
           (autoPlay.icon.empty() ? L"null" : JsonBool(autoPlay.iconResolves)) + L", \"label\": " +
           JsonStringOrNull(autoPlay.label) + L"}";
}

std::wstring FormatJsonReport(const PackageFacts &facts, const std::vector<Finding> &findings,
                              const DisplayNames &names)
{
    std::wstring out = L"{\n  \"root\": " + JsonString(ShownPath(facts, facts.root)) + L",\n  \"launcher\": " +
                       (names.loaded ? JsonString(names.launcher) : L"null") + L",\n  \"setup_exe\": " +
                       JsonLauncherIdentity(facts) + L",\n  \"autorun\": " + JsonAutoPlay(facts.autoPlay) +
                       L",\n  \"system\": {\"class\": " +
                       JsonNumber(facts.systemClass) + L", \"language\": " + JsonNumber(facts.systemCode) +
                       L"},\n  \"platforms\": [\n";
    // The caption on the medium is known where the items stand in its own order.
    BOOL mediumOrder = facts.listing == MEDIUM_LISTING_WRITTEN || facts.listing == MEDIUM_LISTING_BY_NAME;
    BOOL dialog = !LauncherIsNotSetup(facts);
    out += JsonPlatform(facts, facts.platforms[0], mediumOrder, dialog, names) + L",\n" +
           JsonPlatform(facts, facts.platforms[1], mediumOrder, dialog, names) + L"\n  ],\n";
    out += L"  \"findings\": [";
    for (size_t i = 0; i < findings.size(); i++) {
        const Finding &f = findings[i];
        out += (i ? L",\n    " : L"\n    ");
        out += L"{\"id\": " + JsonString(WideFromAscii(f.id)) + L", \"severity\": " + JsonString(WideFromAscii(SeverityName(f.severity))) +
               L", \"class\": " + (f.platformClass == PLATFORM_CLASS_NONE ? L"null" : JsonNumber(f.platformClass)) + L", \"folder\": " +
               JsonStringOrNull(f.folder) + L", \"file\": " +
               JsonStringOrNull(f.file) + L", \"line\": " + JsonNumber(f.line);
        // A cause met in several places: each of them, the first one included.
        if (!f.morePlaces.empty()) {
            out += L", \"places\": [" + JsonPlace(f.folder, f.file, f.line);
            for (size_t p = 0; p < f.morePlaces.size(); p++)
                out += L", " + JsonPlace(f.morePlaces[p].folder, f.morePlaces[p].file, f.morePlaces[p].line);
            out += L"]";
        }
        out += L", \"message\": " + JsonString(f.message) + L"}";
    }
    out += findings.empty() ? L"],\n" : L"\n  ],\n";
    out += L"  \"errors\": " + JsonNumber(CountFindings(findings, FINDING_ERROR)) + L", \"warnings\": " +
           JsonNumber(CountFindings(findings, FINDING_WARNING)) + L", \"notes\": " + JsonNumber(CountFindings(findings, FINDING_NOTE)) + L"\n}\n";
    return out;
}
