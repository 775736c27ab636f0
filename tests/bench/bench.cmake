# The benchmark's reading of the probe's timed starts, under Wine in a box of its own.
add_test(NAME bench.probe
  COMMAND ${PYTHON3} -m tests.bench.probe_timing_test
    --probe $<TARGET_FILE:DialogProbe> --setup $<TARGET_FILE:Setup> --standin $<TARGET_FILE:e2e_standin>
    --wine-root ${WINE_ROOT} --work ${CMAKE_BINARY_DIR}/bench)
set_tests_properties(bench.probe PROPERTIES FIXTURES_REQUIRED wine TIMEOUT 300)
