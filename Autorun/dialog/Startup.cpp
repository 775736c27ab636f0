// The process entry for mingw builds, in place of the C runtime's start-up.
// The launcher uses nothing of the C runtime (no constructors, no heap, no
// stdio, no command line), and the runtime's start-up code, its imports and
// its unwind tables would cost more bytes than all of the launcher's code.
#include <windows.h>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show);

extern "C" void WINAPI SetupStartup(void)
{
    // WinMain looks at neither the command line nor the show command.
    char noArguments[] = "";
    ExitProcess(static_cast<UINT>(WinMain(GetModuleHandleW(NULL), NULL, noArguments, SW_SHOWDEFAULT)));
}
