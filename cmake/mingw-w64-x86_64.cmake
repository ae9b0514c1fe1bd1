# Cross-builds the Windows programs with Debian's mingw-w64 (g++-mingw-w64-x86-64-posix: the
# posix thread model, which std::thread needs). Everything is linked statically, so the .exe files
# need no DLLs beside them. Tests run under Wine.
# Compilers and the sysroot: those Qt for Windows is built with (scripts/qt-windows).
include(${CMAKE_CURRENT_LIST_DIR}/qt-windows-toolchain.cmake)
# Only the mingw sysroot: /usr/include holds glibc's headers, which break every mingw file.
# Header-only libraries from the host come in through cmake/WindowsCrossDeps.cmake.

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
# Release programs without their symbol tables, which would double their size and which no
# Windows debugger reads.
set(CMAKE_EXE_LINKER_FLAGS_RELEASE_INIT "-s")

# gtest_discover_tests lists a test program's cases by running it.
find_program(LUMORA_WINE NAMES wine wine64)
if(LUMORA_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${LUMORA_WINE})
endif()
