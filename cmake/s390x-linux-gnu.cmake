# SPDX-License-Identifier: Zlib
# Cross build for s390x, a big-endian CPU, against a Debian sysroot; the tests run in user-mode
# emulation. Pass -DCROSS_SYSROOT=DIR (scripts/test-big-endian makes DIR).
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(cross_triplet s390x-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
