# SPDX-License-Identifier: Zlib
# The program's window as everything that checks or shows it expects it, written here alone: its
# title, the id of the desktop entry a desktop matches it to (the entry's file name in data/
# without ".desktop"), and its frame: FRAME_WIDTH x FRAME_HEIGHT pixels of FRAME_BACKGROUND, and
# FRAME_LINE_COLOUR at (x, x / FRAME_LINE_RUN, the quotient truncated) for x = 0 to
# FRAME_LINE_LAST_X; colours 0xRRGGBB, every pixel opaque. The program keeps its own constants in
# app/: this is what they are checked against, not where they come from.
#
# Its forms, each made from this file: CMakeLists.txt writes it out as the C++ header
# generated/tests/support/frame.h and as generated/frame.mjs (the browser's tests), and gives it to
# C sources as macros, NAME=value as written here (window_macros); scripts read a value with
# scripts/identity.sh (window NAME) and get the same macros there (window_c_defines). The rig room
# checks that the forms that leave C++ agree with it. One set() a line, a text's value quoted.
set(WINDOW_TITLE "Bresenham Line")
set(WINDOW_DESKTOP_ENTRY_ID "bresenham-line")
set(FRAME_WIDTH 640)
set(FRAME_HEIGHT 480)
set(FRAME_BACKGROUND 0x000000)
set(FRAME_LINE_COLOUR 0xFFFFFF)
set(FRAME_LINE_LAST_X 30)
set(FRAME_LINE_RUN 3)
