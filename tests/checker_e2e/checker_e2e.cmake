# The package checker on a table of packages: its findings and predictions.
add_test(NAME checker.packages
  COMMAND ${PYTHON3} -m tests.lib.checker_runner
    --checker $<TARGET_FILE:SetupCheck> --standin $<TARGET_FILE:e2e_standin>
    --wine-root ${WINE_ROOT} --work ${CMAKE_BINARY_DIR}/checker)
# One case restarts the nodac prefix's wineserver, as e2e.access does.
set_tests_properties(checker.packages PROPERTIES FIXTURES_REQUIRED wine TIMEOUT 600 RESOURCE_LOCK wine_nodac)

# Every finding of the guide's table is reported somewhere in the checker's code and expected by a test.
add_test(NAME checker.finding_ids
  COMMAND ${PYTHON3} -m tests.checker_e2e.finding_ids
    ${PROJECT_SOURCE_DIR}/SetupCheck ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/docs/packages.md)

# The SARIF log: the demo package's and one with every finding id, through the
# format's schema and its maintainers' validator, installed into the build tree.
add_executable(sarif_every_finding checker_e2e/SarifEveryFinding.cpp)
target_link_libraries(sarif_every_finding PRIVATE SetupCheckCore)
# The authors' script builds and runs the checker of build/: where that is this tree, it is checked too.
set(sarif_script)
if(CMAKE_BINARY_DIR STREQUAL "${PROJECT_SOURCE_DIR}/build")
  set(sarif_script --check-package ${PROJECT_SOURCE_DIR}/kit/check-package.sh)
endif()
add_test(NAME checker.sarif
  COMMAND ${PYTHON3} -m tests.checker_e2e.sarif_test
    --checker $<TARGET_FILE:SetupCheck> --standin $<TARGET_FILE:e2e_standin>
    --every-finding $<TARGET_FILE:sarif_every_finding> --guide ${PROJECT_SOURCE_DIR}/docs/packages.md
    --npm ${CMAKE_BINARY_DIR}/npm --wine-root ${WINE_ROOT} --work ${CMAKE_BINARY_DIR}/sarif ${sarif_script})
set_tests_properties(checker.sarif PROPERTIES FIXTURES_REQUIRED wine TIMEOUT 600)

# The authors' script itself: its options, images and zips by their bytes, no sudo where nothing is missing.
if(CMAKE_BINARY_DIR STREQUAL "${PROJECT_SOURCE_DIR}/build")
  add_test(NAME checker.wrapper
    COMMAND ${PYTHON3} -m tests.checker_e2e.wrapper_test
      --script ${PROJECT_SOURCE_DIR}/kit/check-package.sh --checker $<TARGET_FILE:SetupCheck>
      --standin $<TARGET_FILE:e2e_standin> --work ${CMAKE_BINARY_DIR}/wrapper)
  set_tests_properties(checker.wrapper PROPERTIES FIXTURES_REQUIRED wine TIMEOUT 900)
endif()

# The guide, which ships alone: the JSON report's fields and its links.
add_test(NAME checker.guide_json
  COMMAND ${PYTHON3} -m tests.checker_e2e.guide_json_test
    --checker $<TARGET_FILE:SetupCheck> --standin $<TARGET_FILE:e2e_standin> --wine-root ${WINE_ROOT}
    --work ${CMAKE_BINARY_DIR}/guide_json --guide ${PROJECT_SOURCE_DIR}/docs/packages.md)
set_tests_properties(checker.guide_json PROPERTIES FIXTURES_REQUIRED wine TIMEOUT 300)

# Who the launcher is: the built Setup.exe, copies signed with a throwaway
# certificate (signature damaged, code changed), a branded copy, another
# build, and programs that are not the launcher, against pefile's and
# openssl's reading of the same files and the real programs' dialogs.
# Wine's own verdict on a signature, where the checker holds to Windows' instead.
add_executable(trust_probe checker_e2e/TrustProbe.cpp)
target_link_libraries(trust_probe PRIVATE project_warnings SetupCheckFacts)
if(NOT MSVC)
  target_link_options(trust_probe PRIVATE -municode)
endif()
add_test(NAME checker.identity
  COMMAND /usr/bin/python3 -m tests.checker_e2e.identity_test --trust-probe $<TARGET_FILE:trust_probe>
    --checker $<TARGET_FILE:SetupCheck> --standin $<TARGET_FILE:e2e_standin>
    --brand $<TARGET_FILE:SetupBrand> --probe $<TARGET_FILE:DialogProbe> --sign ${PROJECT_SOURCE_DIR}/kit/sign.sh
    --wine-root ${WINE_ROOT} --work ${CMAKE_BINARY_DIR}/checker-identity)
set_tests_properties(checker.identity PROPERTIES FIXTURES_REQUIRED wine TIMEOUT 600)
