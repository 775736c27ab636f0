// Reads the resources of the built Setup.exe by type, id and language and checks
// what the compilers and the scripts' encoding could get wrong.
#include <gtest/gtest.h>

#include <windows.h>
#include <winver.h>

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "res/resource.h"
#include "SetupVersion.h"

#include "TextCoding.h"
#include "WholeFile.h"

namespace {

// ---- Reference files -------------------------------------------------------

// The file that `variable` names, whole; empty when it cannot be read.
std::string ReadNamedFile(LPCWSTR variable)
{
    WCHAR path[MAX_PATH];
    DWORD length = GetEnvironmentVariableW(variable, path, MAX_PATH);
    std::string text;
    if (length == 0 || length >= MAX_PATH || !ReadWholeFile(path, 1 << 20, &text))
        return "";
    return text;
}

// The lines of a text, those that start with '#' and empty ones left out.
std::vector<std::string> DataLines(const std::string &text)
{
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        std::string line = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
        at = end == std::string::npos ? text.size() : end + 1;
        if (!line.empty() && line[0] != '#')
            lines.push_back(line);
    }
    return lines;
}

std::vector<std::string> TabFields(const std::string &line)
{
    std::vector<std::string> fields;
    size_t at = 0, tab;
    while ((tab = line.find('\t', at)) != std::string::npos) {
        fields.push_back(line.substr(at, tab - at));
        at = tab + 1;
    }
    fields.push_back(line.substr(at));
    return fields;
}

// A text in double quotes without them; false when `field` is not quoted.
bool Unquote(const std::string &field, std::string &text)
{
    if (field.size() < 2 || field.front() != '"' || field.back() != '"')
        return false;
    text = field.substr(1, field.size() - 2);
    return true;
}

struct ReferenceLanguage {
    WORD language;
    std::string layout;
    std::string ok, cancel, prompt;  // IDS_OK, IDS_CANCEL, IDS_SELECT_LANGUAGE
};

// The resource languages with their layouts and labels, from the reference
// file that LANGUAGE_LABELS names (LANGID, layout, "OK", "Cancel", "prompt" a line).
std::vector<ReferenceLanguage> ReferenceLanguages()
{
    std::vector<ReferenceLanguage> languages;
    for (const std::string &line : DataLines(ReadNamedFile(L"LANGUAGE_LABELS"))) {
        std::vector<std::string> f = TabFields(line);
        ReferenceLanguage l;
        if (f.size() != 5 || !Unquote(f[2], l.ok) || !Unquote(f[3], l.cancel) || !Unquote(f[4], l.prompt)) {
            ADD_FAILURE() << "not LANGID, layout, \"OK\", \"Cancel\", \"prompt\": " << line;
            continue;
        }
        l.language = static_cast<WORD>(std::stoi(f[0]));
        l.layout = f[1];
        languages.push_back(l);
    }
    if (languages.empty())
        ADD_FAILURE() << "LANGUAGE_LABELS must name tests/resources/language_labels.tsv";
    return languages;
}

// The module loaded as data, released after each test.
class SetupExe : public ::testing::Test {
protected:
    void SetUp() override
    {
        WCHAR path[MAX_PATH];
        DWORD length = GetEnvironmentVariableW(L"SETUP_EXE", path, MAX_PATH);
        ASSERT_TRUE(length > 0 && length < MAX_PATH) << "SETUP_EXE must name the built Setup.exe";
        module_ = LoadLibraryExW(path, NULL, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(module_, nullptr) << "error " << GetLastError();
    }
    void TearDown() override
    {
        if (module_ != NULL)
            FreeLibrary(module_);
    }

    // The bytes of one resource; false when the module has no such resource.
    bool Read(LPCWSTR type, WORD id, WORD language, std::vector<BYTE> &bytes) const
    {
        HRSRC found = FindResourceExW(module_, type, MAKEINTRESOURCEW(id), language);
        if (found == NULL)
            return false;
        HGLOBAL loaded = LoadResource(module_, found);
        const BYTE *data = static_cast<const BYTE *>(LockResource(loaded));
        if (data == NULL)
            return false;
        bytes.assign(data, data + SizeofResource(module_, found));
        return true;
    }

    HMODULE module_ = NULL;
};

std::string IdText(LPCWSTR id)
{
    return IS_INTRESOURCE(id) ? std::to_string(reinterpret_cast<ULONG_PTR>(id)) : "\"" + Utf8FromWide(id) + "\"";
}

// ---- Inventory ----------------------------------------------------------------

BOOL CALLBACK CollectLanguage(HMODULE, LPCWSTR type, LPCWSTR name, WORD language, LONG_PTR found)
{
    reinterpret_cast<std::set<std::string> *>(found)->insert(IdText(type) + "/" + IdText(name) + "/" +
                                                             std::to_string(language));
    return TRUE;
}

BOOL CALLBACK CollectName(HMODULE module, LPCWSTR type, LPWSTR name, LONG_PTR found)
{
    EnumResourceLanguagesW(module, type, name, CollectLanguage, found);
    return TRUE;
}

BOOL CALLBACK CollectType(HMODULE module, LPWSTR type, LONG_PTR found)
{
    EnumResourceNamesW(module, type, CollectName, found);
    return TRUE;
}

TEST_F(SetupExe, HoldsExactlyTheInventory)
{
    std::set<std::string> expected;
    for (const ReferenceLanguage &l : ReferenceLanguages()) {
        std::string language = "/" + std::to_string(l.language);
        expected.insert("5/101" + language);  // RT_DIALOG IDD_SETUP_DIALOG
        for (int block = 10; block <= 13; block++)
            expected.insert("6/" + std::to_string(block) + language);
        expected.insert("16/1" + language);  // RT_VERSION
    }
    expected.insert("24/1/1033");   // RT_MANIFEST
    expected.insert("14/102/1033"); // RT_GROUP_ICON IDI_SETUP
    for (int icon = 1; icon <= 3; icon++)
        expected.insert("3/" + std::to_string(icon) + "/1033");

    std::set<std::string> found;
    EnumResourceTypesW(module_, CollectType, reinterpret_cast<LONG_PTR>(&found));
    EXPECT_EQ(found, expected);
}

// ---- Dialog template -------------------------------------------------------

// Reads little-endian fields from a resource, remembering any overrun.
struct Reader {
    const std::vector<BYTE> &bytes;
    size_t pos;
    bool overrun;
};

DWORD ReadValue(Reader &r, size_t size)
{
    if (r.pos + size > r.bytes.size()) {
        r.overrun = true;
        return 0;
    }
    DWORD value = 0;
    for (size_t i = 0; i < size; i++)
        value |= static_cast<DWORD>(r.bytes[r.pos + i]) << (8 * i);
    r.pos += size;
    return value;
}

WORD ReadWord(Reader &r) { return static_cast<WORD>(ReadValue(r, 2)); }
DWORD ReadDword(Reader &r) { return ReadValue(r, 4); }
short ReadShort(Reader &r) { return static_cast<short>(ReadWord(r)); }

std::wstring ReadText(Reader &r)
{
    std::wstring text;
    for (WORD c = ReadWord(r); c != 0 && !r.overrun; c = ReadWord(r))
        text += static_cast<wchar_t>(c);
    return text;
}

// A name or an ordinal; ordinals read as "#number".
std::string ReadNameOrOrdinal(Reader &r)
{
    WORD first = ReadWord(r);
    if (first == 0xFFFF)
        return "#" + std::to_string(ReadWord(r));
    if (first == 0)
        return "";
    r.pos -= 2;
    return Utf8FromWide(ReadText(r));
}

void AlignDword(Reader &r) { r.pos = (r.pos + 3) & ~static_cast<size_t>(3); }

std::string Hex(DWORD value)
{
    char text[16];
    wsprintfA(text, "0x%08lX", value);
    return text;
}

// The template as one line per field group, for a readable comparison.
std::string DescribeTemplate(const std::vector<BYTE> &bytes)
{
    Reader r{bytes, 0, false};
    std::string out;
    WORD version = ReadWord(r);
    WORD signature = ReadWord(r);
    out += "version " + std::to_string(version) + " signature " + Hex(signature) + "\n";
    out += "help " + std::to_string(ReadDword(r));
    out += " exstyle " + Hex(ReadDword(r));
    DWORD style = ReadDword(r);
    out += " style " + Hex(style) + "\n";
    WORD count = ReadWord(r);
    out += "rect " + std::to_string(ReadShort(r));
    out += "," + std::to_string(ReadShort(r));
    out += "," + std::to_string(ReadShort(r));
    out += "," + std::to_string(ReadShort(r)) + "\n";
    out += "menu '" + ReadNameOrOrdinal(r) + "' class '" + ReadNameOrOrdinal(r) + "'";
    out += " caption '" + Utf8FromWide(ReadText(r)) + "'\n";
    if (style & DS_SETFONT) {
        out += "font " + std::to_string(ReadWord(r));
        out += " weight " + std::to_string(ReadWord(r));
        out += " italic " + std::to_string(ReadValue(r, 1));
        out += " charset " + std::to_string(ReadValue(r, 1));
        out += " '" + Utf8FromWide(ReadText(r)) + "'\n";
    }
    for (WORD i = 0; i < count && !r.overrun; i++) {
        AlignDword(r);
        out += "control help " + std::to_string(ReadDword(r));
        out += " exstyle " + Hex(ReadDword(r));
        out += " style " + Hex(ReadDword(r));
        out += " rect " + std::to_string(ReadShort(r));
        out += "," + std::to_string(ReadShort(r));
        out += "," + std::to_string(ReadShort(r));
        out += "," + std::to_string(ReadShort(r));
        out += " id " + std::to_string(static_cast<int>(ReadDword(r)));
        out += " class '" + ReadNameOrOrdinal(r) + "'";
        out += " text '" + ReadNameOrOrdinal(r) + "'";
        out += " extra " + std::to_string(ReadWord(r)) + "\n";
    }
    if (r.overrun)
        out += "overrun\n";
    else if (bytes.size() - r.pos >= 4)
        out += std::to_string(bytes.size() - r.pos) + " bytes left over\n";
    return out;
}

// The reference template of each layout, from the file that DIALOG_TEMPLATES
// names: a line [layout], then the template as DescribeTemplate tells it.
std::map<std::string, std::string> ReferenceTemplates()
{
    std::map<std::string, std::string> templates;
    std::string layout;
    for (const std::string &line : DataLines(ReadNamedFile(L"DIALOG_TEMPLATES"))) {
        if (line.front() == '[' && line.back() == ']')
            layout = line.substr(1, line.size() - 2);
        else
            templates[layout] += line + "\n";
    }
    return templates;
}

TEST_F(SetupExe, DialogTemplateOfEachLanguageHasItsLayout)
{
    std::map<std::string, std::string> templates = ReferenceTemplates();
    ASSERT_FALSE(templates.empty()) << "DIALOG_TEMPLATES must name tests/resources/dialog_templates.txt";
    EXPECT_EQ(templates.count(""), 0u) << "a template before the first [layout] line";
    for (const ReferenceLanguage &l : ReferenceLanguages()) {
        std::vector<BYTE> bytes;
        ASSERT_TRUE(Read(RT_DIALOG, IDD_SETUP_DIALOG, l.language, bytes)) << l.language;
        ASSERT_EQ(templates.count(l.layout), 1u) << "language " << l.language << ": no template of " << l.layout;
        EXPECT_EQ(DescribeTemplate(bytes), templates[l.layout]) << "language " << l.language;
    }
}

// ---- String tables ---------------------------------------------------------

// The 16 texts of a string block as stored, counted lengths and all.
bool ReadStringBlock(const std::vector<BYTE> &bytes, std::vector<std::wstring> &texts)
{
    Reader r{bytes, 0, false};
    texts.clear();
    for (int i = 0; i < 16; i++) {
        WORD length = ReadWord(r);
        std::wstring text;
        for (WORD c = 0; c < length; c++)
            text += static_cast<wchar_t>(ReadWord(r));
        texts.push_back(text);
    }
    return !r.overrun;
}

// Every string of a language by id, read from its own blocks 10 to 13.
class StringTables : public SetupExe {
protected:
    std::map<UINT, std::wstring> Strings(WORD language)
    {
        std::map<UINT, std::wstring> strings;
        for (WORD block = 10; block <= 13; block++) {
            std::vector<BYTE> bytes;
            std::vector<std::wstring> texts;
            if (!Read(RT_STRING, block, language, bytes)) {
                ADD_FAILURE() << "language " << language << " has no string block " << block;
                continue;
            }
            EXPECT_TRUE(ReadStringBlock(bytes, texts)) << language << " block " << block;
            for (size_t i = 0; i < texts.size(); i++)
                strings[static_cast<UINT>((block - 1) * 16 + i)] = texts[i];
        }
        return strings;
    }
};

bool IsStringId(UINT id)
{
    return (id >= 151 && id <= 177) || (id >= IDS_OK && id <= IDS_SELECT_LANGUAGE);
}

// The ids that a language leaves without text: they load from that language as empty.
bool IsGap(WORD language, UINT id)
{
    return (language == 1027 && (id == 160 || id == 163)) ||
           ((language == 1032 || language == 1041) && id == 152);
}

bool EndsInBlank(WORD language, UINT id)
{
    static const UINT lithuanian[] = {151, 153, 154, 155, 156, 157, 164, 165, 167, 168, 170, 174, 177};
    if (language == 1025)
        return id == IDS_OK;
    if (language == 1063) {
        for (UINT blank : lithuanian)
            if (blank == id)
                return true;
    }
    return false;
}

TEST_F(StringTables, EveryLanguageHoldsEveryIdAndNoOther)
{
    for (const ReferenceLanguage &l : ReferenceLanguages()) {
        std::map<UINT, std::wstring> strings = Strings(l.language);
        for (const auto &entry : strings) {
            UINT id = entry.first;
            const std::wstring &text = entry.second;
            bool wanted = IsStringId(id) && !IsGap(l.language, id);
            EXPECT_EQ(!text.empty(), wanted) << "language " << l.language << " id " << id;
            if (text.empty())
                continue;
            EXPECT_EQ(text.back() == L' ', EndsInBlank(l.language, id))
                << "language " << l.language << " id " << id << " '" << Utf8FromWide(text) << "'";
            EXPECT_NE(text.front(), L' ') << "language " << l.language << " id " << id;
            // A text the compiler could not convert shows as U+FFFD or '?'.
            EXPECT_EQ(text.find_first_of(L"\xFFFD?"), std::wstring::npos)
                << "language " << l.language << " id " << id << " '" << Utf8FromWide(text) << "'";
        }
    }
}

// Where a wrong code page, a lost blank or a wrong letter would show.
TEST_F(StringTables, LabelsAreTheReferenceTexts)
{
    for (const ReferenceLanguage &l : ReferenceLanguages()) {
        std::map<UINT, std::wstring> strings = Strings(l.language);
        EXPECT_EQ(Utf8FromWide(strings[IDS_OK]), l.ok) << "language " << l.language;
        EXPECT_EQ(Utf8FromWide(strings[IDS_CANCEL]), l.cancel) << "language " << l.language;
        EXPECT_EQ(Utf8FromWide(strings[IDS_SELECT_LANGUAGE]), l.prompt) << "language " << l.language;
    }
}

// Every language's names held to the reference spellings, read as data (LANGID, code, "name" a line).
TEST_F(StringTables, EveryLanguagesNamesAreTheReferenceSpellings)
{
    std::vector<std::string> reference = DataLines(ReadNamedFile(L"LANGUAGE_NAMES"));
    ASSERT_FALSE(reference.empty()) << "LANGUAGE_NAMES must name tests/resources/language_names.tsv";
    std::map<WORD, std::map<UINT, std::wstring>> tables;
    std::map<WORD, int> rows;
    for (const std::string &line : reference) {
        std::vector<std::string> f = TabFields(line);
        std::string name;
        ASSERT_TRUE(f.size() == 3 && Unquote(f[2], name)) << "not LANGID, code, \"name\": " << line;
        WORD language = static_cast<WORD>(std::stoi(f[0]));
        UINT id = static_cast<UINT>(std::stoi(f[1]));
        if (tables.find(language) == tables.end())
            tables[language] = Strings(language);
        rows[language]++;
        EXPECT_EQ(Utf8FromWide(tables[language][id]), name) << "language " << language << " code " << id;
    }
    // Every resource language, and every code of each.
    std::vector<ReferenceLanguage> languages = ReferenceLanguages();
    for (const ReferenceLanguage &l : languages)
        EXPECT_EQ(rows[l.language], 27) << "language " << l.language << " in the reference";
    EXPECT_EQ(rows.size(), languages.size());
}

TEST_F(StringTables, EqualTextsWhereTheTablesHaveThem)
{
    // Portuguese (Brazil) and Portuguese (Portugal) agree in every string.
    EXPECT_EQ(Strings(1046), Strings(2070));

    // Thai names both Chinese languages alike.
    std::map<UINT, std::wstring> thai = Strings(1054);
    EXPECT_EQ(thai[171], thai[175]);
    EXPECT_FALSE(thai[171].empty());
}

// ---- Version block ---------------------------------------------------------

struct VersionNode {
    std::wstring key;
    WORD type;
    std::vector<BYTE> value;
    std::vector<VersionNode> children;
};

// One node of a version block and, below it, its children.
bool ReadVersionNode(const std::vector<BYTE> &bytes, size_t start, VersionNode &node)
{
    Reader r{bytes, start, false};
    WORD length = ReadWord(r);
    WORD valueLength = ReadWord(r);
    node.type = ReadWord(r);
    node.key = ReadText(r);
    AlignDword(r);
    size_t end = start + length;
    if (r.overrun || length < 6 || end > bytes.size())
        return false;
    size_t valueBytes = node.type == 1 ? 2u * valueLength : valueLength;
    if (r.pos + valueBytes > end)
        return false;
    node.value.assign(bytes.begin() + static_cast<std::ptrdiff_t>(r.pos),
                      bytes.begin() + static_cast<std::ptrdiff_t>(r.pos + valueBytes));
    r.pos += valueBytes;
    AlignDword(r);
    while (r.pos < end) {
        VersionNode child;
        if (!ReadVersionNode(bytes, r.pos, child))
            return false;
        Reader size{bytes, r.pos, false};
        r.pos += ReadWord(size);
        AlignDword(r);
        node.children.push_back(child);
    }
    return true;
}

// A text value up to its terminator.
std::string ValueText(const VersionNode &node)
{
    std::wstring text;
    for (size_t i = 0; i + 1 < node.value.size(); i += 2) {
        wchar_t c = static_cast<wchar_t>(node.value[i] | node.value[i + 1] << 8);
        if (c == 0)
            break;
        text += c;
    }
    return Utf8FromWide(text);
}

TEST_F(SetupExe, VersionBlockIsTheSameInEveryLanguage)
{
    std::vector<BYTE> english;
    ASSERT_TRUE(Read(RT_VERSION, VS_VERSION_INFO, 1033, english));
    for (const ReferenceLanguage &l : ReferenceLanguages()) {
        std::vector<BYTE> bytes;
        ASSERT_TRUE(Read(RT_VERSION, VS_VERSION_INFO, l.language, bytes)) << l.language;
        EXPECT_EQ(bytes, english) << "language " << l.language;
    }

    VersionNode root;
    ASSERT_TRUE(ReadVersionNode(english, 0, root));
    EXPECT_EQ(Utf8FromWide(root.key), "VS_VERSION_INFO");
    ASSERT_EQ(root.value.size(), sizeof(VS_FIXEDFILEINFO));
    VS_FIXEDFILEINFO fixed;
    memcpy(&fixed, root.value.data(), sizeof fixed);
    EXPECT_EQ(fixed.dwSignature, 0xFEEF04BDu);
    EXPECT_EQ(fixed.dwStrucVersion, 0x00010000u);
    // The version is the CMake project's, as the build configured it.
    const DWORD versionMS = SETUP_VERSION_MAJOR << 16 | SETUP_VERSION_MINOR;
    const DWORD versionLS = SETUP_VERSION_PATCH << 16 | SETUP_VERSION_TWEAK;
    EXPECT_EQ(fixed.dwFileVersionMS, versionMS);
    EXPECT_EQ(fixed.dwFileVersionLS, versionLS);
    EXPECT_EQ(fixed.dwProductVersionMS, versionMS);
    EXPECT_EQ(fixed.dwProductVersionLS, versionLS);
    EXPECT_EQ(fixed.dwFileFlagsMask, 0x17u);
    EXPECT_EQ(fixed.dwFileFlags, 0u);
    EXPECT_EQ(fixed.dwFileOS, static_cast<DWORD>(VOS__WINDOWS32));
    EXPECT_EQ(fixed.dwFileType, static_cast<DWORD>(VFT_APP));
    EXPECT_EQ(fixed.dwFileSubtype, 0u);
    EXPECT_EQ(fixed.dwFileDateMS, 0u);
    EXPECT_EQ(fixed.dwFileDateLS, 0u);

    ASSERT_EQ(root.children.size(), 2u);
    const VersionNode &stringInfo = root.children[0];
    EXPECT_EQ(Utf8FromWide(stringInfo.key), "StringFileInfo");
    ASSERT_EQ(stringInfo.children.size(), 1u);
    const VersionNode &table = stringInfo.children[0];
    EXPECT_EQ(Utf8FromWide(table.key), "040404b0");
    const char *const entries[][2] = {
        {"FileDescription", "Driver Setup Program"},
        {"FileVersion", SETUP_VERSION_TEXT},
        {"InternalName", "Driver Setup Program"},
        {"LegalCopyright", ""},
        {"OriginalFilename", "Setup.exe"},
        {"ProductName", "Driver Setup Program"},
        {"ProductVersion", SETUP_VERSION_TEXT},
    };
    ASSERT_EQ(table.children.size(), sizeof entries / sizeof entries[0]);
    for (size_t i = 0; i < table.children.size(); i++) {
        EXPECT_EQ(Utf8FromWide(table.children[i].key), entries[i][0]) << i;
        EXPECT_EQ(table.children[i].type, 1) << entries[i][0];
        EXPECT_EQ(ValueText(table.children[i]), entries[i][1]) << entries[i][0];
    }

    const VersionNode &varInfo = root.children[1];
    EXPECT_EQ(Utf8FromWide(varInfo.key), "VarFileInfo");
    ASSERT_EQ(varInfo.children.size(), 1u);
    EXPECT_EQ(Utf8FromWide(varInfo.children[0].key), "Translation");
    // Language 0x0404, code page 0x04B0: the string block's key, not English's 0x0409.
    EXPECT_EQ(varInfo.children[0].value, (std::vector<BYTE>{0x04, 0x04, 0xB0, 0x04}));
}

// ---- Manifest --------------------------------------------------------------

struct Element {
    std::string name;
    std::map<std::string, std::string> attributes;
    std::string text;  // up to the next tag
};

// The start tags of an XML text in order, with their attributes; comments,
// the declaration and end tags are skipped. Enough for a flat manifest.
std::vector<Element> StartTags(const std::string &xml)
{
    std::vector<Element> elements;
    size_t pos = 0;
    while ((pos = xml.find('<', pos)) != std::string::npos) {
        if (xml.compare(pos, 4, "<!--") == 0) {
            pos = xml.find("-->", pos);
            continue;
        }
        size_t end = xml.find('>', pos);
        if (end == std::string::npos)
            break;
        if (xml[pos + 1] == '/' || xml[pos + 1] == '?') {
            pos = end;
            continue;
        }
        std::string tag = xml.substr(pos + 1, end - pos - 1);
        Element element;
        size_t nameEnd = tag.find_first_of(" /");
        element.name = tag.substr(0, nameEnd);
        size_t at = nameEnd;
        while (at != std::string::npos && (at = tag.find('=', at)) != std::string::npos) {
            size_t keyStart = tag.find_last_of(' ', at) + 1;
            size_t valueEnd = tag.find('"', at + 2);
            element.attributes[tag.substr(keyStart, at - keyStart)] = tag.substr(at + 2, valueEnd - at - 2);
            at = valueEnd;
        }
        element.text = xml.substr(end + 1, xml.find('<', end) - end - 1);
        elements.push_back(element);
        pos = end;
    }
    return elements;
}

TEST_F(SetupExe, ManifestIsUtf8WithBomAndCrLf)
{
    std::vector<BYTE> bytes;
    ASSERT_TRUE(Read(RT_MANIFEST, 1, 1033, bytes));  // CREATEPROCESS_MANIFEST_RESOURCE_ID
    ASSERT_GE(bytes.size(), 3u);
    EXPECT_EQ(bytes[0], 0xEF);
    EXPECT_EQ(bytes[1], 0xBB);
    EXPECT_EQ(bytes[2], 0xBF);
    size_t lines = 0;
    for (size_t i = 0; i < bytes.size(); i++) {
        if (bytes[i] == '\n') {
            EXPECT_TRUE(i > 0 && bytes[i - 1] == '\r') << "bare LF at " << i;
            lines++;
        }
        if (bytes[i] == '\r') {
            EXPECT_TRUE(i + 1 < bytes.size() && bytes[i + 1] == '\n') << "bare CR at " << i;
        }
    }
    EXPECT_GT(lines, 10u);
    EXPECT_EQ(bytes.back(), '\n');
}

TEST_F(SetupExe, ManifestSettings)
{
    std::vector<BYTE> bytes;
    ASSERT_TRUE(Read(RT_MANIFEST, 1, 1033, bytes));
    std::vector<Element> tags = StartTags(std::string(bytes.begin(), bytes.end()));

    std::vector<std::string> names;
    for (const Element &e : tags)
        names.push_back(e.name);
    const std::vector<std::string> order = {
        "assembly", "assemblyIdentity", "description", "dependency", "dependentAssembly",
        "assemblyIdentity", "trustInfo", "security", "requestedPrivileges", "requestedExecutionLevel",
        "compatibility", "application", "supportedOS", "supportedOS",
    };
    ASSERT_EQ(names, order);

    typedef std::map<std::string, std::string> Attributes;
    EXPECT_EQ(tags[0].attributes,
              (Attributes{{"xmlns", "urn:schemas-microsoft-com:asm.v1"}, {"manifestVersion", "1.0"}}));
    EXPECT_EQ(tags[1].attributes, (Attributes{{"type", "win32"}, {"name", " "}, {"version", "5.1.0.0"},
                                              {"processorArchitecture", "*"}}));
    EXPECT_EQ(tags[2].text, " ");
    EXPECT_EQ(tags[5].attributes,
              (Attributes{{"type", "win32"}, {"name", "Microsoft.Windows.Common-Controls"}, {"version", "6.0.0.0"},
                          {"publicKeyToken", "6595b64144ccf1df"}, {"language", "*"},
                          {"processorArchitecture", "*"}}));
    EXPECT_EQ(tags[6].attributes, (Attributes{{"xmlns", "urn:schemas-microsoft-com:asm.v3"}}));
    EXPECT_EQ(tags[9].attributes, (Attributes{{"level", "requireAdministrator"}, {"uiAccess", "false"}}));
    EXPECT_EQ(tags[10].attributes, (Attributes{{"xmlns", "urn:schemas-microsoft-com:compatibility.v1"}}));
    EXPECT_EQ(tags[12].attributes, (Attributes{{"Id", "{e2011457-1546-43c5-a5fe-008deee3d3f0}"}}));
    EXPECT_EQ(tags[13].attributes, (Attributes{{"Id", "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}"}}));
}

TEST_F(SetupExe, ManifestMakesAnActivationContext)
{
    // The loader parses the manifest and finds the common controls it names.
    WCHAR path[MAX_PATH];
    GetEnvironmentVariableW(L"SETUP_EXE", path, MAX_PATH);
    ACTCTXW context;
    ZeroMemory(&context, sizeof context);
    context.cbSize = sizeof context;
    context.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
    context.lpSource = path;
    context.lpResourceName = CREATEPROCESS_MANIFEST_RESOURCE_ID;
    HANDLE handle = CreateActCtxW(&context);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE) << "error " << GetLastError();
    ReleaseActCtx(handle);
}

// ---- Icon ------------------------------------------------------------------

TEST_F(SetupExe, IconGroupHasThreeDibImages)
{
    std::vector<BYTE> group;
    ASSERT_TRUE(Read(RT_GROUP_ICON, IDI_SETUP, 1033, group));
    Reader r{group, 0, false};
    EXPECT_EQ(ReadWord(r), 0);  // reserved
    EXPECT_EQ(ReadWord(r), 1);  // icon
    ASSERT_EQ(ReadWord(r), 3);

    const struct {
        BYTE colours;
        WORD bits;
        DWORD size;
    } expected[] = {{2, 1, 304}, {16, 4, 744}, {16, 4, 744}};
    std::vector<std::vector<BYTE>> images;
    for (WORD id = 1; id <= 3; id++) {
        SCOPED_TRACE("image " + std::to_string(id));
        const auto &e = expected[id - 1];
        EXPECT_EQ(ReadValue(r, 1), 32u);  // width
        EXPECT_EQ(ReadValue(r, 1), 32u);  // height
        EXPECT_EQ(ReadValue(r, 1), e.colours);
        EXPECT_EQ(ReadValue(r, 1), 0u);
        EXPECT_EQ(ReadWord(r), 1);        // planes
        EXPECT_EQ(ReadWord(r), e.bits);
        EXPECT_EQ(ReadDword(r), e.size);
        EXPECT_EQ(ReadWord(r), id);       // RT_ICON id

        std::vector<BYTE> image;
        ASSERT_TRUE(Read(RT_ICON, id, 1033, image));
        ASSERT_EQ(image.size(), e.size);
        BITMAPINFOHEADER header;
        memcpy(&header, image.data(), sizeof header);
        EXPECT_EQ(header.biSize, sizeof(BITMAPINFOHEADER));  // a DIB, not a PNG
        EXPECT_EQ(header.biWidth, 32);
        EXPECT_EQ(header.biHeight, 64);  // colour bitmap and mask
        EXPECT_EQ(header.biPlanes, 1);
        EXPECT_EQ(header.biBitCount, e.bits);
        EXPECT_EQ(header.biCompression, static_cast<DWORD>(BI_RGB));
        images.push_back(image);
    }
    EXPECT_FALSE(r.overrun);
    ASSERT_EQ(images.size(), 3u);
    EXPECT_NE(images[1], images[2]);
}

}  // namespace
