#include <gtest/gtest.h>

#include <cstdlib>

#include "package/PlatformClass.h"

namespace {

struct PlatformCase {
    BOOL versionKnown;
    DWORD platformId;
    WORD architecture;
    int expected;
    const char *what;
};

TEST(PlatformClass, DecisionOverTheThreeFacts)
{
    const PlatformCase cases[] = {
        {FALSE, 0, PROCESSOR_ARCHITECTURE_INTEL, 1, "version unknown"},
        {FALSE, VER_PLATFORM_WIN32_NT, PROCESSOR_ARCHITECTURE_AMD64, 1, "version unknown on x64"},
        {FALSE, VER_PLATFORM_WIN32_WINDOWS, PROCESSOR_ARCHITECTURE_INTEL, 1, "version unknown, 9x id left over"},
        {TRUE, VER_PLATFORM_WIN32_WINDOWS, PROCESSOR_ARCHITECTURE_INTEL, 0, "9x"},
        {TRUE, VER_PLATFORM_WIN32_WINDOWS, PROCESSOR_ARCHITECTURE_AMD64, 0, "9x on x64"},
        {TRUE, VER_PLATFORM_WIN32_WINDOWS, PROCESSOR_ARCHITECTURE_UNKNOWN, 0, "9x, unknown processor"},
        {TRUE, VER_PLATFORM_WIN32_NT, PROCESSOR_ARCHITECTURE_AMD64, 2, "NT on x64"},
        {TRUE, VER_PLATFORM_WIN32_NT, PROCESSOR_ARCHITECTURE_INTEL, 1, "NT on x86"},
        {TRUE, VER_PLATFORM_WIN32_NT, PROCESSOR_ARCHITECTURE_IA64, 1, "NT on Itanium"},
        {TRUE, VER_PLATFORM_WIN32_NT, 12 /* ARM64 */, 1, "NT on ARM64"},
        {TRUE, VER_PLATFORM_WIN32_NT, PROCESSOR_ARCHITECTURE_UNKNOWN, 1, "NT, unknown processor"},
        {TRUE, VER_PLATFORM_WIN32s, PROCESSOR_ARCHITECTURE_AMD64, 1, "Win32s"},
        {TRUE, 3 /* CE */, PROCESSOR_ARCHITECTURE_AMD64, 1, "other platform id"},
        {TRUE, 0xFFFFFFFF, PROCESSOR_ARCHITECTURE_AMD64, 1, "junk platform id"},
    };
    for (const PlatformCase &c : cases)
        EXPECT_EQ(PlatformClassFromFacts(c.versionKnown, c.platformId, c.architecture), c.expected) << c.what;
}

// What the system reports through other calls than the ones GetPlatformClass
// makes: the 9x bit of GetVersion, and the processor the registry's system
// environment names (a 32-bit process is shown x86 by GetSystemInfo on x64).
static WORD RegistryArchitecture()
{
    HKEY key = NULL;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment", 0,
                      KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return PROCESSOR_ARCHITECTURE_UNKNOWN;
    WCHAR value[32] = {};
    DWORD size = sizeof(value) - sizeof(WCHAR);
    LONG read = RegQueryValueExW(key, L"PROCESSOR_ARCHITECTURE", NULL, NULL, reinterpret_cast<LPBYTE>(value), &size);
    RegCloseKey(key);
    if (read != ERROR_SUCCESS)
        return PROCESSOR_ARCHITECTURE_UNKNOWN;
    if (lstrcmpiW(value, L"AMD64") == 0)
        return PROCESSOR_ARCHITECTURE_AMD64;
    if (lstrcmpiW(value, L"x86") == 0)
        return PROCESSOR_ARCHITECTURE_INTEL;
    return PROCESSOR_ARCHITECTURE_UNKNOWN;
}

// Run in each prefix: 1 in the 32-bit one, 2 in the 64-bit one, 0 in the one
// that reports the 9x family.
TEST(RealSystem, PlatformClass)
{
    const char *expected = std::getenv("EXPECT_PLATFORM_CLASS");
    if (expected == nullptr)
        GTEST_SKIP() << "EXPECT_PLATFORM_CLASS is not set";
    const int want = std::atoi(expected);

    const BOOL nineX = (GetVersion() & 0x80000000u) != 0;
    const WORD architecture = RegistryArchitecture();
    ASSERT_NE(architecture, PROCESSOR_ARCHITECTURE_UNKNOWN) << "the registry names no processor";
    BOOL wow64 = FALSE;
    ASSERT_TRUE(IsWow64Process(GetCurrentProcess(), &wow64));
    EXPECT_EQ(wow64 != FALSE, architecture == PROCESSOR_ARCHITECTURE_AMD64) << "WOW64 and the registry disagree";

    // The prefix is the one the test was meant for, and the rule over its facts agrees.
    EXPECT_EQ(PlatformClassFromFacts(TRUE, nineX ? VER_PLATFORM_WIN32_WINDOWS : VER_PLATFORM_WIN32_NT, architecture),
              want);
    EXPECT_EQ(GetPlatformClass(), want);
}

}  // namespace
