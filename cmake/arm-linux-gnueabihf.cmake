# SPDX-License-Identifier: Zlib
# Cross build for armhf (32-bit ARM with hardware floating point), the CPU of older Raspberry Pi
# boards and of 32-bit Raspberry Pi OS, against a Debian sysroot; the tests run in user-mode
# emulation, the window tests against an X server of this machine. Pass -DCROSS_SYSROOT=DIR
# (scripts/test-armhf makes DIR).
set(CMAKE_SYSTEM_PROCESSOR arm)
set(cross_triplet arm-linux-gnueabihf)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
