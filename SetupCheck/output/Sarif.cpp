#include "Sarif.h"

#include <algorithm>

#include "FindingRules.h"
#include "JsonReport.h"
#include "JsonText.h"
#include "TextCoding.h"

static const WCHAR kSarifSchema[] = L"https://json.schemastore.org/sarif-2.1.0.json";
static const WCHAR kRootBaseId[] = L"PACKAGEROOT";

// `text` percent-encoded as UTF-8, but for the unreserved characters and `keep`.
static std::wstring PercentEncoded(const std::wstring &text, LPCWSTR keep)
{
    std::wstring out;
    std::string bytes = Utf8FromWide(text);
    for (size_t i = 0; i < bytes.size(); i++) {
        unsigned char c = static_cast<unsigned char>(bytes[i]);
        bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                          c == '-' || c == '.' || c == '_' || c == '~';
        if (unreserved || (c < 0x80 && wcschr(keep, c) != NULL)) {
            out += static_cast<WCHAR>(c);
        } else {
            WCHAR escaped[4];
            wsprintfW(escaped, L"%%%02X", c);
            out += escaped;
        }
    }
    return out;
}

// Each name between backslashes encoded; the backslashes become slashes.
static std::wstring EncodedSegments(const std::wstring &path)
{
    std::wstring out;
    size_t start = 0;
    for (;;) {
        size_t slash = path.find(L'\\', start);
        out += PercentEncoded(path.substr(start, slash == std::wstring::npos ? std::wstring::npos : slash - start),
                              L"");
        if (slash == std::wstring::npos)
            return out;
        out += L'/';
        start = slash + 1;
    }
}

std::wstring UriFromRelativePath(const std::wstring &path)
{
    return EncodedSegments(path);
}

std::wstring FileUriFromFolderPath(const std::wstring &path)
{
    std::wstring uri;
    if (path.compare(0, 2, L"\\\\") == 0) {
        uri = L"file:" + EncodedSegments(path).replace(0, 2, L"//");
    } else if (path.size() >= 2 && path[1] == L':') {
        // The drive letter and its colon stay as they are: "file:///C:/".
        uri = L"file:///" + path.substr(0, 2) + EncodedSegments(path.substr(2));
    } else {
        uri = L"file:///" + EncodedSegments(path);
    }
    if (uri.empty() || uri.back() != L'/')
        uri += L'/';
    return uri;
}

// A file's full path as a file URI, without the folder's trailing slash.
static std::wstring FileUriFromFilePath(const std::wstring &path)
{
    std::wstring uri = FileUriFromFolderPath(path);
    uri.pop_back();
    return uri;
}

std::wstring PlainTextFromMarkdown(const char *markdown)
{
    std::wstring out;
    for (const char *p = markdown; *p; p++) {
        if (*p != '`')
            out += static_cast<WCHAR>(static_cast<unsigned char>(*p));
    }
    return out;
}

std::wstring ShortTextFromMarkdown(const char *markdown)
{
    std::wstring text = PlainTextFromMarkdown(markdown);
    int depth = 0;
    for (size_t i = 0; i < text.size(); i++) {
        if (text[i] == L'(')
            depth++;
        else if (text[i] == L')')
            depth--;
        else if (text[i] == L':' && depth == 0 && i + 1 < text.size() && text[i + 1] == L' ')
            return text.substr(0, i) + L".";
    }
    return text;
}

// "error", "warning" or "note", which SARIF's levels share with the findings.
static std::wstring Level(FindingSeverity severity)
{
    return WideFromAscii(SeverityName(severity));
}

// What a rule's help adds to the guide's sentence: the log stands alone, and
// names the guide by what its reader has, not by a path of the machine that ran it.
static const char kGuideNote[] =
    " (SetupCheck, the driver package checker: the package authors' guide that comes with it, packages.md, "
    "has every finding in its table of findings.)";

static std::wstring SarifRule(const FindingRule &rule)
{
    std::wstring text = PlainTextFromMarkdown(rule.help);
    std::wstring note = WideFromAscii(kGuideNote);
    return L"        {\"id\": " + JsonString(WideFromAscii(rule.id)) + L",\n"
           L"         \"shortDescription\": {\"text\": " + JsonString(ShortTextFromMarkdown(rule.help)) + L"},\n"
           L"         \"fullDescription\": {\"text\": " + JsonString(text) + L"},\n"
           L"         \"help\": {\"text\": " + JsonString(text + note) + L", \"markdown\": " +
           JsonString(WideFromAscii(rule.help) + note) + L"},\n"
           L"         \"defaultConfiguration\": {\"level\": " + JsonString(Level(rule.severity)) + L"}}";
}

// `path` below `folder` (both full Windows paths) without `folder`, or FALSE
// when it does not lie below it; letter case is not compared, as Windows.
static BOOL GetPathBelow(const std::wstring &folder, const std::wstring &path, std::wstring *below)
{
    std::wstring base = folder;
    while (!base.empty() && base.back() == L'\\')
        base.pop_back();
    if (base.empty() || path.size() <= base.size() + 1 || path[base.size()] != L'\\' ||
        CompareStringW(LOCALE_INVARIANT, NORM_IGNORECASE, base.c_str(), static_cast<int>(base.size()), path.c_str(),
                       static_cast<int>(base.size())) != CSTR_EQUAL)
        return FALSE;
    *below = path.substr(base.size() + 1);
    return TRUE;
}

static const WCHAR kSourceRootBaseId[] = L"%SRCROOT%";

// How the log names the places of one run's findings.
struct SarifPaths {
    std::wstring baseId;      // %SRCROOT%, PACKAGEROOT, or empty for an absolute medium URI
    std::wstring prefix;      // the root's path relative to that base, with a trailing slash; or empty
    std::wstring mediumUri;   // the medium file's URI, empty for a tree
};

// A finding's place as a path below the root: its file, else its folder (with
// a trailing backslash), else the root's Setup.exe or the root.
static std::wstring PlacePath(const PackageFacts &facts, const FindingPlace &place)
{
    if (!place.file.empty())
        return place.file;
    if (!place.folder.empty())
        return place.folder + L"\\";
    return facts.launcherExists ? kLauncherName : L"";
}

// Each place of a finding: the first, then the others.
static std::vector<FindingPlace> PlacesOf(const Finding &finding)
{
    std::vector<FindingPlace> places(1, FindingPlace{finding.folder, finding.file, finding.line});
    places.insert(places.end(), finding.morePlaces.begin(), finding.morePlaces.end());
    return places;
}

std::vector<std::wstring> GetSarifPlacePaths(const PackageFacts &facts, const std::vector<Finding> &findings)
{
    std::vector<std::wstring> paths;
    for (const Finding &finding : findings) {
        for (const FindingPlace &place : PlacesOf(finding)) {
            std::wstring path = PlacePath(facts, place);
            if (std::find(paths.begin(), paths.end(), path) == paths.end())
                paths.push_back(path);
        }
    }
    return paths;
}

// The place at `path` as the tree holds it; one not looked up stands on itself, as named.
static ShownPlace ShownPlaceOf(const SarifOrigin &origin, const std::wstring &path)
{
    std::map<std::wstring, ShownPlace>::const_iterator found = origin.shown.find(path);
    if (found != origin.shown.end())
        return found->second;
    ShownPlace named;
    named.place = path;
    named.kind = PLACE_FILE;
    named.file = path;
    return named;
}

// `below` joined to `base`, both relative paths with backslashes.
static std::wstring JoinedRelativePath(const std::wstring &base, const std::wstring &below)
{
    return base.empty() ? below : below.empty() ? base : base + L"\\" + below;
}

// What the message adds where the result does not stand on the place itself:
// in a medium, the place inside it; in a tree, the place a nearest file stands for.
static std::wstring PlaceNote(const SarifOrigin &origin, const ShownPlace &shown)
{
    if (!origin.mediumFile.empty()) {
        std::wstring medium = origin.mediumFile.substr(origin.mediumFile.find_last_of(L"\\/") + 1);
        std::wstring inside = JoinedRelativePath(origin.mediumRoot, shown.place);
        if (inside.empty())
            return L"\n\nIn " + medium + L": its top folder.";
        return L"\n\nIn " + medium + L": " +
               (shown.kind == PLACE_FOLDER    ? L"the folder " + inside + L"."
                : shown.kind == PLACE_MISSING ? inside + L", which is missing."
                                              : inside + L".");
    }
    if (shown.kind == PLACE_FILE || shown.file.empty())
        return L"";
    if (shown.kind == PLACE_FOLDER)
        return L"\n\nShown on " + shown.file + L", the nearest file to " +
               (shown.place.empty() ? std::wstring(L"the package root.") : L"the folder " + shown.place + L".");
    return L"\n\nShown on " + shown.file + L", the nearest file: " + shown.place + L" is missing.";
}

// The medium's file, as the run's one artifact and every result's location name it.
static std::wstring MediumLocationFields(const SarifPaths &paths)
{
    return L"\"uri\": " + JsonString(paths.mediumUri) +
           (paths.baseId.empty() ? L"" : L", \"uriBaseId\": " + JsonString(paths.baseId));
}

// The artifactLocation of a place: the file below the run's base, or the medium's file.
static std::wstring ArtifactLocation(const ShownPlace &shown, const SarifPaths &paths)
{
    if (!paths.mediumUri.empty())
        return L"{" + MediumLocationFields(paths) + L", \"index\": 0}";
    // Without a file in the whole package, the place's own path; "./" is the base folder itself.
    std::wstring uri = paths.prefix + UriFromRelativePath(shown.file.empty() ? shown.place : shown.file);
    return L"{\"uri\": " + JsonString(uri.empty() ? L"./" : uri) + L", \"uriBaseId\": " + JsonString(paths.baseId) +
           L"}";
}

// `ruleIndex` -1: an id the rules lack (the tests hold every id to the table).
static std::wstring SarifResult(const PackageFacts &facts, const Finding &finding, const FindingPlace &place,
                                long ruleIndex, const SarifOrigin &origin, const SarifPaths &paths)
{
    ShownPlace shown = ShownPlaceOf(origin, PlacePath(facts, place));
    // The line is the place's own; a file that stands for another place, or a medium, is shown from its top.
    unsigned line = paths.mediumUri.empty() && shown.kind == PLACE_FILE && place.line ? place.line : 1;
    std::wstring out = L"      {\"ruleId\": " + JsonString(WideFromAscii(finding.id)) +
                       (ruleIndex >= 0 ? L", \"ruleIndex\": " + JsonNumber(ruleIndex) : L"") +
                       L", \"level\": " + JsonString(Level(finding.severity)) + L",\n";
    out += L"       \"message\": {\"text\": " + JsonString(finding.message + PlaceNote(origin, shown)) + L"},\n";
    out += L"       \"locations\": [{\"physicalLocation\": {\"artifactLocation\": " + ArtifactLocation(shown, paths) +
           L",\n         \"region\": {\"startLine\": " + JsonNumber(line) + L"}}}]";
    // The platform class, as the JSON report gives it: null for the whole package.
    out += L",\n       \"properties\": {\"class\": " +
           (finding.platformClass == PLATFORM_CLASS_NONE ? std::wstring(L"null") : JsonNumber(finding.platformClass)) + L"}}";
    return out;
}

std::wstring FormatSarifLog(const PackageFacts &facts, const std::vector<Finding> &findings, LPCWSTR version)
{
    return FormatSarifLog(facts, findings, version, SarifOrigin());
}

std::wstring FormatSarifLog(const PackageFacts &facts, const std::vector<Finding> &findings, LPCWSTR version,
                            const SarifOrigin &origin)
{
    SarifPaths paths;
    std::wstring baseUri, below;
    if (!origin.mediumFile.empty()) {
        // The medium's file where the check runs, or by its full path.
        if (GetPathBelow(origin.folder, origin.mediumFile, &below)) {
            paths.baseId = kSourceRootBaseId;
            paths.mediumUri = UriFromRelativePath(below);
            baseUri = FileUriFromFolderPath(origin.folder);
        } else {
            paths.mediumUri = FileUriFromFilePath(origin.mediumFile);
        }
    } else if (GetPathBelow(origin.folder, facts.root, &below)) {
        paths.baseId = kSourceRootBaseId;
        paths.prefix = UriFromRelativePath(below) + L"/";
        baseUri = FileUriFromFolderPath(origin.folder);
    } else {
        paths.baseId = kRootBaseId;
        baseUri = FileUriFromFolderPath(facts.root);
    }

    std::wstring results;
    size_t count = 0;
    const FindingRule *rules = GetFindingRules(&count);
    for (const Finding &f : findings) {
        long index = f.rule < FINDING_RULE_COUNT ? static_cast<long>(f.rule) : -1;
        // SARIF keeps one result per place, under the finding's one rule.
        for (const FindingPlace &place : PlacesOf(f))
            results += (results.empty() ? L"\n" : L",\n") + SarifResult(facts, f, place, index, origin, paths);
    }

    // No informationUri: the guide's place on the machine that ran the check means nothing to the log's reader.
    std::wstring out = L"{\n  \"$schema\": " + JsonString(kSarifSchema) + L",\n  \"version\": \"2.1.0\",\n";
    out += L"  \"runs\": [{\n    \"tool\": {\"driver\": {\n      \"name\": \"SetupCheck\",\n      \"version\": " +
           JsonString(version) + L",\n      \"rules\": [\n";
    for (size_t i = 0; i < count; i++)
        out += SarifRule(rules[i]) + (i + 1 < count ? L",\n" : L"\n");
    out += L"      ]}},\n";
    if (!baseUri.empty())
        out += L"    \"originalUriBaseIds\": {" + JsonString(paths.baseId) + L": {\"uri\": " + JsonString(baseUri) +
               L"}},\n";
    if (!paths.mediumUri.empty())
        out += L"    \"artifacts\": [\n      {\"location\": {" + MediumLocationFields(paths) +
               L"}, \"roles\": [\"analysisTarget\"]}\n    ],\n";
    // The launcher the findings are about, as the JSON report names it.
    out += L"    \"properties\": {\"setupExe\": " + JsonLauncherIdentity(facts) + L"},\n";
    out += L"    \"results\": [" + results;
    out += findings.empty() ? L"]\n" : L"\n    ]\n";
    out += L"  }]\n}\n";
    return out;
}
