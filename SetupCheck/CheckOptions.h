// The checker's command line: what it is asked to read and how to report it.
#ifndef SETUPCHECK_CHECK_OPTIONS_H
#define SETUPCHECK_CHECK_OPTIONS_H

#include <windows.h>

#include <string>

enum ReportFormat {
    REPORT_TEXT = 0,  // for a person
    REPORT_JSON,      // --json
    REPORT_SARIF      // --sarif
};

struct CheckOptions {
    ReportFormat format = REPORT_TEXT;
    bool asWritten = false;      // --as-written
    std::wstring rootArgument;   // PACKAGE_ROOT as given; empty: the checker's own folder
    std::wstring mediumFile;     // --medium-findings FILE; empty for none
    unsigned oldestWindows = 0;  // --oldest-windows as 0xMMmm; 0: the launcher's own
};

// What the command line asks for.
enum CommandRequest {
    COMMAND_CHECK = 0,  // check the package the options name
    COMMAND_HELP,       // print the usage
    COMMAND_VERSION,    // print the version
    COMMAND_WRONG       // a wrong command line; the message says why
};

// The usage, as --help prints it and a wrong command line ends with.
extern const WCHAR kCheckUsage[];

// Reads the arguments after the program's name into `options`; for
// COMMAND_WRONG, `message` receives why.
CommandRequest ParseCheckOptions(int argc, const wchar_t *const *argv, CheckOptions *options, std::wstring *message);

// The package root as the launcher would form it from `argument`: full,
// without a trailing separator, a drive's root as the bare drive; the
// checker's own folder for an empty argument. FALSE, with `message` saying
// why, when it cannot be formed or is no folder that can be listed.
BOOL GetPackageRoot(const std::wstring &argument, std::wstring *root, std::wstring *message);

// The folder of this program, where Setup.exe sits in a release.
std::wstring GetCheckerDirectory(void);

#endif
