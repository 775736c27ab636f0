#include "Sarif.h"

#include "FindingRules.h"
#include "JsonReport.h"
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

static std::wstring SarifRule(const FindingRule &rule)
{
    std::wstring text = PlainTextFromMarkdown(rule.help);
    return L"        {\"id\": " + JsonString(WideFromAscii(rule.id)) + L",\n"
           L"         \"shortDescription\": {\"text\": " + JsonString(ShortTextFromMarkdown(rule.help)) + L"},\n"
           L"         \"fullDescription\": {\"text\": " + JsonString(text) + L"},\n"
           L"         \"help\": {\"text\": " + JsonString(text) + L", \"markdown\": " + JsonString(WideFromAscii(rule.help)) +
           L"},\n"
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
    std::vector<std::wstring> nested;  // the nested artifacts' URIs, in the order they are met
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

// The artifactLocation of a place: below the run's base, or nested in the medium's artifact.
static std::wstring ArtifactLocation(const std::wstring &path, SarifPaths *paths)
{
    std::wstring uri = paths->prefix + UriFromRelativePath(path);
    if (paths->mediumUri.empty())  // "./": the base folder itself, never an empty URI
        return L"{\"uri\": " + JsonString(uri.empty() ? L"./" : uri) + L", \"uriBaseId\": " +
               JsonString(paths->baseId) + L"}";
    if (uri.empty())  // the root at the medium's top: the medium itself
        return L"{\"uri\": " + JsonString(paths->mediumUri) +
               (paths->baseId.empty() ? L"" : L", \"uriBaseId\": " + JsonString(paths->baseId)) + L", \"index\": 0}";
    size_t at = 0;
    while (at < paths->nested.size() && paths->nested[at] != uri)
        at++;
    if (at == paths->nested.size())
        paths->nested.push_back(uri);
    return L"{\"uri\": " + JsonString(uri) + L", \"index\": " + std::to_wstring(at + 1) + L"}";
}

// `ruleIndex` -1: an id the rules lack (the tests hold every id to the table).
static std::wstring SarifResult(const PackageFacts &facts, const Finding &finding, const FindingPlace &place,
                                long ruleIndex, SarifPaths *paths)
{
    std::wstring out = L"      {\"ruleId\": " + JsonString(WideFromAscii(finding.id)) +
                       (ruleIndex >= 0 ? L", \"ruleIndex\": " + std::to_wstring(ruleIndex) : L"") +
                       L", \"level\": " + JsonString(Level(finding.severity)) + L",\n";
    out += L"       \"message\": {\"text\": " + JsonString(finding.message) + L"},\n";
    out += L"       \"locations\": [{\"physicalLocation\": {\"artifactLocation\": " +
           ArtifactLocation(PlacePath(facts, place), paths) + L",\n         \"region\": {\"startLine\": " +
           std::to_wstring(place.line ? place.line : 1) + L"}}}]";
    // The platform class, as the JSON report gives it: null for the whole package.
    out += L",\n       \"properties\": {\"class\": " +
           (finding.platformClass == PLATFORM_CLASS_NONE ? std::wstring(L"null") : std::to_wstring(finding.platformClass)) + L"}}";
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
        // The medium's file where the check runs, or by its full path; the places nested in it.
        if (GetPathBelow(origin.folder, origin.mediumFile, &below)) {
            paths.baseId = kSourceRootBaseId;
            paths.mediumUri = UriFromRelativePath(below);
            baseUri = FileUriFromFolderPath(origin.folder);
        } else {
            paths.mediumUri = FileUriFromFilePath(origin.mediumFile);
        }
        paths.prefix = origin.mediumRoot.empty() ? L"" : UriFromRelativePath(origin.mediumRoot) + L"/";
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
    for (size_t i = 0; i < findings.size(); i++) {
        const Finding &f = findings[i];
        const FindingRule *rule = FindingRuleFromId(f.id);
        long index = rule ? static_cast<long>(rule - rules) : -1;
        // SARIF keeps one result per place, under the finding's one rule.
        FindingPlace first = {f.folder, f.file, f.line};
        results += (results.empty() ? L"\n" : L",\n") + SarifResult(facts, f, first, index, &paths);
        for (size_t p = 0; p < f.morePlaces.size(); p++)
            results += L",\n" + SarifResult(facts, f, f.morePlaces[p], index, &paths);
    }

    std::wstring out = L"{\n  \"$schema\": " + JsonString(kSarifSchema) + L",\n  \"version\": \"2.1.0\",\n";
    out += L"  \"runs\": [{\n    \"tool\": {\"driver\": {\n      \"name\": \"SetupCheck\",\n      \"version\": " +
           JsonString(version) + L",\n      \"informationUri\": " +
           JsonString(FileUriFromFilePath(origin.guide.empty() ? facts.root + L"\\packages.md" : origin.guide)) +
           L",\n      \"rules\": [\n";
    for (size_t i = 0; i < count; i++)
        out += SarifRule(rules[i]) + (i + 1 < count ? L",\n" : L"\n");
    out += L"      ]}},\n";
    if (!baseUri.empty())
        out += L"    \"originalUriBaseIds\": {" + JsonString(paths.baseId) + L": {\"uri\": " + JsonString(baseUri) +
               L"}},\n";
    if (!paths.mediumUri.empty()) {
        out += L"    \"artifacts\": [\n      {\"location\": {\"uri\": " + JsonString(paths.mediumUri) +
               (paths.baseId.empty() ? L"" : L", \"uriBaseId\": " + JsonString(paths.baseId)) +
               L"}, \"roles\": [\"analysisTarget\"]}";
        for (size_t i = 0; i < paths.nested.size(); i++)
            out += L",\n      {\"location\": {\"uri\": " + JsonString(paths.nested[i]) + L"}, \"parentIndex\": 0}";
        out += L"\n    ],\n";
    }
    // The launcher the findings are about, as the JSON report names it.
    out += L"    \"properties\": {\"setupExe\": " + JsonLauncherIdentity(facts) + L"},\n";
    out += L"    \"results\": [" + results;
    out += findings.empty() ? L"]\n" : L"\n    ]\n";
    out += L"  }]\n}\n";
    return out;
}
