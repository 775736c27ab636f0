# The checker's caption on a disc against Joliet images that xorriso and
# genisoimage master, read from their own directory records in the order written.
# The NTFS and FAT volumes are end-to-end scenarios (e2e/table_filesystems.py).
add_test(NAME media.disc_order
  COMMAND /usr/bin/python3 -m tests.media.disc_order_test
    --checker $<TARGET_FILE:SetupCheck> --wine-root ${WINE_ROOT} --work ${CMAKE_BINARY_DIR}/media/disc_order)
set_tests_properties(media.disc_order PROPERTIES FIXTURES_REQUIRED wine TIMEOUT 600)
