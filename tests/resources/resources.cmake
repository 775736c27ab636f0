# The resources as both resource compilers build them, and as the executable
# holds them.

if(NOT MSVC)
  # windres (the build's compiler) and llvm-rc (the rules of Microsoft's rc)
  # must turn the scripts into the same resources, byte for byte.
  find_program(LLVM_RC NAMES llvm-rc llvm-rc-14 REQUIRED)
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  find_path(MINGW_WINDOWS_H_DIR windows.h REQUIRED)

  set(res_dir ${PROJECT_SOURCE_DIR}/Autorun/res)
  get_source_file_property(res_inputs ${res_dir}/Setup.rc DIRECTORY ${res_dir} OBJECT_DEPENDS)
  get_directory_property(res_defines DIRECTORY ${PROJECT_SOURCE_DIR} COMPILE_DEFINITIONS)
  # The build's include folders for the script (the sources and the configured version).
  get_target_property(res_includes SetupResources INCLUDE_DIRECTORIES)
  set(res_include_options)
  foreach(d IN LISTS res_includes)
    list(APPEND res_include_options -I ${d})
  endforeach()
  set(windres_defines ${res_defines})
  list(TRANSFORM windres_defines PREPEND -D)
  set(llvm_rc_defines)
  foreach(d IN LISTS res_defines)
    list(APPEND llvm_rc_defines -D ${d})
  endforeach()

  set(windres_res ${CMAKE_CURRENT_BINARY_DIR}/resources/windres.res)
  set(llvm_rc_res ${CMAKE_CURRENT_BINARY_DIR}/resources/llvm-rc.res)
  file(MAKE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/resources)
  add_custom_command(OUTPUT ${windres_res}
    COMMAND ${CMAKE_RC_COMPILER} -O res ${windres_defines} ${res_include_options} ${res_dir}/Setup.rc ${windres_res}
    DEPENDS ${res_dir}/Setup.rc ${res_inputs}
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/resources
    COMMENT "Compiling Setup.rc with windres"
    VERBATIM)
  # llvm-rc 14 ignores #pragma code_page: the code page is given here. It
  # also reads "/" as an option prefix, so a source tree under /c... would
  # pass as the /C option: "--" ends the options before the script's path.
  add_custom_command(OUTPUT ${llvm_rc_res}
    COMMAND ${LLVM_RC} -C 65001 ${llvm_rc_defines} -I ${MINGW_WINDOWS_H_DIR} ${res_include_options}
            -FO ${llvm_rc_res} -- ${res_dir}/Setup.rc
    DEPENDS ${res_dir}/Setup.rc ${res_inputs}
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/resources
    COMMENT "Compiling Setup.rc with llvm-rc"
    VERBATIM)
  add_custom_target(resource_compilers ALL DEPENDS ${windres_res} ${llvm_rc_res})

  add_test(NAME resources.compilers
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/compare_res.py ${windres_res} ${llvm_rc_res})
endif()

# The built executable's resources read back through the resource API, held to
# reference files kept as data: the resource languages with their layouts and
# labels, each layout's dialog template, and every language's names.
add_executable(resources_test resources/ResourcesTest.cpp)
target_link_libraries(resources_test PRIVATE project_warnings TextCoding WholeFile gtest_main)
target_include_directories(resources_test PRIVATE ${PROJECT_SOURCE_DIR}/Autorun
                           $<TARGET_PROPERTY:SetupResources,INCLUDE_DIRECTORIES>)
add_dependencies(resources_test Setup)
# The environment that names the reference files to resources_test, wherever it runs.
set(RESOURCE_REFERENCES
  LANGUAGE_NAMES=Z:${CMAKE_CURRENT_LIST_DIR}/language_names.tsv
  LANGUAGE_LABELS=Z:${CMAKE_CURRENT_LIST_DIR}/language_labels.tsv
  DIALOG_TEMPLATES=Z:${CMAKE_CURRENT_LIST_DIR}/dialog_templates.txt)
add_wine_test(resources.exe win32 ENV SETUP_EXE=Z:$<TARGET_FILE:Setup> ${RESOURCE_REFERENCES}
  COMMAND $<TARGET_FILE:resources_test>)
