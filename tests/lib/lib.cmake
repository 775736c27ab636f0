# What the tests share: the JSON writer of the test programs, the stand-in
# installer that records how it was started, and the starter that starts a
# program holding an inheritable handle, as a Windows parent may.
add_library(e2e_json STATIC lib/JsonText.cpp)
target_link_libraries(e2e_json PUBLIC TextCoding project_warnings)
target_include_directories(e2e_json PUBLIC ${CMAKE_CURRENT_LIST_DIR})

add_executable(e2e_standin WIN32 lib/standin.cpp)
target_link_libraries(e2e_standin PRIVATE e2e_json)

add_executable(e2e_starter WIN32 lib/starter.cpp)
target_link_libraries(e2e_starter PRIVATE project_warnings shell32)
