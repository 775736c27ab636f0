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

// Run in each prefix: 1 in the 32-bit one, 2 in the 64-bit one.
TEST(RealSystem, PlatformClass)
{
    const char *expected = std::getenv("EXPECT_PLATFORM_CLASS");
    if (expected == nullptr)
        GTEST_SKIP() << "EXPECT_PLATFORM_CLASS is not set";
    EXPECT_EQ(GetPlatformClass(), std::atoi(expected));
    EXPECT_EQ(GetPlatformClass(), GetPlatformClass());
}

}  // namespace
