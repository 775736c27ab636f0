#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <stdint.h>
#include <string>
#include <vector>

#include "ExecutableHeader.h"
#include "FileReading.h"
#include "InstallerFile.h"
#include "TextCoding.h"

namespace {

typedef std::vector<uint8_t> Bytes;

enum {
    I386 = 0x14c, AMD64 = 0x8664, ARM64 = 0xaa64,
    PE32 = 0x10b, PE32_PLUS = 0x20b,
    EXEC = 0x0002, DLL = 0x2000, LARGE_ADDRESS = 0x0020,
    NATIVE = 1, GUI = 2, CONSOLE = 3, EFI = 10,
    LFANEW = 0x80,                   // where the built images put their PE signature
    OPTIONAL_START = LFANEW + 4 + 20,      // start of the optional header
    SUBSYSTEM_END = OPTIONAL_START + 70    // one past the last byte the reader needs
};

void Put16(Bytes &b, size_t at, uint32_t value)
{
    b[at] = static_cast<uint8_t>(value);
    b[at + 1] = static_cast<uint8_t>(value >> 8);
}

void Put32(Bytes &b, size_t at, uint32_t value)
{
    Put16(b, at, value & 0xffff);
    Put16(b, at + 2, value >> 16);
}

struct Image {
    uint16_t machine = I386;
    uint16_t magic = PE32;
    uint16_t characteristics = EXEC;
    uint16_t subsystem = GUI;
    uint16_t subsystemMajor = 5;
    uint16_t subsystemMinor = 1;
    int optionalSize = -1;  // -1: the standard size for the magic
};

// The headers of an image as a linker lays them out, padded to 512 bytes.
Bytes Build(const Image &image)
{
    Bytes b(512, 0);
    b[0] = 'M';
    b[1] = 'Z';
    Put32(b, 0x3c, LFANEW);
    b[LFANEW] = 'P';
    b[LFANEW + 1] = 'E';
    Put16(b, LFANEW + 4, image.machine);
    int optionalSize = image.optionalSize >= 0 ? image.optionalSize : (image.magic == PE32_PLUS ? 240 : 224);
    Put16(b, LFANEW + 4 + 16, static_cast<uint32_t>(optionalSize));
    Put16(b, LFANEW + 4 + 18, image.characteristics);
    Put16(b, OPTIONAL_START, image.magic);
    Put16(b, OPTIONAL_START + 48, image.subsystemMajor);
    Put16(b, OPTIONAL_START + 50, image.subsystemMinor);
    Put16(b, OPTIONAL_START + 68, image.subsystem);
    return b;
}

Bytes Cut(Bytes b, size_t size)
{
    b.resize(size);
    return b;
}

Bytes WithLfanew(Bytes b, uint32_t offset)
{
    Put32(b, 0x3c, offset);
    return b;
}

Bytes Text(const char *text)
{
    return Bytes(text, text + strlen(text));
}

Bytes X86Gui() { return Build(Image()); }

// A valid x86 image whose last three bytes are "PE\0", pointed at by e_lfanew.
Bytes SignatureCutAtTheEnd()
{
    Bytes b = Cut(X86Gui(), 300);
    b[297] = 'P';
    b[298] = 'E';
    b[299] = 0;
    return WithLfanew(b, 297);
}

Bytes SignatureLastInTheBuffer()
{
    Bytes b = Cut(X86Gui(), 300);
    b[296] = 'P';
    b[297] = 'E';
    return WithLfanew(b, 296);
}

Bytes OtherSignature(char first, char second)
{
    Bytes b = X86Gui();
    b[LFANEW] = static_cast<uint8_t>(first);
    b[LFANEW + 1] = static_cast<uint8_t>(second);
    return b;
}

Bytes PeSignatureWithTrailingByte()
{
    Bytes b = X86Gui();
    b[LFANEW + 3] = 1;  // "PE\0\1"
    return b;
}

Bytes Built(uint16_t machine, uint16_t magic, uint16_t characteristics, uint16_t subsystem, int optionalSize = -1)
{
    Image image;
    image.machine = machine;
    image.magic = magic;
    image.characteristics = characteristics;
    image.subsystem = subsystem;
    image.optionalSize = optionalSize;
    return Build(image);
}

struct HeaderCase {
    const char *name;
    Bytes bytes;
    int result;
    int startsOn32;  // ExecutableStartsOnPlatform for class 1 and class 2
    int startsOn64;
    int kind;        // ExecutableKindFromFacts
};

enum {
    UNKNOWN = EXECUTABLE_KIND_UNKNOWN, PROGRAM = EXECUTABLE_KIND_PROGRAM, KIND_DLL = EXECUTABLE_KIND_DLL,
    DRIVER = EXECUTABLE_KIND_DRIVER, KIND_EFI = EXECUTABLE_KIND_EFI, UNMARKED = EXECUTABLE_KIND_UNMARKED,
    OTHER = EXECUTABLE_KIND_OTHER_SUBSYSTEM
};

// What the loader makes of an MZ header without a PE header: a 16-bit program, of
// Windows when an NE header follows, else of DOS; too few bytes tell nothing.
TEST(ExecutableHeader, SixteenBitKind)
{
    const struct {
        const char *name;
        Bytes bytes;
        uint16_t kind;
    } cases[] = {
        {"a PE program", X86Gui(), SIXTEEN_BIT_NONE},
        {"e_lfanew 0: a DOS program", WithLfanew(X86Gui(), 0), SIXTEEN_BIT_DOS},
        {"NE signature", OtherSignature('N', 'E'), SIXTEEN_BIT_WINDOWS},
        {"LE signature (a DOS extender's)", OtherSignature('L', 'E'), SIXTEEN_BIT_DOS},
        {"cut inside its DOS stub: the stub alone", Cut(X86Gui(), LFANEW - 1), SIXTEEN_BIT_DOS},
        {"e_lfanew past the end", WithLfanew(X86Gui(), 0xffffffffu), SIXTEEN_BIT_DOS},
        {"DOS header cut at 63 bytes", Cut(X86Gui(), 63), SIXTEEN_BIT_NONE},
        {"PE signature, file header cut", Cut(X86Gui(), LFANEW + 4 + 19), SIXTEEN_BIT_NONE},
        {"no MZ", Text("PE"), SIXTEEN_BIT_NONE},
    };
    for (const auto &c : cases) {
        ExecutableHeaderFacts facts;
        ReadExecutableHeader(c.bytes.data(), c.bytes.size(), &facts);
        EXPECT_EQ(facts.sixteenBit, c.kind) << c.name;
    }
}

// A .NET program's headers: 16 data directories, CLR header at `clrRva`, and
// one section (.text) from RVA 0x1000 whose raw data of 0x200 bytes lies at 0x200.
Bytes DotNetHeaders(uint32_t clrRva, uint32_t clrSize = 72, uint32_t directories = 16)
{
    Bytes b = X86Gui();
    Put16(b, LFANEW + 4 + 2, 1);                         // one section
    Put32(b, OPTIONAL_START + 92, directories);
    Put32(b, OPTIONAL_START + 96 + 14 * 8, clrRva);
    Put32(b, OPTIONAL_START + 96 + 14 * 8 + 4, clrSize);
    size_t section = OPTIONAL_START + 224;
    Put32(b, section + 8, 0x300);                        // VirtualSize: more than the raw data
    Put32(b, section + 12, 0x1000);                      // VirtualAddress
    Put32(b, section + 16, 0x200);                       // SizeOfRawData
    Put32(b, section + 20, 0x200);                       // PointerToRawData
    return b;
}

// Where a .NET program's CLR header lies, and the runtime version its metadata names.
TEST(ExecutableHeader, DotNetRuntime)
{
    ExecutableHeaderFacts facts;
    const struct {
        const char *name;
        Bytes bytes;
        uint32_t clrRva;
    } headers[] = {
        {"a .NET program", DotNetHeaders(0x1008), 0x1008},
        {"a native program", X86Gui(), 0},
        {"a directory too small for a CLR header", DotNetHeaders(0x1008, 71), 0},
        {"fewer than 15 directories", DotNetHeaders(0x1008, 72, 14), 0},
        {"PE32+ directories where PE32's lie", Built(AMD64, PE32_PLUS, EXEC, GUI), 0},
    };
    for (const auto &c : headers) {
        ReadExecutableHeader(c.bytes.data(), c.bytes.size(), &facts);
        EXPECT_EQ(facts.clrHeaderRva, c.clrRva) << c.name;
    }

    // RVAs map into the raw data alone: past it (inside the virtual size) is no file offset.
    Bytes h = DotNetHeaders(0x1008);
    EXPECT_EQ(ExecutableFileOffsetFromRva(h.data(), h.size(), 0x1008), 0x208u);
    EXPECT_EQ(ExecutableFileOffsetFromRva(h.data(), h.size(), 0x11ff), 0x3ffu);
    EXPECT_EQ(ExecutableFileOffsetFromRva(h.data(), h.size(), 0x1200), 0u);
    EXPECT_EQ(ExecutableFileOffsetFromRva(h.data(), h.size(), 0xfff), 0u);
    EXPECT_EQ(ExecutableFileOffsetFromRva(h.data(), OPTIONAL_START + 224 + 39, 0x1008), 0u);  // table cut

    Bytes clr(72, 0);
    Put32(clr, 0, 72);
    Put32(clr, 8, 0x2050);
    EXPECT_EQ(MetadataRvaFromClrHeader(clr.data(), clr.size()), 0x2050u);
    EXPECT_EQ(MetadataRvaFromClrHeader(clr.data(), 71), 0u);
    Put32(clr, 0, 8);  // a header that says it is smaller than one
    EXPECT_EQ(MetadataRvaFromClrHeader(clr.data(), clr.size()), 0u);

    auto root = [](const std::string &version, uint32_t length) {
        Bytes b(16, 0);
        Put32(b, 0, 0x424A5342);
        Put32(b, 12, length);
        b.insert(b.end(), version.begin(), version.end());
        return b;
    };
    const struct {
        const char *name;
        Bytes bytes;
        size_t capacity;
        int read;
        const char *version;
    } roots[] = {
        {"padded with NULs", root(std::string("v4.0.30319\0\0", 12), 12), 64, 1, "v4.0.30319"},
        {"cut by the bytes given", root("v2.0.50727", 12), 64, 1, "v2.0.50727"},
        {"cut by the room", root("v4.0.30319", 12), 5, 1, "v4.0"},
        {"no version", root("", 0), 64, 0, ""},
        {"a length past 255", root("v4.0.30319", 256), 64, 0, ""},
        {"a control character", root("v4\n0", 4), 64, 0, ""},
        {"no signature", Bytes(32, 'v'), 64, 0, ""},
        {"the root cut before the version", Cut(root("v4", 4), 15), 64, 0, ""},
    };
    for (const auto &c : roots) {
        char version[64];
        memset(version, 'x', sizeof(version));
        EXPECT_EQ(ReadMetadataVersion(c.bytes.data(), c.bytes.size(), version, c.capacity), c.read) << c.name;
        EXPECT_STREQ(version, c.version) << c.name;
    }
}

TEST(ExecutableHeader, Table)
{
    const HeaderCase cases[] = {
        {"empty", Bytes(), EXECUTABLE_EMPTY, 0, 0, UNKNOWN},
        {"one byte M", Text("M"), EXECUTABLE_NO_MZ, 0, 0, UNKNOWN},
        {"MZ only", Text("MZ"), EXECUTABLE_TRUNCATED, 0, 0, UNKNOWN},
        {"ZM", Text("ZM"), EXECUTABLE_NO_MZ, 0, 0, UNKNOWN},
        {"text file", Text("[MODELINFO]\r\nMODELTITLE=not a program, but long enough for a DOS header\r\n"),
         EXECUTABLE_NO_MZ, 0, 0, UNKNOWN},
        {"DOS header cut at 63 bytes", Cut(X86Gui(), 63), EXECUTABLE_TRUNCATED, 0, 0, UNKNOWN},
        {"DOS header alone, 64 bytes", Cut(X86Gui(), 64), EXECUTABLE_TRUNCATED, 0, 0, UNKNOWN},
        {"e_lfanew at the end", WithLfanew(X86Gui(), 512), EXECUTABLE_TRUNCATED, 0, 0, UNKNOWN},
        {"e_lfanew one past the end", WithLfanew(X86Gui(), 513), EXECUTABLE_TRUNCATED, 0, 0, UNKNOWN},
        {"e_lfanew 0xffffffff", WithLfanew(X86Gui(), 0xffffffffu), EXECUTABLE_TRUNCATED, 0, 0, UNKNOWN},
        {"e_lfanew 0xfffffffd (wraps with the signature)", WithLfanew(X86Gui(), 0xfffffffdu),
         EXECUTABLE_TRUNCATED, 0, 0, UNKNOWN},
        {"e_lfanew 0x80000000", WithLfanew(X86Gui(), 0x80000000u), EXECUTABLE_TRUNCATED, 0, 0, UNKNOWN},
        {"e_lfanew at the last 3 bytes", SignatureCutAtTheEnd(), EXECUTABLE_TRUNCATED, 0, 0, UNKNOWN},
        {"PE signature as the last 4 bytes", SignatureLastInTheBuffer(), EXECUTABLE_TRUNCATED, 0, 0, UNKNOWN},
        {"e_lfanew 0: the MZ is no PE signature", WithLfanew(X86Gui(), 0), EXECUTABLE_NO_PE_SIGNATURE, 0, 0, UNKNOWN},
        {"NE signature (16-bit Windows)", OtherSignature('N', 'E'), EXECUTABLE_NO_PE_SIGNATURE, 0, 0, UNKNOWN},
        {"LE signature (VxD)", OtherSignature('L', 'E'), EXECUTABLE_NO_PE_SIGNATURE, 0, 0, UNKNOWN},
        {"PE\\0\\1", PeSignatureWithTrailingByte(), EXECUTABLE_NO_PE_SIGNATURE, 0, 0, UNKNOWN},
        {"file header cut", Cut(X86Gui(), LFANEW + 4 + 19), EXECUTABLE_TRUNCATED, 0, 0, UNKNOWN},
        {"file header whole, no optional header", Cut(X86Gui(), OPTIONAL_START), EXECUTABLE_TRUNCATED, 0, 0, UNKNOWN},
        {"optional header cut before the subsystem", Cut(X86Gui(), SUBSYSTEM_END - 1), EXECUTABLE_TRUNCATED, 0, 0, UNKNOWN},
        {"optional header declared empty", Built(I386, PE32, EXEC, GUI, 0), EXECUTABLE_BAD_OPTIONAL_HEADER, 0, 0, UNKNOWN},
        {"optional header declared 69 bytes", Built(I386, PE32, EXEC, GUI, 69), EXECUTABLE_BAD_OPTIONAL_HEADER, 0, 0, UNKNOWN},
        {"ROM magic", Built(I386, 0x107, EXEC, GUI), EXECUTABLE_BAD_OPTIONAL_HEADER, 0, 0, UNKNOWN},
        {"PE32+ magic, i386 machine", Built(I386, PE32_PLUS, EXEC, GUI), EXECUTABLE_BAD_OPTIONAL_HEADER, 0, 0, UNKNOWN},
        {"PE32 magic, x64 machine", Built(AMD64, PE32, EXEC, GUI), EXECUTABLE_BAD_OPTIONAL_HEADER, 0, 0, UNKNOWN},
        {"PE32 magic, ARM64 machine", Built(ARM64, PE32, EXEC, GUI), EXECUTABLE_BAD_OPTIONAL_HEADER, 0, 0, UNKNOWN},
        {"x86 DLL", Built(I386, PE32, EXEC | DLL, GUI), EXECUTABLE_NOT_A_PROGRAM, 0, 0, KIND_DLL},
        {"x64 DLL", Built(AMD64, PE32_PLUS, EXEC | DLL, CONSOLE), EXECUTABLE_NOT_A_PROGRAM, 0, 0, KIND_DLL},
        {"not marked executable", Built(I386, PE32, 0, GUI), EXECUTABLE_NOT_A_PROGRAM, 0, 0, UNMARKED},
        {"native subsystem", Built(I386, PE32, EXEC, NATIVE), EXECUTABLE_NOT_A_PROGRAM, 0, 0, DRIVER},
        {"EFI application", Built(AMD64, PE32_PLUS, EXEC, EFI), EXECUTABLE_NOT_A_PROGRAM, 0, 0, KIND_EFI},
        {"no subsystem", Built(I386, PE32, EXEC, 0), EXECUTABLE_NOT_A_PROGRAM, 0, 0, OTHER},
        {"driver that exports (native, DLL)", Built(AMD64, PE32_PLUS, EXEC | DLL, NATIVE), EXECUTABLE_NOT_A_PROGRAM,
         0, 0, DRIVER},
        {"native, not marked executable", Built(I386, PE32, 0, NATIVE), EXECUTABLE_NOT_A_PROGRAM, 0, 0, DRIVER},
        {"DLL not marked executable", Built(I386, PE32, DLL, GUI), EXECUTABLE_NOT_A_PROGRAM, 0, 0, KIND_DLL},
        {"EFI ROM image, the last EFI subsystem", Built(AMD64, PE32_PLUS, EXEC, 13), EXECUTABLE_NOT_A_PROGRAM, 0, 0,
         KIND_EFI},
        {"Xbox, just past EFI", Built(AMD64, PE32_PLUS, EXEC, 14), EXECUTABLE_NOT_A_PROGRAM, 0, 0, OTHER},
        {"Windows CE GUI, just before EFI", Built(I386, PE32, EXEC, 9), EXECUTABLE_NOT_A_PROGRAM, 0, 0, OTHER},
        {"x86 GUI", X86Gui(), EXECUTABLE_OK, 1, 1, PROGRAM},
        {"x86 GUI, headers end with the subsystem", Cut(X86Gui(), SUBSYSTEM_END), EXECUTABLE_OK, 1, 1, PROGRAM},
        {"x86 console, large address aware", Built(I386, PE32, EXEC | LARGE_ADDRESS, CONSOLE), EXECUTABLE_OK, 1, 1, PROGRAM},
        {"x64 GUI", Built(AMD64, PE32_PLUS, EXEC | LARGE_ADDRESS, GUI), EXECUTABLE_OK, 0, 1, PROGRAM},
        {"ARM64 GUI", Built(ARM64, PE32_PLUS, EXEC | LARGE_ADDRESS, GUI), EXECUTABLE_OK, 0, 0, PROGRAM},
        {"unknown machine", Built(0x1234, PE32, EXEC, GUI), EXECUTABLE_OK, 0, 0, PROGRAM},
    };
    for (const HeaderCase &c : cases) {
        ExecutableHeaderFacts facts;
        memset(&facts, 0xcc, sizeof(facts));
        // An exact-size copy, so that the buffer ends where the case says.
        uint8_t *bytes = new uint8_t[c.bytes.size() + 1];
        memcpy(bytes, c.bytes.data(), c.bytes.size());
        EXPECT_EQ(ReadExecutableHeader(bytes, c.bytes.size(), &facts), c.result) << c.name;
        delete[] bytes;
        EXPECT_EQ(ExecutableStartsOnPlatform(&facts, PLATFORM_CLASS_WIN32), c.startsOn32) << c.name;
        EXPECT_EQ(ExecutableStartsOnPlatform(&facts, PLATFORM_CLASS_WIN64), c.startsOn64) << c.name;
        EXPECT_EQ(ExecutableStartsOnPlatform(&facts, PLATFORM_CLASS_NONE), 0) << c.name;
        EXPECT_EQ(ExecutableStartsOnPlatform(&facts, static_cast<PlatformClass>(3)), 0) << c.name;
        EXPECT_EQ(ExecutableKindFromFacts(&facts), c.kind) << c.name;
    }
}

TEST(ExecutableHeader, FactsOfAProgram)
{
    ExecutableHeaderFacts facts;
    Bytes b = Built(AMD64, PE32_PLUS, EXEC | LARGE_ADDRESS, CONSOLE);
    ASSERT_EQ(ReadExecutableHeader(b.data(), b.size(), &facts), EXECUTABLE_OK);
    EXPECT_EQ(facts.machine, AMD64);
    EXPECT_EQ(facts.magic, PE32_PLUS);
    EXPECT_EQ(facts.characteristics, EXEC | LARGE_ADDRESS);
    EXPECT_EQ(facts.subsystem, CONSOLE);
    EXPECT_EQ(facts.subsystemMajor, 5);
    EXPECT_EQ(facts.subsystemMinor, 1);

    // What a failed read leaves must never pass for a program.
    b = Text("no program");
    ASSERT_EQ(ReadExecutableHeader(b.data(), b.size(), &facts), EXECUTABLE_NO_MZ);
    EXPECT_EQ(facts.machine, 0);
    EXPECT_EQ(facts.subsystem, 0);
    EXPECT_EQ(facts.subsystemMajor, 0);
    EXPECT_EQ(ExecutableKindFromFacts(&facts), EXECUTABLE_KIND_UNKNOWN);
}

// The subsystem version is read from its own two fields, in both header kinds,
// whatever else the image is.
TEST(ExecutableHeader, SubsystemVersion)
{
    struct VersionCase {
        uint16_t machine, magic, characteristics, major, minor;
    };
    const VersionCase cases[] = {
        {I386, PE32, EXEC, 4, 0},           {I386, PE32, EXEC, 6, 0},
        {AMD64, PE32_PLUS, EXEC, 10, 0},    {AMD64, PE32_PLUS, EXEC | DLL, 6, 1},
        {I386, PE32, EXEC, 0xffff, 0xfffe}, {ARM64, PE32_PLUS, EXEC, 6, 2},
    };
    for (const VersionCase &c : cases) {
        Image image;
        image.machine = c.machine;
        image.magic = c.magic;
        image.characteristics = c.characteristics;
        image.subsystemMajor = c.major;
        image.subsystemMinor = c.minor;
        Bytes b = Build(image);
        ExecutableHeaderFacts facts;
        ReadExecutableHeader(b.data(), b.size(), &facts);
        EXPECT_EQ(facts.subsystemMajor, c.major) << c.machine << " " << c.major << "." << c.minor;
        EXPECT_EQ(facts.subsystemMinor, c.minor) << c.machine << " " << c.major << "." << c.minor;
    }
}

// No start of a program reads as one: every cut short of the subsystem field
// is empty, unrecognised or truncated, never a program.
TEST(ExecutableHeader, EveryCutOfAProgramIsNone)
{
    Bytes whole = X86Gui();
    for (size_t size = 0; size < SUBSYSTEM_END; size++) {
        ExecutableHeaderFacts facts;
        int result = ReadExecutableHeader(whole.data(), size, &facts);
        int expected = size == 0 ? EXECUTABLE_EMPTY : size == 1 ? EXECUTABLE_NO_MZ : EXECUTABLE_TRUNCATED;
        EXPECT_EQ(result, expected) << size << " bytes";
        EXPECT_EQ(ExecutableStartsOnPlatform(&facts, PLATFORM_CLASS_WIN64), 0) << size << " bytes";
    }
}

std::wstring Environment(const wchar_t *name)
{
    WCHAR value[MAX_PATH];
    DWORD length = GetEnvironmentVariableW(name, value, MAX_PATH);
    return length > 0 && length < MAX_PATH ? std::wstring(value) : std::wstring();
}

struct FileCase {
    const wchar_t *variable;  // names the file; the test program itself when NULL
    int result;
    uint16_t machine;
    uint16_t subsystem;
    int startsOn32;
    int startsOn64;
    int kind;
    uint16_t subsystemMajor, subsystemMinor;
};

// Programs that linkers really made: this build's (for Windows 4.0 on) and the
// x64 ones of Wine (for XP x64, 5.2, on).
TEST(ExecutableHeader, RealExecutables)
{
    const FileCase cases[] = {
        {NULL, EXECUTABLE_OK, I386, CONSOLE, 1, 1, PROGRAM, 4, 0},
        {L"SETUP_EXE", EXECUTABLE_OK, I386, GUI, 1, 1, PROGRAM, 4, 0},
        {L"STARTUP_BASELINE_EXE", EXECUTABLE_OK, I386, GUI, 1, 1, PROGRAM, 4, 0},
        {L"X64_GUI_EXE", EXECUTABLE_OK, AMD64, GUI, 0, 1, PROGRAM, 5, 2},
        {L"X64_CONSOLE_EXE", EXECUTABLE_OK, AMD64, CONSOLE, 0, 1, PROGRAM, 5, 2},
        {L"X64_DLL", EXECUTABLE_NOT_A_PROGRAM, AMD64, CONSOLE, 0, 0, KIND_DLL, 5, 2},
        {L"X64_DRIVER", EXECUTABLE_NOT_A_PROGRAM, AMD64, NATIVE, 0, 0, DRIVER, 5, 2},
    };
    for (const FileCase &c : cases) {
        std::wstring path;
        if (c.variable == NULL) {
            WCHAR self[MAX_PATH];
            DWORD length = GetModuleFileNameW(NULL, self, MAX_PATH);
            ASSERT_TRUE(length > 0 && length < MAX_PATH);
            path = self;
        } else {
            path = Environment(c.variable);
            ASSERT_FALSE(path.empty()) << Utf8FromWide(c.variable) << " must name a file";
        }
        // As much of it as the checker reads of an installer.
        Bytes b = ReadFileStart(path.c_str(), INSTALLER_HEADER_READ_SIZE);
        ASSERT_GE(b.size(), 1024u) << Utf8FromWide(path);
        ExecutableHeaderFacts facts;
        EXPECT_EQ(ReadExecutableHeader(b.data(), b.size(), &facts), c.result) << Utf8FromWide(path);
        EXPECT_EQ(facts.machine, c.machine) << Utf8FromWide(path);
        EXPECT_EQ(facts.subsystem, c.subsystem) << Utf8FromWide(path);
        EXPECT_EQ(ExecutableStartsOnPlatform(&facts, PLATFORM_CLASS_WIN32), c.startsOn32) << Utf8FromWide(path);
        EXPECT_EQ(ExecutableStartsOnPlatform(&facts, PLATFORM_CLASS_WIN64), c.startsOn64) << Utf8FromWide(path);
        EXPECT_EQ(ExecutableKindFromFacts(&facts), c.kind) << Utf8FromWide(path);
        EXPECT_EQ(facts.subsystemMajor, c.subsystemMajor) << Utf8FromWide(path);
        EXPECT_EQ(facts.subsystemMinor, c.subsystemMinor) << Utf8FromWide(path);
    }
}

}  // namespace

namespace {

// An image's headers with a section table of (raw pointer, raw size) pairs
// after its optional header (three sections end at byte 0x1f0).
Bytes WithSections(const std::vector<std::pair<uint32_t, uint32_t> > &sections)
{
    Bytes b = Build(Image());
    Put16(b, LFANEW + 4 + 2, static_cast<uint32_t>(sections.size()));
    size_t table = OPTIONAL_START + 224;
    b.resize(std::max(b.size(), table + 40 * sections.size()));
    for (size_t i = 0; i < sections.size(); i++) {
        Put32(b, table + 40 * i + 16, sections[i].second);
        Put32(b, table + 40 * i + 20, sections[i].first);
    }
    return b;
}

}  // namespace

// Where the sections' raw data ends decides whether a file is cut short: a
// section without raw data (.bss) counts for nothing wherever it points, and
// an end past 4 GiB is not wrapped round.
TEST(ExecutableHeader, SectionsEnd)
{
    const struct {
        const char *name;
        Bytes bytes;
        uint64_t sectionsEnd;
    } cases[] = {
        {"no sections", Build(Image()), 0},
        {"the last in the table is not the last in the file",
         WithSections({{0x200, 0x400}, {0x10000, 0}, {0x600, 0x200}}), 0x800},
        {"an end past 4 GiB", WithSections({{0x200, 0x200}, {0xffffff00, 0x200}}), 0x100000100ull},
        // Its own end, past the bytes: a file of those bytes is cut short.
        {"the table cut off by the bytes read", Cut(WithSections({{0x200, 0x400}, {0x600, 0x200}, {0x800, 0x200}}),
                                                    0x1ef), 0x1f0},
    };
    for (const auto &c : cases) {
        ExecutableHeaderFacts facts;
        EXPECT_EQ(ReadExecutableHeader(c.bytes.data(), c.bytes.size(), &facts), EXECUTABLE_OK) << c.name;
        EXPECT_EQ(facts.sectionsEnd, c.sectionsEnd) << c.name;
        EXPECT_FALSE(ExecutableCutShort(&facts, c.sectionsEnd)) << c.name;
        EXPECT_EQ(ExecutableCutShort(&facts, c.sectionsEnd - 1) != 0, c.sectionsEnd != 0) << c.name;
    }
}

// A file cut anywhere past the subsystem field and short of the section
// table's end reads as a program's headers, and always as cut short: its
// sections' end is not known, and lies past the file.
TEST(ExecutableHeader, EveryCutInsideTheHeadersIsCutShort)
{
    Bytes whole = WithSections({{0x200, 0x400}, {0x600, 0x200}, {0x800, 0x200}});
    const size_t tableEnd = OPTIONAL_START + 224 + 3 * 40;
    for (size_t size = SUBSYSTEM_END; size < tableEnd; size++) {
        ExecutableHeaderFacts facts;
        ASSERT_EQ(ReadExecutableHeader(whole.data(), size, &facts), EXECUTABLE_OK) << size << " bytes";
        EXPECT_TRUE(ExecutableCutShort(&facts, size)) << size << " bytes";
    }
}
