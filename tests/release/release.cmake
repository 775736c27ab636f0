# The release path: reproducible bytes and Authenticode signing.
find_package(Python3 REQUIRED COMPONENTS Interpreter)

# Two fresh builds of Setup and SetupCheck, in folders of different paths, compared byte for byte.
add_test(NAME release.reproducible
  COMMAND ${Python3_EXECUTABLE} -m tests.release.reproducible_test
          --source ${PROJECT_SOURCE_DIR} --toolchain ${CMAKE_TOOLCHAIN_FILE}
          --build-type ${CMAKE_BUILD_TYPE} --work ${CMAKE_BINARY_DIR}/release/reproducible)
# Each build runs in parallel: count it as several of CTest's jobs.
set_tests_properties(release.reproducible PROPERTIES TIMEOUT 600 PROCESSORS 4)

# A throwaway CA signs a copy of Setup.exe; the signed copy must still hold its
# resources and start under Wine.
set(SIGNED_SETUP ${CMAKE_BINARY_DIR}/release/signed/Setup.exe)
add_test(NAME release.sign
  COMMAND ${Python3_EXECUTABLE} -m tests.release.sign_test
          --sign ${PROJECT_SOURCE_DIR}/kit/sign.sh --setup $<TARGET_FILE:Setup>
          --work ${CMAKE_BINARY_DIR}/release/sign --out ${SIGNED_SETUP})
set_tests_properties(release.sign PROPERTIES FIXTURES_SETUP signed_setup)

add_wine_test(release.signed.resources win32 ENV SETUP_EXE=Z:${SIGNED_SETUP} ${RESOURCE_REFERENCES}
  COMMAND $<TARGET_FILE:resources_test>)
set(runner_helpers --probe $<TARGET_FILE:DialogProbe> --standin $<TARGET_FILE:e2e_standin>)
if(TARGET e2e_starter)
  list(APPEND runner_helpers --starter $<TARGET_FILE:e2e_starter>)
endif()
add_test(NAME release.signed.launch
  COMMAND ${PYTHON3} ${E2E_RUNNER} --group launch --setup ${SIGNED_SETUP} ${runner_helpers}
    --wine-root ${WINE_ROOT} --work ${CMAKE_BINARY_DIR}/release/e2e)
set_tests_properties(release.signed.resources release.signed.launch PROPERTIES
  FIXTURES_REQUIRED "wine;signed_setup")
set_tests_properties(release.signed.launch PROPERTIES TIMEOUT 600)

# tools/release.sh twice unsigned and twice signed: the same zip bytes each time.
# It builds with the mingw toolchain whatever this tree's compiler is.
set(RELEASE_BUNDLE ${CMAKE_BINARY_DIR}/release/kit/Setup.zip)
add_test(NAME release.bundle
  COMMAND ${Python3_EXECUTABLE} -m tests.release.release_test
          --source ${PROJECT_SOURCE_DIR} --work ${CMAKE_BINARY_DIR}/release/bundle --keep-bundle ${RELEASE_BUNDLE})
set_tests_properties(release.bundle PROPERTIES TIMEOUT 600 PROCESSORS 4 FIXTURES_SETUP release_bundle)

# The authors' kit from that bundle, unpacked outside the tree: it checks a
# folder and a zip with the bundle's programs, no build tool called, and says
# what the tree's checker says.
add_test(NAME release.kit
  COMMAND ${Python3_EXECUTABLE} -m tests.release.kit_test --bundle ${RELEASE_BUNDLE}
          --checker $<TARGET_FILE:SetupCheck> --standin $<TARGET_FILE:e2e_standin>
          --wine-root ${WINE_ROOT} --work ${CMAKE_BINARY_DIR}/release/kit/work)
set_tests_properties(release.kit PROPERTIES FIXTURES_REQUIRED "wine;release_bundle" TIMEOUT 600)
