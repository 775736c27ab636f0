# No program includes another program's folder: the headers the build
# compiled each object from, as Ninja recorded them.
if(CMAKE_GENERATOR MATCHES "Ninja")
  add_test(NAME layout.includes
    COMMAND ${PYTHON3} -m tests.layout.includes_test --ninja ${CMAKE_MAKE_PROGRAM}
      --build ${CMAKE_BINARY_DIR} --source ${PROJECT_SOURCE_DIR})
endif()
