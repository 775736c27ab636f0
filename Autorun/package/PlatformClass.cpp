#include "package/PlatformClass.h"

typedef void(WINAPI *GetNativeSystemInfoProc)(LPSYSTEM_INFO);

PlatformClass PlatformClassFromFacts(BOOL versionKnown, DWORD platformId, WORD processorArchitecture)
{
    if (!versionKnown)
        return PLATFORM_CLASS_WIN32;
    if (platformId == VER_PLATFORM_WIN32_WINDOWS)
        return PLATFORM_CLASS_NONE;
    if (platformId == VER_PLATFORM_WIN32_NT && processorArchitecture == PROCESSOR_ARCHITECTURE_AMD64)
        return PLATFORM_CLASS_WIN64;
    return PLATFORM_CLASS_WIN32;
}

PlatformClass GetPlatformClass(void)
{
    // Looked up at run time: Windows 2000 and the 9x family lack it, and a 32-bit
    // process on 64-bit Windows is shown an x86 machine by GetSystemInfo.
    SYSTEM_INFO system = {};
    FARPROC proc = GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "GetNativeSystemInfo");
    if (proc != NULL)
        reinterpret_cast<GetNativeSystemInfoProc>(reinterpret_cast<void(WINAPI *)(void)>(proc))(&system);
    else
        GetSystemInfo(&system);

    // Older systems refuse the extended structure but accept the plain one.
    OSVERSIONINFOEXW version = {};
    version.dwOSVersionInfoSize = sizeof(OSVERSIONINFOEXW);
    BOOL known = GetVersionExW(reinterpret_cast<LPOSVERSIONINFOW>(&version));
    if (!known) {
        version.dwOSVersionInfoSize = sizeof(OSVERSIONINFOW);
        known = GetVersionExW(reinterpret_cast<LPOSVERSIONINFOW>(&version));
    }
    return PlatformClassFromFacts(known, version.dwPlatformId, system.wProcessorArchitecture);
}
