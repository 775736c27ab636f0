// delete_probe FILE: tells UpdateResourceW to delete the RT_ICON image 1 of
// language 1033 from FILE (changed in place) and prints "kept" when the
// resource is still there afterwards, "deleted" when it is gone. Windows
// deletes it; Wine 8 keeps it, which is why the branding writes every
// resource anew instead of deleting the old icon images.
#include <windows.h>

#include <stdio.h>

int wmain(int argc, wchar_t **argv)
{
    if (argc != 2)
        return 2;
    const WORD english = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);
    HANDLE update = BeginUpdateResourceW(argv[1], FALSE);
    if (!update)
        return 1;
    BOOL asked = UpdateResourceW(update, RT_ICON, MAKEINTRESOURCEW(1), english, NULL, 0);
    if (!EndUpdateResourceW(update, FALSE) || !asked)
        return 1;
    HMODULE module = LoadLibraryExW(argv[1], NULL, LOAD_LIBRARY_AS_DATAFILE);
    if (!module)
        return 1;
    bool kept = FindResourceExW(module, RT_ICON, MAKEINTRESOURCEW(1), english) != NULL;
    FreeLibrary(module);
    fputs(kept ? "kept\n" : "deleted\n", stdout);
    return 0;
}
