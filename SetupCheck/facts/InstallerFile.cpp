#include "InstallerFile.h"

#include "FileReading.h"
#include "OwnedHandle.h"

// Whether a failed look-up means the file is not there, rather than there and closed to us.
static BOOL IsMissingError(DWORD error)
{
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ||
           error == ERROR_INVALID_NAME || error == ERROR_BAD_PATHNAME || error == ERROR_DIRECTORY ||
           error == ERROR_INVALID_DRIVE || error == ERROR_BAD_NETPATH || error == ERROR_BAD_NET_NAME;
}

InstallerState InstallerStateFromHeader(ExecutableHeaderResult headerResult, const ExecutableHeaderFacts *facts, uint64_t fileSize,
                             PlatformClass platformClass)
{
    if (headerResult == EXECUTABLE_EMPTY)
        return INSTALLER_EMPTY;
    // A 16-bit program goes to the DOS machine, which only 32-bit Windows has.
    if (headerResult != EXECUTABLE_OK && facts->sixteenBit != SIXTEEN_BIT_NONE)
        return platformClass == PLATFORM_CLASS_WIN32 ? INSTALLER_STARTS : INSTALLER_NOT_A_PROGRAM;
    if (headerResult != EXECUTABLE_OK || ExecutableCutShort(facts, fileSize))
        return INSTALLER_NOT_A_PROGRAM;
    return ExecutableStartsOnPlatform(facts, platformClass) ? INSTALLER_STARTS : INSTALLER_WRONG_MACHINE;
}

InstallerState GetInstallerState(LPCWSTR path, PlatformClass platformClass, ExecutableHeaderFacts *facts, uint64_t *fileSize)
{
    ExecutableHeaderFacts own = {};
    uint64_t ownSize = 0;
    if (facts == NULL)
        facts = &own;
    if (fileSize == NULL)
        fileSize = &ownSize;
    *facts = ExecutableHeaderFacts();
    *fileSize = 0;

    DWORD attributes = GetFileAttributesW(path);
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return IsMissingError(GetLastError()) ? INSTALLER_MISSING : INSTALLER_UNREADABLE;
    if (attributes & FILE_ATTRIBUTE_DIRECTORY)
        return INSTALLER_FOLDER;

    // Read access alone, and others may go on reading: the package is never changed.
    OwnedFile file(CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL));
    if (!file.IsValid())
        return IsMissingError(GetLastError()) ? INSTALLER_MISSING : INSTALLER_UNREADABLE;
    LARGE_INTEGER size = {};
    if (!GetFileSizeEx(file.Get(), &size))
        return INSTALLER_UNREADABLE;
    *fileSize = static_cast<uint64_t>(size.QuadPart);
    static_assert(INSTALLER_HEADER_READ_SIZE <= 65536, "the header buffer lives on the stack");
    BYTE bytes[INSTALLER_HEADER_READ_SIZE];
    DWORD total = 0;
    bool readable = true;
    // A share may hand over fewer bytes than asked for: read on to the size or the end.
    while (total < sizeof(bytes)) {
        DWORD read = 0;
        if (!ReadFile(file.Get(), bytes + total, sizeof(bytes) - total, &read, NULL)) {
            readable = false;
            break;
        }
        if (read == 0)
            break;
        total += read;
    }
    if (!readable)
        return INSTALLER_UNREADABLE;

    return InstallerStateFromHeader(ReadExecutableHeader(bytes, total, facts), facts, *fileSize, platformClass);
}

std::wstring GetRuntimeVersion(LPCWSTR path, uint32_t clrHeaderRva)
{
    // The CLR header and the metadata lie anywhere in the file: each is read where the headers map it.
    std::vector<BYTE> headers = ReadFileStart(path, INSTALLER_HEADER_READ_SIZE);
    uint64_t clrOffset = ExecutableFileOffsetFromRva(headers.data(), headers.size(), clrHeaderRva);
    if (clrHeaderRva == 0 || clrOffset == 0)
        return L"";
    enum { CLR_HEADER_BYTES = 72, METADATA_ROOT_BYTES = 16 + 256 };  // a root's version has 255 bytes at most
    std::vector<BYTE> clr = ReadFileAt(path, clrOffset, CLR_HEADER_BYTES);
    uint32_t metadataRva = MetadataRvaFromClrHeader(clr.data(), clr.size());
    uint64_t metadataOffset = ExecutableFileOffsetFromRva(headers.data(), headers.size(), metadataRva);
    if (metadataRva == 0 || metadataOffset == 0)
        return L"";
    std::vector<BYTE> root = ReadFileAt(path, metadataOffset, METADATA_ROOT_BYTES);
    char version[256];
    if (!ReadMetadataVersion(root.data(), root.size(), version, sizeof(version)))
        return L"";
    return std::wstring(version, version + lstrlenA(version));
}
