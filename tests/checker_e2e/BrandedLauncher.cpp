// A program that carries a vendor's names and version in its version block,
// as a branded Setup.exe does: the checker must report them, not the generic ones.
#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    return 0;
}
