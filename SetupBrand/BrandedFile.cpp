#include "BrandedFile.h"

#include <imagehlp.h>

#include "OwnedHandle.h"
#include "WholeFile.h"

BOOL IsSameFile(const std::wstring &a, const std::wstring &b)
{
    BY_HANDLE_FILE_INFORMATION info[2];
    const std::wstring *paths[2] = {&a, &b};
    for (int i = 0; i < 2; ++i) {
        OwnedFile file(CreateFileW(paths[i]->c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                   NULL, OPEN_EXISTING, 0, NULL));
        if (!file.IsValid() || !GetFileInformationByHandle(file.Get(), &info[i]))
            return FALSE;
    }
    return info[0].dwVolumeSerialNumber == info[1].dwVolumeSerialNumber &&
           info[0].nFileIndexHigh == info[1].nFileIndexHigh && info[0].nFileIndexLow == info[1].nFileIndexLow;
}

std::wstring FolderOf(const std::wstring &path)
{
    size_t slash = path.find_last_of(L"\\/");
    if (slash == std::wstring::npos)
        return path.size() >= 2 && path[1] == L':' ? path.substr(0, 2) : L".";
    return slash == 0 ? path.substr(0, 1) : path.substr(0, slash);
}

BOOL UpdateImageChecksum(const std::wstring &path)
{
    std::string bytes;
    if (!ReadWholeFile(path.c_str(), kMaxBrandInput, &bytes))
        return FALSE;
    DWORD stored = 0, computed = 0;
    IMAGE_NT_HEADERS *headers = CheckSumMappedFile(&bytes[0], static_cast<DWORD>(bytes.size()), &stored, &computed);
    if (!headers)
        return FALSE;
    headers->OptionalHeader.CheckSum = computed;
    return WriteWholeFile(path.c_str(), bytes);
}
