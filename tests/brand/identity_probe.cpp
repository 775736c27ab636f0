// identity_probe FILE: what Windows' own calls read of a program's identity,
// as one JSON object on stdout: the version block through GetFileVersionInfoW
// and VerQueryValueW, and the icons Explorer would draw through ExtractIconExW
// (the size and the centre pixel's colour of the large and the small one),
// and the images LoadImageW picks for 16, 32 and 48 pixels.
#include <windows.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "JsonText.h"
#include "TextCoding.h"
#include "WholeFile.h"
#include "res/resource.h"

// "width,height,[r,g,b]" of an icon, as an object; null for none.
static std::wstring IconJson(HICON icon)
{
    if (!icon)
        return L"null";
    ICONINFO info;
    if (!GetIconInfo(icon, &info))
        return L"null";
    BITMAP bitmap = {};
    GetObjectW(info.hbmColor, sizeof bitmap, &bitmap);
    int width = bitmap.bmWidth, height = bitmap.bmHeight;
    BITMAPINFO request = {};
    request.bmiHeader.biSize = sizeof request.bmiHeader;
    request.bmiHeader.biWidth = width;
    request.bmiHeader.biHeight = -height;  // top-down
    request.bmiHeader.biPlanes = 1;
    request.bmiHeader.biBitCount = 32;
    std::vector<BYTE> pixels(static_cast<size_t>(width) * height * 4);
    HDC screen = GetDC(NULL);
    int rows = GetDIBits(screen, info.hbmColor, 0, height, pixels.data(), &request, DIB_RGB_COLORS);
    ReleaseDC(NULL, screen);
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    std::wstring rgb = L"null";
    if (rows == height && width > 0) {
        const BYTE *p = &pixels[(static_cast<size_t>(height / 2) * width + width / 2) * 4];
        rgb = L"[" + JsonNumber(p[2]) + L"," + JsonNumber(p[1]) + L"," + JsonNumber(p[0]) + L"]";
    }
    return L"{\"width\":" + JsonNumber(width) + L",\"height\":" + JsonNumber(height) + L",\"rgb\":" + rgb + L"}";
}

int wmain(int argc, wchar_t **argv)
{
    if (argc != 2)
        return 2;
    const wchar_t *file = argv[1];
    std::wstring json = L"{";

    DWORD handle = 0, size = GetFileVersionInfoSizeW(file, &handle);
    std::vector<BYTE> block(size);
    if (size && GetFileVersionInfoW(file, 0, size, block.data())) {
        VS_FIXEDFILEINFO *fixed = NULL;
        UINT length = 0;
        if (VerQueryValueW(block.data(), L"\\", reinterpret_cast<void **>(&fixed), &length) && fixed) {
            json += L"\"file_version\":[" + JsonNumber(HIWORD(fixed->dwFileVersionMS)) + L"," +
                    JsonNumber(LOWORD(fixed->dwFileVersionMS)) + L"," + JsonNumber(HIWORD(fixed->dwFileVersionLS)) +
                    L"," + JsonNumber(LOWORD(fixed->dwFileVersionLS)) + L"],";
            json += L"\"product_version\":[" + JsonNumber(HIWORD(fixed->dwProductVersionMS)) + L"," +
                    JsonNumber(LOWORD(fixed->dwProductVersionMS)) + L"," +
                    JsonNumber(HIWORD(fixed->dwProductVersionLS)) + L"," +
                    JsonNumber(LOWORD(fixed->dwProductVersionLS)) + L"],";
        }
        // The strings of the first translation, as the file's properties read them.
        WORD *translation = NULL;
        if (VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void **>(&translation),
                           &length) && length >= 4) {
            wchar_t table[64];
            wsprintfW(table, L"\\StringFileInfo\\%04x%04x\\", translation[0], translation[1]);
            json += L"\"strings\":{";
            static const wchar_t *const kKeys[] = {L"CompanyName", L"FileDescription", L"FileVersion",
                                                   L"InternalName", L"LegalCopyright", L"OriginalFilename",
                                                   L"ProductName", L"ProductVersion"};
            bool first = true;
            for (const wchar_t *key : kKeys) {
                wchar_t *text = NULL;
                UINT chars = 0;
                if (!VerQueryValueW(block.data(), (std::wstring(table) + key).c_str(),
                                    reinterpret_cast<void **>(&text), &chars) || !text)
                    continue;
                json += (first ? L"" : L",") + JsonString(key) + L":" + JsonString(text);
                first = false;
            }
            json += L"},";
        }
    }

    UINT icons = ExtractIconExW(file, -1, NULL, NULL, 0);
    HICON large = NULL, small = NULL;
    ExtractIconExW(file, 0, &large, &small, 1);
    json += L"\"icon_groups\":" + JsonNumber(icons) + L",\"large\":" + IconJson(large) + L",\"small\":" +
            IconJson(small);
    // Each size as the resource loader picks it from the first icon group.
    HMODULE module = LoadLibraryExW(file, NULL, LOAD_LIBRARY_AS_DATAFILE);
    if (module) {
        static const int kSizes[] = {16, 32, 48};
        for (int side : kSizes) {
            HICON icon = static_cast<HICON>(LoadImageW(module, MAKEINTRESOURCEW(IDI_SETUP), IMAGE_ICON, side, side, 0));
            json += L",\"loaded_" + JsonNumber(side) + L"\":" + IconJson(icon);
            if (icon)
                DestroyIcon(icon);
        }
        FreeLibrary(module);
    }
    json += L"}\n";
    if (large)
        DestroyIcon(large);
    if (small)
        DestroyIcon(small);
    std::string bytes = Utf8FromWide(json);
    return WriteAllBytes(GetStdHandle(STD_OUTPUT_HANDLE), bytes.data(), bytes.size()) ? 0 : 1;
}
