# What the console programs and the test helpers share (Common/), under Wine.
add_executable(common_tests common/TextCodingTest.cpp common/CommonTest.cpp)
target_link_libraries(common_tests PRIVATE TextCoding ConsoleText OwnedHandle WholeFile SystemLibrary gtest_main)
add_wine_test(common.win32 win32-headless COMMAND $<TARGET_FILE:common_tests>)
