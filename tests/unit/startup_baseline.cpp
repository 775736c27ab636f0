// An empty GUI program built and started like Setup.exe: its imports are what
// the start-up needs by itself.
#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    return 0;
}
