# SPDX-License-Identifier: Zlib
# Cross build for arm64 (aarch64), the CPU of the Raspberry Pi and of ARM laptops and servers,
# against a Debian sysroot; the tests run in user-mode emulation, the window tests against an X
# server of this machine. Pass -DCROSS_SYSROOT=DIR (scripts/test-arm64 makes DIR).
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(cross_triplet aarch64-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
