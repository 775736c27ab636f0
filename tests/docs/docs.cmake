# The README and docs/ as a reader follows them: links, anchors, every page reachable.
add_test(NAME docs.links COMMAND ${PYTHON3} -m tests.docs.links_test ${PROJECT_SOURCE_DIR})
# Each usage line the docs show is the program's --help, and each value option takes both forms.
add_test(NAME docs.usage
  COMMAND ${PYTHON3} -m tests.docs.usage_test --source ${PROJECT_SOURCE_DIR}
    --checker $<TARGET_FILE:SetupCheck> --brand $<TARGET_FILE:SetupBrand> --probe $<TARGET_FILE:DialogProbe>
    --wine-root ${WINE_ROOT})
set_tests_properties(docs.usage PROPERTIES FIXTURES_REQUIRED wine TIMEOUT 300)
# Every example run the pages show, run and held to its output; the scripts run the programs of build/,
# so only there.
if(CMAKE_BINARY_DIR STREQUAL "${PROJECT_SOURCE_DIR}/build")
  add_test(NAME docs.examples COMMAND ${PYTHON3} -m tests.docs.examples_test --source ${PROJECT_SOURCE_DIR})
  # build/demo/ is laid out by the benchmark's quick run too.
  set_tests_properties(docs.examples PROPERTIES FIXTURES_REQUIRED wine TIMEOUT 1800 RESOURCE_LOCK demo)
endif()
