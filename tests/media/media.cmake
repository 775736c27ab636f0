# The package on the media it ships on: disc images mastered at test time and
# read through the view of the volume Windows reads, malformed images, and
# downloaded zips.
add_test(NAME media.images
  COMMAND ${PYTHON3} ${E2E_RUNNER} --table ${CMAKE_CURRENT_SOURCE_DIR}/media/table_images.py --group images
    --setup $<TARGET_FILE:Setup> --probe $<TARGET_FILE:e2e_probe> --standin $<TARGET_FILE:e2e_standin>
    --starter $<TARGET_FILE:e2e_starter> --checker $<TARGET_FILE:SetupCheck>
    --wine-root ${WINE_ROOT} --work ${CMAKE_BINARY_DIR}/media/images)
set_tests_properties(media.images PROPERTIES FIXTURES_REQUIRED wine TIMEOUT 900)

add_test(NAME media.malformed_images
  COMMAND ${PYTHON3} ${CMAKE_CURRENT_SOURCE_DIR}/media/malformed_test.py --work ${CMAKE_BINARY_DIR}/media/malformed)
set_tests_properties(media.malformed_images PROPERTIES TIMEOUT 300)

add_test(NAME media.zips
  COMMAND ${PYTHON3} ${CMAKE_CURRENT_SOURCE_DIR}/media/zip_test.py
    --checker $<TARGET_FILE:SetupCheck> --standin $<TARGET_FILE:e2e_standin>
    --wine-root ${WINE_ROOT} --work ${CMAKE_BINARY_DIR}/media/zips)
set_tests_properties(media.zips PROPERTIES FIXTURES_REQUIRED wine TIMEOUT 600)

add_executable(medium_findings_tests media/MediumFindingsTest.cpp)
target_link_libraries(medium_findings_tests PRIVATE SetupCheckCore gtest_main)
add_wine_test(media.findings_file win32 COMMAND $<TARGET_FILE:medium_findings_tests>)

# The image reader against Debian's pycdlib (which Debian's own Python sees).
add_test(NAME media.image_reader
  COMMAND /usr/bin/python3 ${CMAKE_CURRENT_SOURCE_DIR}/media/reader_test.py --work ${CMAKE_BINARY_DIR}/media/reader)
