# SPDX-License-Identifier: Zlib
# The desktops the window tests show the real program on (tests/desktops/, a folder each). A
# desktop's folder finds its tools and says, in one place, what of them this machine lacks; a room
# reads that, and where anything is missing builds its one test saying so (tests_not_run,
# cmake/rooms.cmake). A desktop built on another reads the other's the same way.
#
#   find_tools(PREFIX MISSING NAME...)    for each of the named programs not found, its name
#                                         appended to the list named MISSING (found, its path is
#                                         in the cache as PREFIX_TOOL_<name>)
#   desktop_missing(DESKTOP [WHAT...])    in DESKTOP's folder: what it lacks here; none, usable
#   desktops_missing(MISSING DESKTOP...)  what the named desktops lack, appended to the list named
#                                         MISSING, each entry once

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

# A desktop not (yet) added stops the configuration: a misspelt name, or a folder read before it.
function(desktops_missing missing)
  set(absent ${${missing}})
  foreach(desktop ${ARGN})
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
