// An empty GUI program built like Setup.exe: its imports are what the C runtime's
// start-up needs by itself.
#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    return 0;
}
