# The executable header reader fuzzed on the host: a native build of that one
# source, seeded with this build's executables and Wine's x64 ones.
set(FUZZ_SECONDS 60 CACHE STRING "How long the header reader is fuzzed in the test run")
set(fuzz_seeds $<TARGET_FILE:Setup> $<TARGET_FILE:startup_baseline> $<TARGET_FILE:check_tests>
  ${WINE_X64_PROGRAMS}/notepad.exe ${WINE_X64_PROGRAMS}/kernel32.dll)
if(TARGET SetupCheck)
  list(APPEND fuzz_seeds $<TARGET_FILE:SetupCheck>)
endif()
add_test(NAME fuzz.executable_header
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/run_fuzz.sh ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_BINARY_DIR}/fuzz
          ${FUZZ_SECONDS} ${fuzz_seeds})
set_tests_properties(fuzz.executable_header PROPERTIES TIMEOUT 300)

# The branding's icon file and version block readers, seeded with the
# launcher's icon and the launcher itself (its version block inside).
add_test(NAME fuzz.brand_inputs
  COMMAND ${CMAKE_COMMAND} -E env FUZZ_NAME=brand_inputs FUZZ_INCLUDE=SetupBrand
          "FUZZ_SOURCES=SetupBrand/IconFile.cpp SetupBrand/VersionBlock.cpp tests/fuzz/BrandInputsFuzz.cpp"
          ${CMAKE_CURRENT_LIST_DIR}/run_fuzz.sh ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_BINARY_DIR}/fuzz-brand
          ${FUZZ_SECONDS} ${PROJECT_SOURCE_DIR}/Autorun/res/Setup.ico $<TARGET_FILE:Setup>)
set_tests_properties(fuzz.brand_inputs PROPERTIES TIMEOUT 300)
