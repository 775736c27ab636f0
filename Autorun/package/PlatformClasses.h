// The platform classes, the folders of a package the launcher picks from: no
// system header, so that code built on any host (the checker's header reader,
// fuzzed natively) names them too.
#ifndef AUTORUN_PLATFORM_CLASSES_H
#define AUTORUN_PLATFORM_CLASSES_H

enum PlatformClass {
    PLATFORM_CLASS_NONE = 0,   // the Windows 9x family: nothing is searched or started
    PLATFORM_CLASS_WIN32 = 1,  // "WIN32": every other system, and the fallback
    PLATFORM_CLASS_WIN64 = 2   // "WIN64": 64-bit Windows on an x64 processor
};

#endif
