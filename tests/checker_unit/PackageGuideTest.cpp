#include <gtest/gtest.h>

#include <windows.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "FindingRules.h"
#include "Findings.h"
#include "TextCoding.h"
#include "WholeFile.h"
#include "WindowsReading.h"
#include "catalogue/LanguageCatalogue.h"
#include "package/PlatformClass.h"

namespace {

struct GuideRow {
    int code;
    std::string folder;              // the text between the backquotes of the Folder cell
    std::vector<std::string> langIds;  // the backquoted words of the last cell
};

std::string ReadGuide()
{
    WCHAR path[MAX_PATH];
    DWORD length = GetEnvironmentVariableW(L"PACKAGES_MD", path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return std::string();
    std::string bytes;
    ReadWholeFile(path, SIZE_MAX, &bytes);
    return bytes;
}

std::vector<std::string> Cells(const std::string &line)
{
    std::vector<std::string> cells;
    std::string cell;
    std::istringstream in(line.substr(1));
    while (std::getline(in, cell, '|')) {
        size_t first = cell.find_first_not_of(' ');
        size_t last = cell.find_last_not_of(" \r");
        cells.push_back(first == std::string::npos ? std::string() : cell.substr(first, last - first + 1));
    }
    return cells;
}

std::vector<std::string> Quoted(const std::string &cell)
{
    std::vector<std::string> words;
    for (size_t open = cell.find('`'); open != std::string::npos; open = cell.find('`', open)) {
        size_t close = cell.find('`', open + 1);
        if (close == std::string::npos)
            break;
        words.push_back(cell.substr(open + 1, close - open - 1));
        open = close + 1;
    }
    return words;
}

// The cells of each row of the table under `heading`, up to the next heading.
std::vector<std::vector<std::string> > TableRows(const std::string &guide, const std::string &heading)
{
    std::vector<std::vector<std::string> > rows;
    std::istringstream in(guide);
    std::string line;
    bool inSection = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.compare(0, 1, "#") == 0)
            inSection = line == heading;
        else if (inSection && line.compare(0, 2, "| ") == 0)
            rows.push_back(Cells(line));
    }
    return rows;
}

// The rows of the table under "## Folder names" (those that start with a code).
std::vector<GuideRow> FolderTable(const std::string &guide)
{
    std::vector<GuideRow> rows;
    for (const std::vector<std::string> &cells : TableRows(guide, "## Folder names")) {
        if (cells.empty() || cells[0].empty() || !isdigit(static_cast<unsigned char>(cells[0][0])))
            continue;
        GuideRow row = {atoi(cells[0].c_str()), "", {}};
        std::vector<std::string> folder = cells.size() > 1 ? Quoted(cells[1]) : std::vector<std::string>();
        row.folder = folder.size() == 1 && cells[1] == "`" + folder[0] + "`" ? folder[0] : "(not one quoted name)";
        if (cells.size() > 3)
            row.langIds = Quoted(cells[3]);
        rows.push_back(row);
    }
    return rows;
}

std::wstring Wide(const std::string &ascii)
{
    return WideFromAscii(ascii.c_str());
}

std::string Narrow(const WCHAR *text)
{
    std::string out;
    for (; *text; text++)
        out += static_cast<char>(*text);
    return out;
}

// The guide's table of findings is the checker's, the one each finding takes
// its severity from: the same ids, each once, each with its severity and its
// sentence, word for word.
TEST(PackageGuide, FindingsAreTheCheckersTable)
{
    std::map<std::string, std::vector<std::string> > guide;
    for (const std::vector<std::string> &cells : TableRows(ReadGuide(), "### Findings")) {
        std::vector<std::string> id = cells.empty() ? std::vector<std::string>() : Quoted(cells[0]);
        if (cells.size() < 3 || id.size() != 1 || cells[0] != "`" + id[0] + "`")
            continue;  // the heading row
        EXPECT_EQ(guide.count(id[0]), 0u) << id[0] << " is listed more than once";
        guide[id[0]] = std::vector<std::string>(cells.begin() + 1, cells.end());
    }
    size_t count = 0;
    const FindingRule *rules = GetFindingRules(&count);
    ASSERT_GT(count, 0u);
    std::map<std::string, int> table;
    for (size_t i = 0; i < count; i++) {
        EXPECT_EQ(table.count(rules[i].id), 0u) << rules[i].id << " is in the table more than once";
        table[rules[i].id] = 1;
        std::map<std::string, std::vector<std::string> >::const_iterator row = guide.find(rules[i].id);
        if (row == guide.end()) {
            ADD_FAILURE() << "the guide lacks " << rules[i].id << " (" << SeverityName(rules[i].severity) << ")";
            continue;
        }
        ASSERT_EQ(row->second.size(), 2u) << rules[i].id << ": cells after the id";
        EXPECT_EQ(row->second[0], SeverityName(rules[i].severity)) << rules[i].id;
        EXPECT_EQ(row->second[1], rules[i].help) << rules[i].id;
    }
    for (const auto &row : guide)
        EXPECT_EQ(table.count(row.first), 1u) << "the table lacks " << row.first << ", which the guide lists";
}

// The guide's table of folder names is the catalogue's, row for row, so that
// what authors read is what the launcher matches.
TEST(PackageGuide, FolderNamesAreTheCatalogue)
{
    std::string guide = ReadGuide();
    ASSERT_FALSE(guide.empty()) << "PACKAGES_MD must name docs/packages.md";
    std::vector<GuideRow> rows = FolderTable(guide);
    ASSERT_EQ(rows.size(), 27u) << "rows in the table under \"## Folder names\"";
    for (size_t i = 0; i < rows.size(); i++) {
        const GuideRow &row = rows[i];
        EXPECT_EQ(row.code, LANGUAGE_CODE_FIRST + static_cast<int>(i)) << "row " << i + 1 << ": codes in order";
        WCHAR folder[LANGUAGE_FOLDER_NAME_SIZE];
        FolderNameFromLanguageCode(row.code, folder);
        EXPECT_EQ(row.folder, Narrow(folder)) << "code " << row.code;
        EXPECT_EQ(LanguageCodeFromFolderName(Wide(row.folder).c_str()), row.code) << row.folder;
    }
}

// The system languages each row names are those the catalogue maps to its
// code, all of them and no other.
TEST(PackageGuide, SystemLanguagesAreTheCatalogue)
{
    std::vector<GuideRow> rows = FolderTable(ReadGuide());
    ASSERT_EQ(rows.size(), 27u);
    std::map<unsigned long, int> listed;
    for (const GuideRow &row : rows) {
        for (const std::string &word : row.langIds) {
            char *end = NULL;
            unsigned long langId = strtoul(word.c_str(), &end, 16);
            ASSERT_TRUE(word.size() == 4 && *end == '\0') << "\"" << word << "\" in the row of " << row.folder;
            EXPECT_EQ(listed.count(langId), 0u) << word << " is named twice";
            listed[langId] = row.code;
            EXPECT_EQ(LanguageCodeFromLangId(static_cast<LANGID>(langId)), row.code) << word;
        }
    }
    for (unsigned long langId = 0; langId <= 0xffff; langId++) {
        int code = LanguageCodeFromLangId(static_cast<LANGID>(langId));
        if (code != LANGUAGE_CODE_ENGLISH) {
            EXPECT_EQ(listed.count(langId) ? listed[langId] : 0, code) << std::hex << langId << " is not in the guide";
        }
    }
}

}  // namespace

// Windows on ARM tells an x86 program such as the launcher the machine its
// emulation offers (Microsoft's page for GetNativeSystemInfo): x86 on Windows
// 10 on ARM, x64 on Windows 11 on ARM. The guide's rows for them name the
// folder the launcher's rule picks from that answer, and the checker names
// each among the Windows of that folder. Wine runs on x86 machines alone, so
// the launcher cannot be shown these answers here.
TEST(PackageGuide, WindowsOnArmGetTheFolderTheLauncherPicks)
{
    static const struct {
        const char *windows;
        WORD toldArchitecture;
    } kArm[] = {
        {"Windows 10 on ARM", PROCESSOR_ARCHITECTURE_INTEL},
        {"Windows 11 on ARM", PROCESSOR_ARCHITECTURE_AMD64},
    };
    static const char *const kFolders[] = {"(none)", "WIN32", "WIN64"};
    std::vector<std::vector<std::string> > rows = TableRows(ReadGuide(), "## Which Windows gets which folder");
    ASSERT_FALSE(rows.empty()) << "no table under \"## Which Windows gets which folder\"";
    for (const auto &arm : kArm) {
        PlatformClass platformClass = PlatformClassFromFacts(TRUE, VER_PLATFORM_WIN32_NT, arm.toldArchitecture);
        ASSERT_TRUE(platformClass == PLATFORM_CLASS_WIN32 || platformClass == PLATFORM_CLASS_WIN64) << arm.windows;
        int found = 0;
        for (const auto &cells : rows) {
            if (cells.size() < 2 || cells[0].compare(0, strlen(arm.windows), arm.windows) != 0)
                continue;
            found++;
            EXPECT_EQ(Quoted(cells[1]), std::vector<std::string>(1, kFolders[platformClass])) << arm.windows;
        }
        EXPECT_EQ(found, 1) << "rows for " << arm.windows;
        EXPECT_NE(Narrow(WindowsOfPlatformClass(platformClass)).find(arm.windows), std::string::npos)
            << Narrow(WindowsOfPlatformClass(platformClass));
        EXPECT_EQ(Narrow(WindowsOfPlatformClass(platformClass == PLATFORM_CLASS_WIN32 ? PLATFORM_CLASS_WIN64 : PLATFORM_CLASS_WIN32)).find(arm.windows), std::string::npos);
    }
}
