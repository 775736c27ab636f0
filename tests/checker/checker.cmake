# The package checker on a table of packages: its findings and predictions.
add_test(NAME checker.packages
  COMMAND ${PYTHON3} ${CMAKE_CURRENT_SOURCE_DIR}/checker/checker_runner.py
    --checker $<TARGET_FILE:SetupCheck> --standin $<TARGET_FILE:e2e_standin>
    --wine-root ${WINE_ROOT} --work ${CMAKE_BINARY_DIR}/checker)
# One case restarts the nodac prefix's wineserver, as e2e.access does.
set_tests_properties(checker.packages PROPERTIES FIXTURES_REQUIRED wine TIMEOUT 600 RESOURCE_LOCK wine_nodac)

# The guide's table of findings against the ids and severities in the code.
add_test(NAME checker.finding_ids
  COMMAND ${PYTHON3} ${CMAKE_CURRENT_SOURCE_DIR}/checker/finding_ids.py
    ${PROJECT_SOURCE_DIR}/SetupCheck/Findings.cpp ${PROJECT_SOURCE_DIR}/SetupCheck/MediumFindings.cpp
    ${PROJECT_SOURCE_DIR}/docs/packages.md)
