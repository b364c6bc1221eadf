# SPDX-License-Identifier: Zlib
# Writes the program's icon, OUTPUT, an SVG: the top-left 32 x 32 pixels of the frame the program
# shows, each frame pixel one square of the picture. The frame is opaque black with the line's 31
# white pixels at (x, x / 3) for x = 0 to 30, the row truncated as the program truncates it.
# usage: cmake -DOUTPUT=FILE -P icon.cmake
cmake_policy(VERSION 3.16)
set(size 32)
set(svg "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n")
string(APPEND svg "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"${size}\" height=\"${size}\" "
  "viewBox=\"0 0 ${size} ${size}\" shape-rendering=\"crispEdges\">\n")
string(APPEND svg "<rect width=\"${size}\" height=\"${size}\" fill=\"#000000\"/>\n")
foreach(x RANGE 0 30)
  math(EXPR y "${x} / 3")
  string(APPEND svg "<rect x=\"${x}\" y=\"${y}\" width=\"1\" height=\"1\" fill=\"#ffffff\"/>\n")
endforeach()
string(APPEND svg "</svg>\n")
file(WRITE "${OUTPUT}" "${svg}")
