# The benchmark's reading of the probe's timed starts, under Wine in a box of its own.
add_test(NAME bench.probe
  COMMAND ${PYTHON3} -m tests.bench.probe_timing_test
    --probe $<TARGET_FILE:DialogProbe> --setup $<TARGET_FILE:Setup> --standin $<TARGET_FILE:e2e_standin>
    --wine-root ${WINE_ROOT} --work ${CMAKE_BINARY_DIR}/bench)
set_tests_properties(bench.probe PROPERTIES FIXTURES_REQUIRED wine TIMEOUT 300)

# The kit benchmark's quick run: every row measured once on small packages, no timing asserted. It runs
# the authors' script, which builds and uses the build tree build/.
if(CMAKE_BINARY_DIR STREQUAL "${PROJECT_SOURCE_DIR}/build")
  add_test(NAME bench.kit
    COMMAND ${PYTHON3} -m tests.bench.kit_bench_test --work ${CMAKE_BINARY_DIR}/bench-kit)
  # Its run lays out build/demo/ again (tools/demo.sh), which the pages' examples read.
  set_tests_properties(bench.kit PROPERTIES FIXTURES_REQUIRED wine TIMEOUT 900 RESOURCE_LOCK "check_prefix;demo")
endif()
