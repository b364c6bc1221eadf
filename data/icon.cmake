# SPDX-License-Identifier: Zlib
# Writes the program's icon, OUTPUT: the top-left 32 x 32 pixels of the frame the program shows, as
# cmake/window.cmake defines it: opaque black with the line's 31 white pixels at (x, x / 3) for
# x = 0 to 30, the row truncated as the program truncates it. By OUTPUT's extension:
#   .svg  an SVG, each frame pixel one square of the picture: the desktop entry's icon.
#   .rc   the Windows program's icon as resource-script text: icon group 1, whose images 1, 2 and 3
#         show the picture at 32, 64 and 256 pixels (each frame pixel a square of 1, 2 and 8), each
#         a bitmap of two colours with its mask, as an .ico file holds them.
# usage: cmake -DOUTPUT=FILE -P icon.cmake
cmake_policy(VERSION 3.16)
include(${CMAKE_CURRENT_LIST_DIR}/../cmake/window.cmake)
set(size 32)
set(white_pixels "")  # the line's pixels in the icon
foreach(x RANGE 0 ${FRAME_LINE_LAST_X})
  math(EXPR y "${x} / ${FRAME_LINE_RUN}")
  if(x LESS size AND y LESS size)
    list(APPEND white_pixels "${x},${y}")
  endif()
endforeach()

# The last digits of number in hexadecimal, in capitals, as many as digits.
function(hex_digits number digits result)
  math(EXPR padded "${number} + (1 << (4 * ${digits}))" OUTPUT_FORMAT HEXADECIMAL)  # 0x1...
  string(SUBSTRING "${padded}" 3 ${digits} last)
  string(TOUPPER "${last}" last)
  set(${result} "${last}" PARENT_SCOPE)
endfunction()

# A colour 0xRRGGBB as an SVG's "#rrggbb", and as a bitmap palette's entry (blue, green, red, 0)
# in two 16-bit words.
function(colour_forms colour svg palette)
  hex_digits(${colour} 6 rgb)
  string(TOLOWER "#${rgb}" hash)
  set(${svg} "${hash}" PARENT_SCOPE)
  math(EXPR green_blue "${colour} & 0xFFFF")
  math(EXPR red "(${colour} >> 16) & 0xFF")
  hex_digits(${green_blue} 4 low)
  hex_digits(${red} 4 high)
  set(${palette} "0x${low}, 0x${high}" PARENT_SCOPE)
endfunction()
colour_forms(${FRAME_BACKGROUND} background_svg background_palette)
colour_forms(${FRAME_LINE_COLOUR} line_svg line_palette)

function(write_svg)
  set(svg "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n")
  string(APPEND svg "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"${size}\" height=\"${size}\" "
    "viewBox=\"0 0 ${size} ${size}\" shape-rendering=\"crispEdges\">\n")
  string(APPEND svg "<rect width=\"${size}\" height=\"${size}\" fill=\"${background_svg}\"/>\n")
  foreach(pixel IN LISTS white_pixels)
    string(REPLACE "," ";" xy "${pixel}")
    list(GET xy 0 x)
    list(GET xy 1 y)
    string(APPEND svg "<rect x=\"${x}\" y=\"${y}\" width=\"1\" height=\"1\" fill=\"${line_svg}\"/>\n")
  endforeach()
  string(APPEND svg "</svg>\n")
  file(WRITE "${OUTPUT}" "${svg}")
endfunction()

# The bitmap of an icon image, each frame pixel a square of SCALE, as resource data (numbers with
# L are 32-bit, without 16-bit, little-endian): its header; its palette of two colours, black and
# white; its rows from the bottom up, one bit a pixel (the leftmost the highest bit of a byte, 1
# for white), each row whole 32-bit words; and its mask, the same size, all zero: every pixel
# opaque. Two colours keep the largest image small (16 KB).
function(icon_bitmap scale result)
  math(EXPR side "${size} * ${scale}")
  math(EXPR height "2 * ${side}")  # a bitmap with its mask counts both in its height
  math(EXPR row_words "(${side} + 31) / 32 * 2")
  math(EXPR plane_bytes "${side} * ${row_words} * 2")
  math(EXPR image_bytes "2 * ${plane_bytes}")
  set(data "40L, ${side}L, ${height}L, 1, 1, 0L, ${image_bytes}L, 0L, 0L, 2L, 0L,\n")
  string(APPEND data "${background_palette}, ${line_palette},\n")
  math(EXPR last_byte "${side} / 8 - 1")
  foreach(y RANGE 31 0 -1)
    set(row "")
    set(low "")
    foreach(byte RANGE 0 ${last_byte})
      set(value 0)
      foreach(bit RANGE 0 7)
        math(EXPR x "(${byte} * 8 + ${bit}) / ${scale}")
        if("${x},${y}" IN_LIST white_pixels)
          math(EXPR value "${value} | (128 >> ${bit})")
        endif()
      endforeach()
      if(low STREQUAL "")
        set(low ${value})
      else()
        math(EXPR word "${low} + 256 * ${value}" OUTPUT_FORMAT HEXADECIMAL)
        string(APPEND row "${word}, ")
        set(low "")
      endif()
    endforeach()
    string(REPEAT "${row}\n" ${scale} rows)
    string(APPEND data "${rows}")
  endforeach()
  math(EXPR mask_words "${plane_bytes} / 2")
  string(REPEAT "0, " ${mask_words} mask)
  string(REGEX REPLACE ", $" "" mask "${mask}")
  set(${result} "${data}${mask}" PARENT_SCOPE)
  math(EXPR resource_bytes "40 + 8 + ${image_bytes}")  # with its header and palette
  set(${result}_bytes ${resource_bytes} PARENT_SCOPE)
endfunction()

# The icon group lists its images: width and height (one byte each, 0 for 256), colour count and a
# reserved byte, planes, bits a pixel, the image's size in bytes and its resource id.
function(write_rc)
  set(rc "// The program's icon, made by data/icon.cmake: edit that, not this.\n")
  set(group "0, 1, 3")  # reserved, type 1 (icon), 3 images
  set(id 1)
  foreach(scale 1 2 8)
    icon_bitmap(${scale} bitmap)
    string(APPEND rc "${id} 3 BEGIN\n${bitmap}\nEND\n")
    math(EXPR side "${size} * ${scale} % 256")
    math(EXPR width_and_height "${side} + ${side} * 256")
    string(APPEND group ",\n  ${width_and_height}, 2, 1, 1, ${bitmap_bytes}L, ${id}")
    math(EXPR id "${id} + 1")
  endforeach()
  string(APPEND rc "1 14 BEGIN\n  ${group}\nEND\n")
  file(WRITE "${OUTPUT}" "${rc}")
endfunction()

if(OUTPUT MATCHES "\\.svg$")
  write_svg()
elseif(OUTPUT MATCHES "\\.rc$")
  write_rc()
else()
  message(FATAL_ERROR "icon.cmake writes an .svg or an .rc file, not ${OUTPUT}")
endif()
