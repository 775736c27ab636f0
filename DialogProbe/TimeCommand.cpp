#include "ProbeCommands.h"

#include <psapi.h>

#include "ConsoleText.h"
#include "JsonText.h"
#include "OwnedHandle.h"
#include "ProbeWindows.h"

static double ElapsedMicroseconds(LARGE_INTEGER start, LARGE_INTEGER end, LARGE_INTEGER frequency)
{
    return (end.QuadPart - start.QuadPart) * 1e6 / frequency.QuadPart;
}

// Looks up FOLDER\.mark-ROUND-INDEX-WHAT; an empty folder marks nothing.
static void MarkMoment(const std::wstring &folder, int round, int index, const WCHAR *what)
{
    if (folder.empty())
        return;
    std::wstring path = folder + L"\\.mark-" + std::to_wstring(round) + L"-" + std::to_wstring(index) + L"-" + what;
    GetFileAttributesW(path.c_str());
}

// One measured start, reported as one line.
static void TimeOneStart(int round, int index, const std::wstring &path, LARGE_INTEGER frequency,
                         const std::wstring &markFolder)
{
    std::wstring line = L"{\"round\":" + JsonNumber(round) + L",\"index\":" + JsonNumber(index);
    StartedProgram process;
    LARGE_INTEGER start, shown;
    MarkMoment(markFolder, round, index, L"start");
    QueryPerformanceCounter(&start);
    if (!StartProgram(path, &process)) {
        WriteText(STD_OUTPUT_HANDLE, line + L",\"status\":\"nostart\"}\n");
        return;
    }
    WindowQuery query = {process.processId, NULL, false};
    HWND window = WaitForWindow(query, process.process.Get(), kStartTimeoutMs, kStartPollMs);
    QueryPerformanceCounter(&shown);
    MarkMoment(markFolder, round, index, L"shown");
    if (window == NULL) {
        // A program that showed nothing in time is not left running into the next start.
        line += L",\"status\":\"nowindow\"";
        TerminateProcess(process.process.Get(), 1);
    } else {
        // Let the first paint and the start-up work after showing finish before
        // the peak is read.
        WaitForInputIdle(process.process.Get(), 2000);
        PROCESS_MEMORY_COUNTERS memory = {};
        GetProcessMemoryInfo(process.process.Get(), &memory, sizeof memory);
        std::wstring className = GetClassText(window);
        BOOL closed = CloseDialogAndWait(process.process.Get(), window);
        line += L",\"status\":" + std::wstring(closed ? L"\"ok\"" : L"\"killed\"") + L",\"microseconds\":" +
                JsonNumber(static_cast<long long>(ElapsedMicroseconds(start, shown, frequency) + 0.5)) +
                L",\"peak_working_set\":" + JsonNumber(memory.PeakWorkingSetSize) + L",\"class\":" +
                JsonString(className);
    }
    WriteText(STD_OUTPUT_HANDLE, line + L"}\n");
}

int RunTimings(int rounds, const std::vector<std::wstring> &programs, const std::wstring &markFolder)
{
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    for (int round = 0; round < rounds; ++round) {
        for (size_t index = 0; index < programs.size(); ++index)
            TimeOneStart(round, static_cast<int>(index), programs[index], frequency, markFolder);
    }
    return 0;
}
