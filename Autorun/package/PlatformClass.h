// Which platform folder of the package fits the running system.
#ifndef AUTORUN_PLATFORM_CLASS_H
#define AUTORUN_PLATFORM_CLASS_H

#include <windows.h>

enum PlatformClass {
    PLATFORM_CLASS_NONE = 0,   // the Windows 9x family: nothing is searched or started
    PLATFORM_CLASS_WIN32 = 1,  // "WIN32": every other system, and the fallback
    PLATFORM_CLASS_WIN64 = 2   // "WIN64": 64-bit Windows on an x64 processor
};

// The decision over the three facts: whether the version could be learned, its
// platform id, and the native processor architecture.
PlatformClass PlatformClassFromFacts(BOOL versionKnown, DWORD platformId, WORD processorArchitecture);

// Gathers the facts from the running system and classifies it.
PlatformClass GetPlatformClass(void);

#endif
