# The preview of a package's dialog: its judgement of a tile on facts, and a
# small package's sheet under Wine, in boxes of its own.
add_test(NAME preview.rules COMMAND ${PYTHON3} -m tests.preview.preview_rules)

add_test(NAME preview.sheet
  COMMAND ${PYTHON3} -m tests.preview.preview_sheet
    --setup $<TARGET_FILE:Setup> --checker $<TARGET_FILE:SetupCheck> --probe $<TARGET_FILE:DialogProbe>
    --standin $<TARGET_FILE:e2e_standin> --wine-root ${WINE_ROOT} --work ${CMAKE_BINARY_DIR}/preview)
set_tests_properties(preview.sheet PROPERTIES FIXTURES_REQUIRED wine TIMEOUT 300)
