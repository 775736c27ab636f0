# The package checker on a table of packages: its findings and predictions.
add_test(NAME checker.packages
  COMMAND ${PYTHON3} ${CMAKE_CURRENT_SOURCE_DIR}/checker/checker_runner.py
    --checker $<TARGET_FILE:SetupCheck> --standin $<TARGET_FILE:e2e_standin>
    --wine-root ${WINE_ROOT} --work ${CMAKE_BINARY_DIR}/checker)
set_tests_properties(checker.packages PROPERTIES FIXTURES_REQUIRED wine TIMEOUT 600)
