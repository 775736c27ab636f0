# Cross-compiles the 32-bit launcher with clang and lld (i686-w64-mingw32) on a
# Linux host, against mingw-w64's headers and libraries. The resources keep GNU
# windres (llvm-rc's output is compared with it by the resource tests).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)
set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_C_COMPILER_TARGET i686-w64-mingw32)
set(CMAKE_CXX_COMPILER_TARGET i686-w64-mingw32)
set(CMAKE_RC_COMPILER i686-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/i686-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

# clang 14 finds neither the mingw gcc's libraries (libgcc, libstdc++) nor its
# C++ headers by itself: both sit in that gcc's own folder.
execute_process(COMMAND i686-w64-mingw32-g++ -print-libgcc-file-name
  OUTPUT_VARIABLE mingw_libgcc OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
get_filename_component(mingw_gcc_dir ${mingw_libgcc} DIRECTORY)
# clang 14 and gcc 12 disagree on how a member function that returns a class
# by value is called on i686 (std::string::substr, say): called from clang's
# code, such a function of the gcc-built libstdc++ returns to a wrong address.
# At -O2 clang inlines the library's string and stream members; at -Os it calls
# some of them and the tests crash. The launcher itself calls no libstdc++.
# So MinSizeRel is -O2 here (set in the cache: the platform files would append -Os).
set(CMAKE_C_FLAGS_MINSIZEREL "-O2 -DNDEBUG" CACHE STRING "MinSizeRel flags: -O2 for clang, see the toolchain file")
set(CMAKE_CXX_FLAGS_MINSIZEREL "-O2 -DNDEBUG" CACHE STRING "MinSizeRel flags: -O2 for clang, see the toolchain file")
# That libstdc++ keeps its thread-local variables (std::call_once's, for one)
# in gcc's emulated TLS: clang's native TLS would read other memory there.
set(CMAKE_C_FLAGS_INIT -femulated-tls)
set(CMAKE_CXX_FLAGS_INIT -femulated-tls)
set(CMAKE_CXX_STANDARD_INCLUDE_DIRECTORIES ${mingw_gcc_dir}/include/c++
    ${mingw_gcc_dir}/include/c++/i686-w64-mingw32 ${mingw_gcc_dir}/include/c++/backward)
# The posix-thread libstdc++ and libgcc_eh need winpthreads, which the gcc
# driver adds by itself (lld finds it whatever its place on the line).
set(CMAKE_EXE_LINKER_FLAGS_INIT "-fuse-ld=lld -L${mingw_gcc_dir} -lpthread")
# lld marks images for Windows 6.0; GNU ld, like XP, takes 4.0.
string(APPEND CMAKE_EXE_LINKER_FLAGS_INIT " -Wl,--major-os-version,4,--minor-os-version,0"
       " -Wl,--major-subsystem-version,4,--minor-subsystem-version,0")
