/*
 * Writes the findings as a SARIF 2.1.0 log with a single run. FormatSarifLog first writes the
 * table of rules, then the package root as a base address, and last one result per finding, which
 * points back to its rule by index and to its folder by an address relative to that base. The
 * helpers before it turn paths into URIs and the rules' Markdown into the plain texts SARIF asks
 * for.
 */
#include "Sarif.h"

#include "FindingRules.h"
#include "Report.h"

static const WCHAR kSarifSchema[] = L"https://json.schemastore.org/sarif-2.1.0.json";
static const WCHAR kRootBaseId[] = L"PACKAGEROOT";

// `text` percent-encoded as UTF-8, but for the unreserved characters and `keep`.
static std::wstring PercentEncoded(const std::wstring &text, LPCWSTR keep)
{
    std::wstring out;
    // The length is passed explicitly, so the size counts no closing null and fits the string
    // exactly.
    int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), NULL, 0, NULL, NULL);
    std::string bytes(static_cast<size_t>(size), '\0');
    // An empty text has no bytes to convert and no first byte to write to.
    if (size > 0)
        WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), &bytes[0], size, NULL, NULL);
    for (size_t i = 0; i < bytes.size(); i++) {
        // Bytes from 0x80 up would be negative in a signed char and break the range tests and the
        // hex output.
        unsigned char c = static_cast<unsigned char>(bytes[i]);
        bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                          c == '-' || c == '.' || c == '_' || c == '~';
        if (unreserved || (c < 0x80 && wcschr(keep, c) != NULL)) {
            out += static_cast<WCHAR>(c);
        } else {
            // Room for the percent sign, two hex digits and the null. An "é" is the UTF-8 bytes C3
            // A9 and comes out as "%C3%A9".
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
        // Encoding name by name keeps the separators out of it: "a b\c" becomes "a%20b/c". Empty
        // names between backslashes stay, so leading and trailing slashes survive.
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

// Drops the backticks and leaves other markup alone. Each byte becomes one character, so the help
// texts must be plain ASCII.
std::wstring PlainTextFromMarkdown(const char *markdown)
{
    std::wstring out;
    for (const char *p = markdown; *p; p++) {
        if (*p != '`')
            out += static_cast<WCHAR>(static_cast<unsigned char>(*p));
    }
    return out;
}

// Cuts at the first colon followed by a blank outside parentheses and ends with a full stop: "File
// (see: a): it fails" becomes "File (see: a)." Without such a colon the whole text is returned.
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

static std::wstring Wide(const char *text)
{
    std::wstring wide;
    for (; *text; text++)
        wide += static_cast<WCHAR>(static_cast<unsigned char>(*text));
    return wide;
}

// "error", "warning" or "note", which SARIF's levels share with the findings.
static std::wstring Level(int severity)
{
    return Wide(SeverityName(severity));
}

static std::wstring SarifRule(const FindingRule &rule)
{
    std::wstring text = PlainTextFromMarkdown(rule.help);
    return L"        {\"id\": " + JsonString(Wide(rule.id)) + L",\n"
           L"         \"shortDescription\": {\"text\": " + JsonString(ShortTextFromMarkdown(rule.help)) + L"},\n"
           L"         \"fullDescription\": {\"text\": " + JsonString(text) + L"},\n"
           L"         \"help\": {\"text\": " + JsonString(text) + L", \"markdown\": " + JsonString(Wide(rule.help)) +
           L"},\n"
           L"         \"defaultConfiguration\": {\"level\": " + JsonString(Level(rule.severity)) + L"}}";
}

// `ruleIndex` -1: an id the rules lack (the tests hold every id to the table).
static std::wstring SarifResult(const Finding &finding, long ruleIndex)
{
    std::wstring out = L"      {\"ruleId\": " + JsonString(Wide(finding.id)) +
                       (ruleIndex >= 0 ? L", \"ruleIndex\": " + std::to_wstring(ruleIndex) : L"") +
                       L", \"level\": " + JsonString(Level(finding.severity)) + L",\n";
    out += L"       \"message\": {\"text\": " + JsonString(finding.message) + L"},\n";
    // Only the folder is given as the location. An empty folder gives an empty address, which
    // resolves to the package root itself.
    out += L"       \"locations\": [{\"physicalLocation\": {\"artifactLocation\": {\"uri\": " +
           JsonString(UriFromRelativePath(finding.folder)) + L", \"uriBaseId\": " + JsonString(kRootBaseId) +
           L"}}}]";
    // The platform class, as the JSON report gives it: null for the whole package.
    out += L",\n       \"properties\": {\"class\": " +
           (finding.platformClass ? std::to_wstring(finding.platformClass) : std::wstring(L"null")) + L"}}";
    return out;
}

std::wstring FormatSarifLog(const PackageFacts &facts, const std::vector<Finding> &findings, LPCWSTR version)
{
    size_t count = 0;
    const FindingRule *rules = GetFindingRules(&count);
    std::wstring out = L"{\n  \"$schema\": " + JsonString(kSarifSchema) + L",\n  \"version\": \"2.1.0\",\n";
    out += L"  \"runs\": [{\n    \"tool\": {\"driver\": {\n      \"name\": \"SetupCheck\",\n      \"version\": " +
           JsonString(version) + L",\n      \"rules\": [\n";
    // The results refer to rules by position, so the table must be written whole and in its own
    // order.
    for (size_t i = 0; i < count; i++)
        out += SarifRule(rules[i]) + (i + 1 < count ? L",\n" : L"\n");
    out += L"      ]}},\n";
    out += L"    \"originalUriBaseIds\": {" + JsonString(kRootBaseId) + L": {\"uri\": " +
           JsonString(FileUriFromFolderPath(facts.root)) + L"}},\n";
    // The launcher the findings are about, as the JSON report names it.
    out += L"    \"properties\": {\"setupExe\": " + JsonLauncherIdentity(facts) + L"},\n";
    out += L"    \"results\": [";
    for (size_t i = 0; i < findings.size(); i++) {
        const FindingRule *rule = FindingRuleFromId(findings[i].id);
        // The subtraction gives the rule's index only because both functions are expected to point
        // into the same table. An unknown id gets -1, and its result then has no "ruleIndex".
        out += (i ? L",\n" : L"\n") + SarifResult(findings[i], rule ? static_cast<long>(rule - rules) : -1);
    }
    out += findings.empty() ? L"]\n" : L"\n    ]\n";
    out += L"  }]\n}\n";
    return out;
}
