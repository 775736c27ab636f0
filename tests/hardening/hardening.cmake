# The launcher runs elevated from folders others can write. The run has no
# display, so it takes a prefix of its own: sharing a wineserver with runs that
# need one breaks both.
find_package(Python3 REQUIRED COMPONENTS Interpreter)

foreach(prefix win32 win64)
  add_test(NAME hardening.dll_search.${prefix}
    COMMAND ${Python3_EXECUTABLE} -m tests.hardening.dll_search_test
            ${WINE_RUN} ${WINE_ROOT} ${prefix}-headless $<TARGET_FILE:Setup>)
  set_tests_properties(hardening.dll_search.${prefix} PROPERTIES FIXTURES_REQUIRED wine)
endforeach()
