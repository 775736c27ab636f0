# Unit tests of the checker's rules: its header reader, its installer probe and the package
# authors' guide, under Wine.
find_path(WINE_X64_PROGRAMS notepad.exe
  PATHS /usr/lib/x86_64-linux-gnu/wine/x86_64-windows /usr/lib/wine/x86_64-windows
  NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED
  DOC "Wine's x64 programs: real x64 executables, DLLs and drivers to read")

add_executable(check_tests
  checker_unit/ExecutableHeaderTest.cpp
  checker_unit/FindingsTest.cpp
  checker_unit/InstallerFileTest.cpp
  checker_unit/AutoPlayTest.cpp
  checker_unit/MediumOrderTest.cpp
  checker_unit/PackageGuideTest.cpp
)
target_link_libraries(check_tests PRIVATE SetupCheckCore gtest_main)
add_dependencies(check_tests Setup startup_baseline)

set(check_env
  SETUP_EXE=Z:$<TARGET_FILE:Setup>
  STARTUP_BASELINE_EXE=Z:$<TARGET_FILE:startup_baseline>
  X64_GUI_EXE=Z:${WINE_X64_PROGRAMS}/notepad.exe
  X64_CONSOLE_EXE=Z:${WINE_X64_PROGRAMS}/cmd.exe
  X64_DLL=Z:${WINE_X64_PROGRAMS}/kernel32.dll
  X64_DRIVER=Z:${WINE_X64_PROGRAMS}/fltmgr.sys
  PACKAGES_MD=Z:${PROJECT_SOURCE_DIR}/docs/packages.md
  UPCASE_TABLE=Z:${PROJECT_SOURCE_DIR}/kit/medium/upcase_table.txt)
add_wine_test(check.win32 win32 ENV ${check_env} COMMAND $<TARGET_FILE:check_tests>)
add_wine_test(check.win64 win64 ENV ${check_env} COMMAND $<TARGET_FILE:check_tests>)
