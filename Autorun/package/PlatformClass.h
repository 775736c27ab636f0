// Which platform folder of the package fits the running system.
#ifndef AUTORUN_PLATFORM_CLASS_H
#define AUTORUN_PLATFORM_CLASS_H

#include <windows.h>

#include "package/PlatformClasses.h"

// The decision over the three facts: whether the version could be learned, its
// platform id, and the native processor architecture.
PlatformClass PlatformClassFromFacts(BOOL versionKnown, DWORD platformId, WORD processorArchitecture);

// Gathers the facts from the running system and classifies it.
PlatformClass GetPlatformClass(void);

#endif
