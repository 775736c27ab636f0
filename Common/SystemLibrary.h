// A DLL of the system folder, loaded at run time, and its calls. A DLL that
// is not a known DLL, imported or loaded by its bare name, would be looked
// for first in the program's own folder, which may be a package's.
#ifndef COMMON_SYSTEM_LIBRARY_H
#define COMMON_SYSTEM_LIBRARY_H

#include <windows.h>

#include "OwnedHandle.h"

// The DLL `name` ("crypt32.dll") from the system folder, with its own imports
// from there too; not valid when it is not there or `name` holds a path.
OwnedModule LoadSystemLibrary(LPCWSTR name);

// The call `name` of `module` as the type `T`, or NULL.
template <typename T> T GetLibraryCall(HMODULE module, const char *name)
{
    return reinterpret_cast<T>(reinterpret_cast<void (*)(void)>(GetProcAddress(module, name)));
}

#endif
