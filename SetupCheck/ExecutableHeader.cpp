#include "ExecutableHeader.h"

enum {
    DOS_HEADER_SIZE = 64,
    DOS_NEW_HEADER_OFFSET = 0x3c,   // e_lfanew
    FILE_HEADER_SIZE = 20,
    OPTIONAL_MAGIC_OFFSET = 0,
    OPTIONAL_SUBSYSTEM_OFFSET = 68,  // the same place in PE32 and PE32+
    OPTIONAL_SUBSYSTEM_END = 70,

    MACHINE_I386 = 0x14c,
    MACHINE_AMD64 = 0x8664,
    MAGIC_PE32 = 0x10b,
    MAGIC_PE32_PLUS = 0x20b,
    CHARACTERISTIC_EXECUTABLE = 0x0002,
    CHARACTERISTIC_DLL = 0x2000,
    SUBSYSTEM_WINDOWS_GUI = 2,
    SUBSYSTEM_WINDOWS_CUI = 3
};

static uint16_t ReadLittle16(const uint8_t *p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

static uint32_t ReadLittle32(const uint8_t *p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// Whether `length` bytes from `offset` lie inside `size`, without overflow.
static bool FitsInBuffer(size_t size, size_t offset, size_t length)
{
    return offset <= size && length <= size - offset;
}

int ReadExecutableHeader(const uint8_t *bytes, size_t size, ExecutableHeaderFacts *facts)
{
    facts->machine = 0;
    facts->characteristics = 0;
    facts->magic = 0;
    facts->subsystem = 0;
    if (size == 0)
        return EXECUTABLE_EMPTY;
    if (size < 2 || bytes[0] != 'M' || bytes[1] != 'Z')
        return EXECUTABLE_NO_MZ;
    if (size < DOS_HEADER_SIZE)
        return EXECUTABLE_TRUNCATED;

    size_t pe = ReadLittle32(bytes + DOS_NEW_HEADER_OFFSET);
    if (!FitsInBuffer(size, pe, 4))
        return EXECUTABLE_TRUNCATED;
    if (bytes[pe] != 'P' || bytes[pe + 1] != 'E' || bytes[pe + 2] != 0 || bytes[pe + 3] != 0)
        return EXECUTABLE_NO_PE_SIGNATURE;

    size_t fileHeader = pe + 4;
    if (!FitsInBuffer(size, fileHeader, FILE_HEADER_SIZE))
        return EXECUTABLE_TRUNCATED;
    facts->machine = ReadLittle16(bytes + fileHeader);
    uint16_t optionalSize = ReadLittle16(bytes + fileHeader + 16);
    facts->characteristics = ReadLittle16(bytes + fileHeader + 18);

    size_t optional = fileHeader + FILE_HEADER_SIZE;
    if (optionalSize < OPTIONAL_SUBSYSTEM_END)
        return EXECUTABLE_BAD_OPTIONAL_HEADER;
    if (!FitsInBuffer(size, optional, OPTIONAL_SUBSYSTEM_END))
        return EXECUTABLE_TRUNCATED;
    facts->magic = ReadLittle16(bytes + optional + OPTIONAL_MAGIC_OFFSET);
    facts->subsystem = ReadLittle16(bytes + optional + OPTIONAL_SUBSYSTEM_OFFSET);
    if (facts->magic != MAGIC_PE32 && facts->magic != MAGIC_PE32_PLUS)
        return EXECUTABLE_BAD_OPTIONAL_HEADER;
    // Windows refuses a 32-bit machine with a 64-bit optional header and the reverse.
    if ((facts->machine == MACHINE_I386 && facts->magic != MAGIC_PE32) ||
        (facts->machine == MACHINE_AMD64 && facts->magic != MAGIC_PE32_PLUS))
        return EXECUTABLE_BAD_OPTIONAL_HEADER;

    if ((facts->characteristics & CHARACTERISTIC_EXECUTABLE) == 0 ||
        (facts->characteristics & CHARACTERISTIC_DLL) != 0)
        return EXECUTABLE_NOT_A_PROGRAM;
    return EXECUTABLE_OK;
}

int ExecutableStartsOnPlatform(const ExecutableHeaderFacts *facts, int platformClass)
{
    if (facts->subsystem != SUBSYSTEM_WINDOWS_GUI && facts->subsystem != SUBSYSTEM_WINDOWS_CUI)
        return 0;
    if (facts->machine == MACHINE_I386)
        return platformClass == 1 || platformClass == 2;
    if (facts->machine == MACHINE_AMD64)
        return platformClass == 2;
    return 0;
}
