// The probe's commands, each run from its command line's values; each
// returns the probe's exit code: 0 done, 1 no dialog (or window) in time.
#ifndef DIALOGPROBE_PROBE_COMMANDS_H
#define DIALOGPROBE_PROBE_COMMANDS_H

#include <windows.h>

#include <string>
#include <vector>

// How the dialog is answered: ok, cancel, enter, enter-on-cancel, escape, close.
enum class Answer { Unknown, Ok, Cancel, Enter, EnterOnCancel, Escape, Close };


// The answer `name` names; Answer::Unknown for none.
Answer ParseAnswer(const std::wstring &name);

// dialog: reads the dialog of the running `launcherPath`, picks the item of
// `selectCode` (0: none), answers, and reports what it read and, once the
// launcher exits or `timeoutMs` have passed, what else it showed and started.
int RunDialogAnswer(const std::wstring &launcherPath, Answer answer, int selectCode, DWORD timeoutMs);

// wait: returns once the dialog of the running `launcherPath` is shown,
// leaving it open, or `timeoutMs` have passed; reports nothing.
int WaitForDialog(const std::wstring &launcherPath, DWORD timeoutMs);

// show: starts `path`, drops its language list down when asked, reports the
// dialog and where it is on the screen, and cancels it on a line from standard input.
int ShowAndHold(const std::wstring &path, BOOL drop);

// time: starts the programs in turn, `rounds` times, and reports each start.
int RunTimings(int rounds, const std::vector<std::wstring> &programs, const std::wstring &markFolder);

// list: the entries FindFirstFileW/FindNextFileW give for `pattern`, in their order.
int RunListing(const std::wstring &pattern);

// version: what GetVersionExW tells this program.
int RunVersionReport(void);

#endif
