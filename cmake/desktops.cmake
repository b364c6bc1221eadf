# SPDX-License-Identifier: Zlib
# The desktops the window tests show the real program on (tests/desktops/, a folder each). A
# desktop's folder finds its tools and says, in one place, what of them this machine lacks; a room
# reads that, and where anything is missing builds its one test saying so (tests_not_run,
# cmake/rooms.cmake). A desktop built on another reads the other's the same way, before anything
# else, which adds the other's folder first where it was not added yet: the desktops come in any
# order.
#
#   find_tools(PREFIX MISSING NAME...)    for each of the named programs not found, its name
#                                         appended to the list named MISSING (found, its path is
#                                         in the cache as PREFIX_TOOL_<name>)
#   desktop_missing(DESKTOP [WHAT...])    in DESKTOP's folder: what it lacks here; none, usable
#   desktops_missing(MISSING DESKTOP...)  what the named desktops lack, appended to the list named
#                                         MISSING, each entry once
#   add_desktop(DESKTOP)                  tests/desktops/DESKTOP added, once

function(find_tools prefix missing)
  set(absent ${${missing}})
  foreach(tool ${ARGN})
    find_program(${prefix}_TOOL_${tool} ${tool})
    if(NOT ${prefix}_TOOL_${tool})
      list(APPEND absent ${tool})
    endif()
  endforeach()
  set(${missing} ${absent} PARENT_SCOPE)
endfunction()

function(desktop_missing desktop)
  set_property(GLOBAL PROPERTY bresenham_desktop_missing_${desktop} "${ARGN}")
endfunction()

# A name that no desktop answers to stops the configuration: a misspelt one, or a folder that does
# not say what it lacks.
function(desktops_missing missing)
  set(absent ${${missing}})
  foreach(desktop ${ARGN})
    add_desktop(${desktop})
    get_property(known GLOBAL PROPERTY bresenham_desktop_missing_${desktop} SET)
    if(NOT known)
      message(FATAL_ERROR "No desktop \"${desktop}\" has said what it lacks (tests/desktops/)")
    endif()
    get_property(lacks GLOBAL PROPERTY bresenham_desktop_missing_${desktop})
    list(APPEND absent ${lacks})
  endforeach()
  list(REMOVE_DUPLICATES absent)
  set(${missing} ${absent} PARENT_SCOPE)
endfunction()

function(add_desktop desktop)
  set(folder ${PROJECT_SOURCE_DIR}/tests/desktops/${desktop})
  get_property(added GLOBAL PROPERTY bresenham_desktop_added_${desktop} SET)
  get_property(known GLOBAL PROPERTY bresenham_desktop_missing_${desktop} SET)
  if(added OR known OR NOT EXISTS ${folder}/CMakeLists.txt)
    return()
  endif()
  set_property(GLOBAL PROPERTY bresenham_desktop_added_${desktop} ON)
  add_subdirectory(${folder} ${PROJECT_BINARY_DIR}/tests/desktops/${desktop})
endfunction()
