// Writes the checker's SARIF log with one result of every finding id it knows,
// in locations whose names need encoding, so that the validators see every rule
// and every kind of location the checker can write.
#include <windows.h>

#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "FindingRules.h"
#include "Sarif.h"
#include "TextCoding.h"

int main()
{
    PackageFacts facts = {};
    facts.root = L"Z:\\drivers\\Model 9 #2 \u00e9dition";
    static const wchar_t *const kFolders[] = {
        L"", L"WIN32", L"WIN64\\German", L"WIN32\\a b", L"WIN32\\Fran\u00e7ais", L"WIN32\\100%#?",
        L"WIN32\\English\\install.exe", L"WIN64\\\u65e5\u672c\u8a9e", L"WIN32\\German.",
    };
    size_t count = 0;
    const FindingRule *rules = GetFindingRules(&count);
    std::vector<Finding> findings;
    for (size_t i = 0; i < count; i++) {
        const wchar_t *folder = kFolders[i % (sizeof(kFolders) / sizeof(kFolders[0]))];
        std::wstring id(rules[i].id, rules[i].id + strlen(rules[i].id));
        Finding finding(static_cast<FindingId>(i),
                        folder[0] ? (i % 2 ? PLATFORM_CLASS_WIN64 : PLATFORM_CLASS_WIN32) : PLATFORM_CLASS_NONE, folder,
                        L"A finding of " + id + L" about \"" + folder + L"\", with a line break\nand a tab\t in it.");
        findings.push_back(finding);
    }
    std::wstring log = FormatSarifLog(facts, findings, L"0.0.0-test");
    std::string bytes = Utf8FromWide(log);
    fwrite(bytes.data(), 1, bytes.size(), stdout);
    return 0;
}
