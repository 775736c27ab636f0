# The branding program: a built Setup.exe branded, read back from outside
# (pefile) and through Windows' own calls, run through the launcher's scenarios.
add_executable(brand_identity_probe brand/identity_probe.cpp)
target_link_libraries(brand_identity_probe PRIVATE TextCoding WholeFile user32 gdi32 shell32 version)
# res/resource.h: the icon group the branded launcher keeps.
target_include_directories(brand_identity_probe PRIVATE ${PROJECT_SOURCE_DIR}/Autorun)
if(NOT MSVC)
  target_link_options(brand_identity_probe PRIVATE -municode)
endif()

# What Wine does with a resource UpdateResourceW is told to delete.
add_executable(brand_delete_probe brand/delete_probe.cpp)
target_link_libraries(brand_delete_probe PRIVATE project_warnings)
if(NOT MSVC)
  target_link_options(brand_delete_probe PRIVATE -municode)
endif()

set(BRANDED_SETUP ${CMAKE_BINARY_DIR}/brand/branded/Setup.exe)
add_test(NAME brand.exe
  COMMAND /usr/bin/python3 -m tests.brand.brand_test
          --brand $<TARGET_FILE:SetupBrand> --setup $<TARGET_FILE:Setup> --checker $<TARGET_FILE:SetupCheck>
          --probe $<TARGET_FILE:brand_identity_probe> --delete-probe $<TARGET_FILE:brand_delete_probe> --run ${WINE_RUN} --wine-root ${WINE_ROOT}
          --sign ${PROJECT_SOURCE_DIR}/kit/sign.sh --work ${CMAKE_BINARY_DIR}/brand/work --out ${BRANDED_SETUP})
set_tests_properties(brand.exe PROPERTIES FIXTURES_REQUIRED wine FIXTURES_SETUP branded_setup TIMEOUT 600)

# The branded launcher shows its dialog, answers and starts as the built one does.
set(brand_runner_helpers --probe $<TARGET_FILE:DialogProbe> --standin $<TARGET_FILE:e2e_standin>
  --starter $<TARGET_FILE:e2e_starter>)
foreach(group launch answer caption)
  add_test(NAME brand.${group}
    COMMAND ${PYTHON3} ${E2E_RUNNER} --group ${group} --setup ${BRANDED_SETUP} ${brand_runner_helpers}
      --wine-root ${WINE_ROOT} --work ${CMAKE_BINARY_DIR}/brand/e2e-${group})
  set_tests_properties(brand.${group} PROPERTIES FIXTURES_REQUIRED "wine;branded_setup" TIMEOUT 600)
endforeach()

# The icon file reader and the version block's rules on plain bytes.
add_executable(brand_rules_test brand/BrandRulesTest.cpp)
target_link_libraries(brand_rules_test PRIVATE SetupBrandCore gtest_main)
add_wine_test(brand.rules win32-headless COMMAND $<TARGET_FILE:brand_rules_test>)
