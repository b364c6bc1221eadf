# SPDX-License-Identifier: Zlib
# The demo's frame, the one definition every room compares a picture with: FRAME_WIDTH x
# FRAME_HEIGHT pixels of FRAME_BACKGROUND, and FRAME_LINE_COLOUR at (x, x / FRAME_LINE_RUN, the
# quotient truncated) for x = 0 to FRAME_LINE_LAST_X; colours 0xRRGGBB, every pixel opaque. Written
# out by tests/CMakeLists.txt as the C++ header tests/support/frame.h and as frame.mjs, which the
# browser's tests read, both in the build's folder generated/.
set(FRAME_WIDTH 640)
set(FRAME_HEIGHT 480)
set(FRAME_BACKGROUND 0x000000)
set(FRAME_LINE_COLOUR 0xFFFFFF)
set(FRAME_LINE_LAST_X 30)
set(FRAME_LINE_RUN 3)
