# The language list on a dialog built from the real template, with the real
# strings: under English resources, and under the Catalan and Thai ones whose
# tables have an empty name and two equal names.
add_executable(list_tests list/LanguageListTest.cpp)
target_link_libraries(list_tests PRIVATE AutorunCore SetupResources TextCoding gtest_main)

add_wine_test(list.en win32 ENV LC_ALL=en_US.UTF-8
  COMMAND $<TARGET_FILE:list_tests> --gtest_filter=EnglishList.*)
add_wine_test(list.ca win32 ENV LC_ALL=ca_ES.UTF-8
  COMMAND $<TARGET_FILE:list_tests> --gtest_filter=CatalanList.*)
add_wine_test(list.th win32 ENV LC_ALL=th_TH.UTF-8
  COMMAND $<TARGET_FILE:list_tests> --gtest_filter=ThaiList.*)
