// Finds a program's dialog from outside and reads it as a user sees it, for the
// tests, the preview, the demo and the benchmark. Reports JSON on standard
// output, one object a line.
//
//   DialogProbe dialog LAUNCHER_PATH ANSWER [--select CODE] [--timeout MS]
//     reads the dialog of the running LAUNCHER_PATH, picks the item of CODE
//     when asked, answers (ok, cancel, enter, enter-on-cancel, escape, close),
//     and reports what it read and, once the launcher exits or MS have passed,
//     the other windows it showed, the processes it started and its exit code
//   DialogProbe wait LAUNCHER_PATH [TIMEOUT_MS]
//     returns once that dialog is shown, leaving it open; reports nothing
//   DialogProbe show PROGRAM [drop]
//     starts PROGRAM, drops its language list down when asked, reports what
//     the dialog shows and where it and its list are on the screen, and
//     cancels it on a line from standard input
//   DialogProbe time ROUNDS [--mark FOLDER] PROGRAM...
//     starts the programs in turn, ROUNDS times, and reports each start: the
//     microseconds from CreateProcessW to its first visible top-level window,
//     and its peak working set once idle. With --mark it looks up
//     FOLDER\.mark-ROUND-INDEX-start before each start and
//     FOLDER\.mark-ROUND-INDEX-shown once the window is visible, outside the
//     timed span, so that a medium that logs lookups tells what each start
//     read before its window was visible.
//   DialogProbe list PATTERN
//     the entries that FindFirstFileW/FindNextFileW give for PATTERN, in their
//     order, with their attributes
//   DialogProbe version
//     what GetVersionExW tells this program (run it under the launcher's file
//     name to learn what Wine's per-program version setting gives the launcher)
//
// Each option takes its value as --option VALUE or as --option=VALUE.
// Exit code 0 when the dialog was found (and, for show, closed), 1 when no
// dialog appeared in time, 2 on a usage error.
#include <windows.h>

#include <string>
#include <vector>

#include "CommandLine.h"
#include "ConsoleText.h"
#include "ProbeCommands.h"
#include "ProbeWindows.h"

static const int kExitUsage = 2;

// dialog LAUNCHER ANSWER [--select CODE] [--timeout MS]
static int RunDialogCommand(int argc, const wchar_t *const *argv)
{
    Answer answer = ParseAnswer(argv[3]);
    if (answer == Answer::Unknown)
        return kExitUsage;
    enum { SELECT = 0, TIMEOUT, OPTIONS };
    static const LPCWSTR kOptions[OPTIONS] = {L"--select", L"--timeout"};
    int selectCode = 0;
    DWORD timeoutMs = kDefaultTimeoutMs;
    for (int i = 4; i < argc; i++) {
        std::wstring value;
        size_t which;
        if (MatchOneOfOptions(argc, argv, &i, kOptions, OPTIONS, &which, &value) != OPTION_VALUE)
            return kExitUsage;
        if (which == SELECT)
            selectCode = _wtoi(value.c_str());
        else
            timeoutMs = static_cast<DWORD>(_wtoi(value.c_str()));
    }
    return RunDialogAnswer(argv[2], answer, selectCode, timeoutMs);
}

// time ROUNDS [--mark FOLDER] PROGRAM...
static int RunTimeCommand(int argc, const wchar_t *const *argv)
{
    int first = 3;
    std::wstring markFolder;
    switch (MatchOptionValue(argc, argv, &first, L"--mark", &markFolder)) {
    case OPTION_VALUE:
        first++;
        break;
    case OPTION_NO_VALUE:
        return kExitUsage;
    case OPTION_OTHER:
        break;
    }
    if (first >= argc)
        return kExitUsage;
    return RunTimings(_wtoi(argv[2]), std::vector<std::wstring>(argv + first, argv + argc), markFolder);
}

static int RunCommand(int argc, const wchar_t *const *argv)
{
    const std::wstring command = argc > 1 ? argv[1] : L"";
    if (command == L"dialog" && argc >= 4)
        return RunDialogCommand(argc, argv);
    if (command == L"wait" && (argc == 3 || argc == 4))
        return WaitForDialog(argv[2], argc == 4 ? static_cast<DWORD>(_wtoi(argv[3])) : kDefaultTimeoutMs);
    if (command == L"show" && (argc == 3 || (argc == 4 && std::wstring(argv[3]) == L"drop")))
        return ShowAndHold(argv[2], argc == 4);
    if (command == L"time" && argc >= 4)
        return RunTimeCommand(argc, argv);
    if (command == L"list" && argc == 3)
        return RunListing(argv[2]);
    if (command == L"version" && argc == 2)
        return RunVersionReport();
    return kExitUsage;
}

int wmain(int argc, wchar_t **argv)
{
    int status = RunCommand(argc, argv);
    if (status == kExitUsage)
        WriteText(STD_ERROR_HANDLE, L"usage: DialogProbe dialog LAUNCHER ANSWER [--select CODE] [--timeout MS] | "
                                    L"wait LAUNCHER [MS] | show PROGRAM [drop] | time ROUNDS [--mark FOLDER] "
                                    L"PROGRAM... | list PATTERN | version\n"
                                    L"Each option takes its value as --option VALUE or as --option=VALUE.\n");
    return status;
}
