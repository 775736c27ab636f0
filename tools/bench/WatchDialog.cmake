# Starts a dialog program, times it to a visible window and reads what it shows:
# for the benchmark, the gallery and the preview, and the preview's test.
if(NOT TARGET WatchDialog)
  add_executable(WatchDialog ${CMAKE_CURRENT_LIST_DIR}/WatchDialog.cpp)
  target_include_directories(WatchDialog PRIVATE ${PROJECT_SOURCE_DIR}/Autorun/res)
  target_link_libraries(WatchDialog PRIVATE TextCoding project_warnings psapi)
  if(NOT MSVC)
    target_link_options(WatchDialog PRIVATE -municode)
  endif()
endif()
