# SPDX-License-Identifier: Zlib
# Cross build for 64-bit Windows with Debian's mingw-w64, the posix threading variant: its C++
# library has the whole of std::thread, std::mutex and std::this_thread, which GoogleTest and the
# tests' helpers may use; the program itself imports nothing of the C++ library. Executables run
# under Wine, so ctest runs the cross-built tests there. Pass -DCMAKE_PREFIX_PATH=DIR for SDL2 and
# GoogleTest built for Windows (scripts/test-windows makes both).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

# Headers and libraries for Windows only from the mingw root and the prefixes given; programs
# (wine, objdump) from the build machine.
# The prefixes given (-DCMAKE_PREFIX_PATH) are roots too, so that their packages are found there.
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32 ${CMAKE_PREFIX_PATH})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_CROSSCOMPILING_EMULATOR wine)
