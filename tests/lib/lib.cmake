# What the tests share: the stand-in installer that records how it was
# started, and the starter that starts a program holding an inheritable
# handle, as a Windows parent may.
add_executable(e2e_standin WIN32 lib/standin.cpp)
target_link_libraries(e2e_standin PRIVATE TextCoding WholeFile)

add_executable(e2e_starter WIN32 lib/starter.cpp)
target_link_libraries(e2e_starter PRIVATE project_warnings shell32)
