# SPDX-License-Identifier: Zlib
# Cross build for s390x, a big-endian CPU, against a Debian sysroot; the tests run in user-mode
# emulation. Pass -DS390X_SYSROOT=DIR (scripts/test-big-endian makes DIR).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(CMAKE_C_COMPILER s390x-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER s390x-linux-gnu-g++)

# Handed on to the compiler checks, which read this file again in projects of their own.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES S390X_SYSROOT)
if(NOT S390X_SYSROOT)
  message(FATAL_ERROR "Set S390X_SYSROOT to a Debian s390x root holding libsdl2-dev and libgtest-dev")
endif()
set(CMAKE_SYSROOT ${S390X_SYSROOT})
set(CMAKE_FIND_ROOT_PATH ${S390X_SYSROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The loader and libraries come from the sysroot, found there by path at link and at run time.
set(CMAKE_EXE_LINKER_FLAGS_INIT
  "-Wl,-rpath-link,${S390X_SYSROOT}/usr/lib/s390x-linux-gnu -Wl,-rpath-link,${S390X_SYSROOT}/lib/s390x-linux-gnu")
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-s390x-static -L ${S390X_SYSROOT})
