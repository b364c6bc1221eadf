# SPDX-License-Identifier: Zlib
# What the cross builds against a Debian sysroot share, included by each CPU's toolchain file once
# it has named the CPU (CMAKE_SYSTEM_PROCESSOR, also the name of qemu's emulator of it) and its GNU
# triplet (cross_triplet): Debian's cross compilers for it, the sysroot (pass -DCROSS_SYSROOT=DIR;
# scripts/cross.sh makes DIR), and qemu's user-mode emulator, which runs the build's programs with
# the sysroot's loader and libraries and which the tests start them through.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${cross_triplet}-gcc)
set(CMAKE_CXX_COMPILER ${cross_triplet}-g++)

# Handed on to the compiler checks, which read the toolchain file again in projects of their own.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES CROSS_SYSROOT)
if(NOT CROSS_SYSROOT)
  message(FATAL_ERROR "Set CROSS_SYSROOT to a Debian ${CMAKE_SYSTEM_PROCESSOR} root holding libsdl2-dev and libgtest-dev")
endif()
set(CMAKE_SYSROOT ${CROSS_SYSROOT})
set(CMAKE_FIND_ROOT_PATH ${CROSS_SYSROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The loader and libraries come from the sysroot, found there by path at link and at run time.
set(CMAKE_EXE_LINKER_FLAGS_INIT
  "-Wl,-rpath-link,${CROSS_SYSROOT}/usr/lib/${cross_triplet} -Wl,-rpath-link,${CROSS_SYSROOT}/lib/${cross_triplet}")
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-${CMAKE_SYSTEM_PROCESSOR}-static -L ${CROSS_SYSROOT})
