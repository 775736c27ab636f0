# The rules and the real Win32 calls of the catalogue and the package.
add_executable(unit_tests
  unit/LanguageCatalogueTest.cpp
  unit/ListingOutcomeTest.cpp
  unit/PackagePathsTest.cpp
  unit/PlatformClassTest.cpp
)
target_link_libraries(unit_tests PRIVATE AutorunCore gtest_main)

add_wine_test(unit.win32 win32 COMMAND $<TARGET_FILE:unit_tests>)
add_wine_test(unit.win64 win64 COMMAND $<TARGET_FILE:unit_tests>)

# The real calls, checked against what each prefix and locale must report.
add_wine_test(platform.win32 win32 ENV EXPECT_PLATFORM_CLASS=1
  COMMAND $<TARGET_FILE:unit_tests> --gtest_filter=RealSystem.PlatformClass)
add_wine_test(platform.win64 win64 ENV EXPECT_PLATFORM_CLASS=2
  COMMAND $<TARGET_FILE:unit_tests> --gtest_filter=RealSystem.PlatformClass)
# The win98 prefix shows the 9x family to programs named Setup.exe only.
add_custom_command(TARGET unit_tests POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/as-setup
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:unit_tests> ${CMAKE_CURRENT_BINARY_DIR}/as-setup/Setup.exe)
add_wine_test(platform.win98 win98 ENV EXPECT_PLATFORM_CLASS=0
  COMMAND ${CMAKE_CURRENT_BINARY_DIR}/as-setup/Setup.exe --gtest_filter=RealSystem.PlatformClass)
add_wine_test(system_language.de win32 ENV LC_ALL=de_DE.UTF-8 EXPECT_SYSTEM_CODE=159
  COMMAND $<TARGET_FILE:unit_tests> --gtest_filter=RealSystem.LanguageCode)
add_wine_test(system_language.fr win32 ENV LC_ALL=fr_FR.UTF-8 EXPECT_SYSTEM_CODE=158
  COMMAND $<TARGET_FILE:unit_tests> --gtest_filter=RealSystem.LanguageCode)
add_wine_test(system_language.en win64 ENV LC_ALL=en_US.UTF-8 EXPECT_SYSTEM_CODE=156
  COMMAND $<TARGET_FILE:unit_tests> --gtest_filter=RealSystem.LanguageCode)

# The import table and the PE header of the built launcher (host side).
find_program(MINGW_NM NAMES i686-w64-mingw32-nm nm)
add_executable(startup_baseline WIN32 unit/startup_baseline.cpp)
target_link_libraries(startup_baseline PRIVATE SetupStartup)
target_compile_options(startup_baseline PRIVATE ${LAUNCHER_COMPILE_OPTIONS})
add_test(NAME setup.imports
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/unit/check_imports.sh ${MINGW_OBJDUMP} ${MINGW_NM}
          $<TARGET_FILE:Setup> $<TARGET_FILE:startup_baseline>
          $<TARGET_FILE:AutorunCore> $<TARGET_FILE:AutorunPackage> $<TARGET_OBJECTS:Setup>)
